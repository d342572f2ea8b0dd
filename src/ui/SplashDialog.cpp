/*
 * Builds the modal progress dialog: a centered, wrapping status label above a hidden OK that
 * accepts and a Cancel that rejects. The status is read and written only through that label.
 */
#include "SplashDialog.h"

#include "link/ControlKind.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SplashDialog::SplashDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSplash"));
    setWindowTitle(QStringLiteral("Подключение"));
    setModal(true);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusPanel"));
    ControlKind::setKind(m_status, "panel");
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setMinimumSize(380, 48);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    // Hidden, so the user cannot accept; only a programmatic click does.
    m_ok->setVisible(false);
    // With neither button auto-default, Enter presses neither of them.
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setAutoDefault(false);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    // Keeps the dialog at least as large as its contents need, including the label's 380 by 48
    // minimum, as the status text wraps.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

QString SplashDialog::statusText() const
{
    return m_status->text();
}

void SplashDialog::setStatusText(const QString &text)
{
    m_status->setText(text);
}
