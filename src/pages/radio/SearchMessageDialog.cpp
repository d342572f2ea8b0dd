/*
 * Shows a non-modal, always-on-top message window for a radio device search. prepare serves both
 * entry points: a plain search shows the text with "Отмена", and the advanced sensor add shows two
 * choice buttons with "OK". Choosing standard emits searchChosen(false) at once. Choosing custom
 * reveals the period edit, and only OK then emits searchChosen(true). The button's caption doubles
 * as state: done emits cancelRequested whenever it reads CancelCaption.
 */
#include "SearchMessageDialog.h"

#include "RadioSearch.h"

#include "link/ControlKind.h"
#include "link/InputController.h"
#include "ui/Controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Controls::make;

// The button's caption is compared with this constant in done, so every place that marks a running
// search sets the caption from it.
const QString SearchMessageDialog::CancelCaption = QStringLiteral("Отмена");

SearchMessageDialog::SearchMessageDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("formMessageDlg"));
    // The worker shows it ("Show") when a relay search begins.
    ControlKind::setKind(this, "form");
    setWindowTitle(QStringLiteral("Сообщение"));
    setModal(false);

    // The initial text is the sensor search text, and prepare replaces it on every opening.
    lbMessage = make<QLabel>(this, "lbMessage", RadioSearch::searchingText(RadioDevice::Sensor));
    lbMessage->setAlignment(Qt::AlignCenter);
    lbMessage->setWordWrap(true);
    lbMessage->setMinimumWidth(380);
    QFont bold = lbMessage->font();
    bold.setBold(true);
    lbMessage->setFont(bold);
    lbType = make<QLabel>(this, "lbType");
    lbType->setAlignment(Qt::AlignCenter);

    RzPanel1 = make<QFrame>(this, "RzPanel1");
    RzPanel1->setFrameShape(QFrame::StyledPanel);
    Button1 = make<QPushButton>(RzPanel1, "Button1",
                                QStringLiteral("Добавить датчик со стандартными настройками"));
    Button2 = make<QPushButton>(
        RzPanel1, "Button2",
        QStringLiteral("\"Изменить период передачи тревожных сообщений датчиком\""));
    auto *choice = new QVBoxLayout(RzPanel1);
    choice->addWidget(Button1);
    choice->addWidget(Button2);

    RzPanel2 = make<QFrame>(this, "RzPanel2");
    RzPanel2->setFrameShape(QFrame::StyledPanel);
    Label1 = make<QLabel>(RzPanel2, "Label1",
                          QStringLiteral("Период передачи тревожных сообщений датчиком"));
    Edit1 = make<QLineEdit>(RzPanel2, "Edit1");
    // The period starts at 5, and the input controller and the length limit allow at most two
    // typed digits.
    Edit1->setText(QStringLiteral("5"));
    Edit1->setMaxLength(2);
    // The edit is wide enough for three zeros plus a 12-pixel margin.
    Edit1->setFixedWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    Label1->setBuddy(Edit1);
    Label2 = make<QLabel>(RzPanel2, "Label2", QStringLiteral("сек."));
    TInputController::attach(Edit1, TInputController::Filter::Digits);
    auto *period = new QHBoxLayout(RzPanel2);
    period->addWidget(Label1);
    period->addWidget(Edit1);
    period->addWidget(Label2);
    period->addStretch(1);

    btnOKCancel = make<QPushButton>(this, "btnOKCancel", CancelCaption);
    btnOKCancel->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOKCancel);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbMessage);
    layout->addWidget(lbType);
    layout->addWidget(RzPanel1);
    layout->addWidget(RzPanel2);
    layout->addLayout(buttons);
    // A fixed size constraint makes the dialog shrink and grow as the panels are hidden and shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    RzPanel1->hide();
    RzPanel2->hide();

    connect(btnOKCancel, &QPushButton::clicked, this, &SearchMessageDialog::okCancelClicked);
    connect(Button1, &QPushButton::clicked, this, &SearchMessageDialog::chooseStandard);
    connect(Button2, &QPushButton::clicked, this, &SearchMessageDialog::chooseCustom);
    // Typing cannot go past 60 s; leaving the edit brings it up to 5 s.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Typing "75" turns it into "60". Values below the floor are left for editingFinished to
        // correct.
        if (text.toInt() > 60)
            Edit1->setText(QStringLiteral("60"));
    });
    connect(Edit1, &QLineEdit::editingFinished, this,
            [this] { Edit1->setText(QString::number(RadioSearch::periodSeconds(Edit1->text()))); });
}

QString SearchMessageDialog::periodText() const
{
    return Edit1->text();
}

void SearchMessageDialog::prepare(const QString &text, bool advanced)
{
    // Each opening resets the dialog: the type label is cleared, the period panel is hidden, and
    // the choice panel appears only for the advanced add.
    m_advanced = advanced;
    lbMessage->setText(text);
    lbType->clear();
    RzPanel1->setVisible(advanced);
    RzPanel2->hide();
    btnOKCancel->setText(advanced ? QStringLiteral("OK") : CancelCaption);
    // A dialog that is already visible gets no new showEvent, so it is re-centred here for the new
    // content.
    if (isVisible())
        centreOnWindow();
    show();
    raise();
    activateWindow();
}

// Centred on the main window at every start, as the installer left it or not;
// the relay search shows the dialog from the worker, so this is the one place.
void SearchMessageDialog::centreOnWindow()
{
    // Without a parent the dialog stays where it is. Otherwise it is fitted to its content and
    // centred on the parent's top-level window.
    if (QWidget *w = parentWidget() ? parentWidget()->window() : nullptr) {
        adjustSize();
        move(w->geometry().center() - rect().center());
    }
}

void SearchMessageDialog::showEvent(QShowEvent *event)
{
    centreOnWindow();
    QDialog::showEvent(event);
}

void SearchMessageDialog::openSearch(const QString &text)
{
    prepare(text, false);
}

void SearchMessageDialog::openChoice(const QString &text)
{
    prepare(text, true);
}

void SearchMessageDialog::chooseStandard()
{
    RzPanel1->hide();
    // The caption goes back to "Отмена" because the search is now running, so closing the dialog
    // cancels it.
    m_customPeriod = false;
    btnOKCancel->setText(CancelCaption);
    Q_EMIT searchChosen(false);
}

void SearchMessageDialog::chooseCustom()
{
    RzPanel1->hide();
    RzPanel2->show();
    m_customPeriod = true;
    // The caption stays "OK", so the next press of the button goes to startSearch.
    Edit1->setFocus();
}

void SearchMessageDialog::startSearch()
{
    // The value as the edit would show it once left.
    Edit1->setText(QString::number(RadioSearch::periodSeconds(Edit1->text())));
    RzPanel2->hide();
    btnOKCancel->setText(CancelCaption);
    Q_EMIT searchChosen(m_customPeriod);
}

void SearchMessageDialog::okCancelClicked()
{
    // OK with the period panel showing starts the search. Every other press rejects, and rejecting
    // under "OK" closes without cancelRequested.
    if (m_advanced && RzPanel2->isVisible()) {
        startSearch();
        return;
    }
    reject();
}

void SearchMessageDialog::done(int result)
{
    // Every way of closing (button, Esc, the title bar) ends a running search.
    if (btnOKCancel->text() == CancelCaption)
        Q_EMIT cancelRequested();
    QDialog::done(result);
}
