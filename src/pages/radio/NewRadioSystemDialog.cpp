/*
 * A modal dialog of four labelled combo boxes holding the characteristics a radio system reset
 * gives the panel. Each show first runs preset(), which puts the indication, autotest and
 * alarm-period boxes on their first item and draws the channel through m_draw, so earlier choices
 * never carry over. Callers read the result through the three text getters and channel(). The two
 * period boxes are disabled, so the user cannot move them off their preset first item.
 */
#include "NewRadioSystemDialog.h"

#include "ui/Controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using Controls::make;

namespace {

// Creates the named combo under parent and adds items in order, so index i shows items[i].
QComboBox *list(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = make<QComboBox>(parent, name);
    c->addItems(items);
    return c;
}

} // namespace

NewRadioSystemDialog::NewRadioSystemDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formNewSystem"));
    setWindowTitle(QStringLiteral("Сброс характеристик радиосистемы"));
    setModal(true);

    RzGroupBox1 = make<QGroupBox>(this, "RzGroupBox1");
    RzGroupBox1->setTitle(QStringLiteral("Характеристики радиосистемы"));
    auto *grid = new QGridLayout(RzGroupBox1);
    // Each call places the label in column 0 and the box in column 1 of row r, and writes both
    // pointers back into the members. The fixed 300-pixel width with word wrap lets long captions
    // take several lines, and the buddy gives the label's focus to the box.
    const auto row = [&](int r, QLabel *&label, const char *labelName, const QString &caption,
                         QComboBox *&box, const char *boxName, const QStringList &items) {
        label = make<QLabel>(RzGroupBox1, labelName, caption);
        label->setWordWrap(true);
        label->setFixedWidth(300);
        box = list(RzGroupBox1, boxName, items);
        label->setBuddy(box);
        grid->addWidget(label, r, 0);
        grid->addWidget(box, r, 1);
    };
    row(0, lbI, "lbI", QStringLiteral("   Индикация датчиков при тревоге"), cbI, "cbI",
        {QStringLiteral("включена"), QStringLiteral("выключена")});
    row(1, lbRT, "lbRT", QStringLiteral("   Период автотестов датчиков"), cbRT, "cbRT",
        {QStringLiteral("4 мин"), QStringLiteral("5 мин"), QStringLiteral("15 мин"),
         QStringLiteral("30 мин"), QStringLiteral("60 мин")});
    row(2, lbRN, "lbRN", QStringLiteral("   Период передачи тревожных сообщений         датчиками"),
        cbRN, "cbRN", {QStringLiteral("1 мин"), QStringLiteral("2 мин"), QStringLiteral("3 мин")});
    QStringList channels;
    // Index i shows channel i + 1; preset() and channel() both depend on this offset.
    for (int c = 1; c <= RadioSystemCodec::Channels; ++c)
        channels << QString::number(c);
    row(3, lbRc, "lbRc", QStringLiteral("   Номер канала радиопередачи"), cbRc, "cbRc", channels);
    // The periods are fixed: devices of other periods are not made.
    cbRT->setEnabled(false);
    cbRN->setEnabled(false);

    Label1 = make<QLabel>(this, "Label1",
                          QStringLiteral("* НЕ ИЗМЕНЯЙТЕ данные параметры, если не знаете их "
                                         "назначения"));
    OKBtn = make<QPushButton>(this, "OKBtn", QStringLiteral("Сохранить изменения"));
    CancelBtn = make<QPushButton>(this, "CancelBtn", QStringLiteral("Отменить изменения"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RzGroupBox1);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
}

void NewRadioSystemDialog::preset()
{
    cbI->setCurrentIndex(0);
    cbRT->setCurrentIndex(0);
    cbRN->setCurrentIndex(0);
    // randomChannel gives a 1-based channel: channel 3 selects index 2.
    cbRc->setCurrentIndex(RadioSystemCodec::randomChannel(m_draw) - 1);
    cbI->setFocus();
}

void NewRadioSystemDialog::showEvent(QShowEvent *event)
{
    // Runs before the base handler so the dialog first appears with fresh values.
    preset();
    QDialog::showEvent(event);
}

QString NewRadioSystemDialog::indicationText() const
{
    // The shown text, not the index, such as "включена".
    return cbI->currentText();
}

QString NewRadioSystemDialog::autotestText() const
{
    return cbRT->currentText();
}

QString NewRadioSystemDialog::alarmPeriodText() const
{
    return cbRN->currentText();
}

int NewRadioSystemDialog::channel() const
{
    // Turns the index back into a 1-based channel: index 0 gives 1.
    return cbRc->currentIndex() + 1;
}
