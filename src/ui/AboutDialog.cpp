/*
 * Builds a fixed about box with a standard computer icon on the left. On the right is the
 * program's title over a selectable details label giving the version, build date and Qt runtime
 * version. A single OK button accepts the dialog.
 */
#include "AboutDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

AboutDialog::AboutDialog(const QString &version, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    picture->setAlignment(Qt::AlignTop);

    auto *title = new QLabel(QStringLiteral("<b>Настройка \"Вельмар\"</b>"), this);
    title->setObjectName(QStringLiteral("ProgramName"));
    // The build date comes from a compile-time macro and the library version from qVersion() at
    // run time, so the text names the Qt library actually loaded rather than the one built
    // against.
    auto *details = new QLabel(
        QStringLiteral("Версия %1\nСборка от %2\nБиблиотека интерфейса %3")
            .arg(version, QStringLiteral(VELMAR_BUILD_DATE), QString::fromLatin1(qVersion())),
        this);
    details->setObjectName(QStringLiteral("ProgramDetails"));
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(details);
    text->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}
