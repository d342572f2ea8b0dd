/*
 * Builds the filter bar for an event history or a live log and turns its controls into an
 * EventFilter::Filter and back. A History bar gets three rows, with a partition edit and a channel
 * list. An Online bar gets two rows and has neither control, so those pointers stay null. Every
 * control change goes through one notify lambda, which emits changed() unless setFilter is filling
 * the controls. filter() reads the controls, setFilter writes a filter back without signalling,
 * and clear resets to the empty filter and signals once.
 */
#include "EventFilterBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

using EventFilter::Class;

namespace {
// Today's date at the given time, disabled until its check box is ticked; the bounds start as
// 00:00:00 and 23:59:59 of the day the bar is built.
QDateTimeEdit *timeEdit(QWidget *parent, const QTime &time)
{
    auto *e = new QDateTimeEdit(QDateTime(QDate::currentDate(), time), parent);
    e->setDisplayFormat(QStringLiteral("dd.MM.yy HH:mm:ss"));
    e->setCalendarPopup(true);
    e->setEnabled(false);
    return e;
}

// No number for an absent edit (the Online bar's partition), empty text or text that does not
// parse; the validator allows at most three digits, so a number is 0..999.
std::optional<int> digits(const QLineEdit *e)
{
    if (!e || e->text().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
} // namespace

TEventFilterBar::TEventFilterBar(Kind kind, QWidget *parent)
    : QWidget(parent)
{
    fromOn = new QCheckBox(QStringLiteral("С"), this);
    fromEdit = timeEdit(this, QTime(0, 0));
    toOn = new QCheckBox(QStringLiteral("по"), this);
    toEdit = timeEdit(this, QTime(23, 59, 59));
    classBox = new QComboBox(this);
    // Data -1 stands for every class; filter() adds a class only for data of 0 or more.
    classBox->addItem(QStringLiteral("Все события"), -1);
    for (int c = 0; c < EventFilter::ClassCount; ++c)
        classBox->addItem(EventFilter::className(Class(c)), c);
    // One validator serves the number edit and the History partition edit.
    const auto *numbers =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), this);
    numberEdit = new QLineEdit(this);
    numberEdit->setValidator(numbers);
    numberEdit->setPlaceholderText(QStringLiteral("все"));
    // Wide enough for five zeros plus 16 px of frame.
    numberEdit->setFixedWidth(numberEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                              16);
    textEdit = new QLineEdit(this);
    textEdit->setPlaceholderText(QStringLiteral("текст в описании"));
    textEdit->setClearButtonEnabled(true);
    textEdit->setMinimumWidth(
        textEdit->fontMetrics().horizontalAdvance(textEdit->placeholderText()) + 30);
    resetButton = new QPushButton(QStringLiteral("Сбросить"), this);
    resetButton->setToolTip(QStringLiteral("Сбросить фильтр: показать всё"));
    countLabel = new QLabel(this);
    countLabel->setMinimumWidth(
        countLabel->fontMetrics().horizontalAdvance(QStringLiteral("0000 из 00000")) + 4);

    auto *first = new QHBoxLayout;
    first->addWidget(fromOn);
    first->addWidget(fromEdit);
    first->addWidget(toOn);
    first->addWidget(toEdit);
    first->addSpacing(8);
    first->addWidget(new QLabel(QStringLiteral("Класс:"), this));
    first->addWidget(classBox);
    first->addStretch(1);
    auto *second = new QHBoxLayout;
    if (kind == Kind::History) {
        partitionEdit = new QLineEdit(this);
        partitionEdit->setValidator(numbers);
        partitionEdit->setPlaceholderText(QStringLiteral("все"));
        // Takes the number edit's fixed width so both short edits line up.
        partitionEdit->setFixedWidth(numberEdit->width());
        second->addWidget(new QLabel(QStringLiteral("Раздел:"), this));
        second->addWidget(partitionEdit);
        second->addWidget(new QLabel(QStringLiteral("Шлейф/пользователь:"), this));
        second->addWidget(numberEdit);
        channelBox = new QComboBox(this);
        // Data 0 means every channel; filter() sets a channel only for data above 0, so channels
        // 1..8 and the GPRS-online item select.
        channelBox->addItem(QStringLiteral("Все каналы"), 0);
        for (int n = 1; n <= 8; ++n)
            channelBox->addItem(QStringLiteral("Канал %1").arg(n), n);
        channelBox->addItem(QStringLiteral("GPRS-онлайн"), EventFilter::GprsOnline);
        second->addWidget(channelBox);
    } else {
        second->addWidget(new QLabel(QStringLiteral("Номер устройства:"), this));
        second->addWidget(numberEdit);
    }
    // The count beside the numbers, the text search on a row of its own for
    // the history: in fewer rows the bar would not fit a 1024 px screen.
    auto *third = kind == Kind::History ? new QHBoxLayout : second;
    if (kind == Kind::History) {
        second->addSpacing(8);
        second->addWidget(new QLabel(QStringLiteral("Найдено:"), this));
        second->addWidget(countLabel);
        second->addStretch(1);
    }
    third->addWidget(textEdit, 1);
    third->addWidget(resetButton);
    // On the Online bar the third row is the second, so the count follows the text search and the
    // reset button on that single row.
    if (kind != Kind::History) {
        second->addSpacing(8);
        second->addWidget(new QLabel(QStringLiteral("Найдено:"), this));
        second->addWidget(countLabel);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(first);
    layout->addLayout(second);
    if (third != second)
        layout->addLayout(third);

    // Keeps each time edit enabled only while its check box is on, whatever triggered the change,
    // and stays silent while m_quiet is set.
    const auto notify = [this] {
        fromEdit->setEnabled(fromOn->isChecked());
        toEdit->setEnabled(toOn->isChecked());
        if (!m_quiet)
            Q_EMIT changed();
    };
    connect(fromOn, &QCheckBox::toggled, this, notify);
    connect(toOn, &QCheckBox::toggled, this, notify);
    // Moving a bound that is switched off changes no filter, so no signal.
    connect(fromEdit, &QDateTimeEdit::dateTimeChanged, this, [this, notify] {
        if (fromOn->isChecked())
            notify();
    });
    connect(toEdit, &QDateTimeEdit::dateTimeChanged, this, [this, notify] {
        if (toOn->isChecked())
            notify();
    });
    connect(classBox, &QComboBox::currentIndexChanged, this, notify);
    connect(numberEdit, &QLineEdit::textChanged, this, notify);
    connect(textEdit, &QLineEdit::textChanged, this, notify);
    if (partitionEdit)
        connect(partitionEdit, &QLineEdit::textChanged, this, notify);
    if (channelBox)
        connect(channelBox, &QComboBox::currentIndexChanged, this, notify);
    connect(resetButton, &QPushButton::clicked, this, &TEventFilterBar::clear);
}

EventFilter::Filter TEventFilterBar::filter() const
{
    EventFilter::Filter f;
    if (fromOn->isChecked())
        f.from = fromEdit->dateTime();
    if (toOn->isChecked()) {
        f.to = toEdit->dateTime();
    }
    if (const int c = classBox->currentData().toInt(); c >= 0)
        f.addClass(Class(c));
    // Stays empty on the Online bar, where partitionEdit is null.
    f.partition = digits(partitionEdit);
    f.number = digits(numberEdit);
    if (channelBox && channelBox->currentData().toInt() > 0)
        f.channel = channelBox->currentData().toInt();
    f.text = textEdit->text().trimmed();
    return f;
}

void TEventFilterBar::setFilter(const EventFilter::Filter &f)
{
    // Without m_quiet each setter below would emit changed() on its own, several times for one
    // filter.
    m_quiet = true;
    fromOn->setChecked(f.from.has_value());
    if (f.from)
        fromEdit->setDateTime(*f.from);
    toOn->setChecked(f.to.has_value());
    if (f.to)
        toEdit->setDateTime(*f.to);
    // Only the lowest class bit set is shown: classes with bits 2 and 5 select class 2. With no
    // bit set, index 0 ("Все события") stays.
    int index = 0;
    for (int c = 0; c < EventFilter::ClassCount; ++c)
        if (f.classes & (1u << c)) {
            index = classBox->findData(c);
            break;
        }
    classBox->setCurrentIndex(index);
    if (partitionEdit)
        partitionEdit->setText(f.partition ? QString::number(*f.partition) : QString());
    numberEdit->setText(f.number ? QString::number(*f.number) : QString());
    if (channelBox)
        channelBox->setCurrentIndex(qMax(0, channelBox->findData(f.channel.value_or(0))));
    textEdit->setText(f.text);
    fromEdit->setEnabled(fromOn->isChecked());
    toEdit->setEnabled(toOn->isChecked());
    m_quiet = false;
}

void TEventFilterBar::clear()
{
    // setFilter is silent, so the one changed() comes from here.
    setFilter(EventFilter::Filter{});
    Q_EMIT changed();
}

void TEventFilterBar::setCount(int shown, int total)
{
    countLabel->setText(EventFilter::countText(shown, total));
}
