/*
 * Builds an about box laid out like AboutDialog's. Its right column holds the title with the
 * version, a clickable web link and a plain contacts label, and OK accepts the dialog.
 */
#include "AboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

TAboutBox::TAboutBox(const QString &version, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    picture->setAlignment(Qt::AlignTop);

    // The version is HTML-escaped because the title renders as rich text (it uses <b> and <br>),
    // so a '<' in the version would otherwise be read as markup.
    auto *title = new QLabel(
        QStringLiteral("<b>Настройка \"Вельмар\"</b><br>Версия %1").arg(version.toHtmlEscaped()),
        this);
    auto *link = new QLabel(
        QStringLiteral("<a href=\"https://velmar.example\">https://velmar.example</a>"), this);
    link->setObjectName(QStringLiteral("WebAddress"));
    // setOpenExternalLinks makes a click open the address in the system browser;
    // TextBrowserInteraction lets the link be reached by keyboard as well as by mouse.
    link->setOpenExternalLinks(true);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    auto *contacts =
        new QLabel(QStringLiteral("Производитель: ООО \"Вельмар\"\n"
                                  "Адрес: указан в паспорте изделия\n"
                                  "Телефон службы поддержки: указан в паспорте изделия"),
                   this);
    contacts->setObjectName(QStringLiteral("Contacts"));

    auto *text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(link);
    text->addWidget(contacts);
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
