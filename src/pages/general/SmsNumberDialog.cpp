/*
 * A small dialog that takes a phone number and keeps its button enabled only while GeneralCodec
 * accepts the trimmed text. A click emits numberRequested with that text and closes the dialog as
 * accepted.
 */
#include "SmsNumberDialog.h"

#include "GeneralCodec.h"

#include "link/InputController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SmsNumberDialog::SmsNumberDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Номер для СМС"));

    m_label = new QLabel(QStringLiteral("Укажите номер для отправки СМС"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    // A hint rather than text: it never ends up in the command.
    m_edit->setPlaceholderText(QStringLiteral("Введи номер..."));
    // The key filter limits what is typed, and the length cap also holds for pasted text.
    m_edit->setMaxLength(21);
    m_edit->setMinimumWidth(200);
    TInputController::attach(m_edit, TInputController::Filter::Phone);
    m_label->setBuddy(m_edit);
    m_button = new QPushButton(QStringLiteral("Нажми"), this);
    m_button->setObjectName(QStringLiteral("Button1"));
    m_button->setDefault(true);

    auto *row = new QHBoxLayout;
    row->addWidget(m_edit, 1);
    row->addWidget(m_button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_edit, &QLineEdit::textChanged, this, &SmsNumberDialog::updateButton);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (!GeneralCodec::isSmsNumber(number()))
            return;
        // Emitted before accept(), so receivers get the number while the dialog is still open.
        Q_EMIT numberRequested(number());
        accept();
    });
    // Sets the initial state for the empty edit, since textChanged has not fired yet.
    updateButton();
}

QString SmsNumberDialog::number() const
{
    // Trimmed, so blanks around the number neither fail the check nor reach the receiver.
    return m_edit->text().trimmed();
}

void SmsNumberDialog::updateButton()
{
    // Pasted text is not filtered by the key filter: the button checks it all.
    m_button->setEnabled(GeneralCodec::isSmsNumber(number()));
}
