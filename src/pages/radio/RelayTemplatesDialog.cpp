/*
 * Lists the relay templates that RelayTemplate::list reports and lets the user rename or delete
 * the selected one. The list is refilled every time the dialog is shown. Rename and delete ask
 * through non-blocking child dialogs, and their answers are handled in lambdas. On success only
 * the matching list items are changed, so the list is not reloaded. Failures open a critical box
 * with its own object name, and openFor creates a self-freeing modal instance.
 */
#include "RelayTemplatesDialog.h"
#include "link/ProgramName.h"

#include "RelayTemplate.h"

#include "ui/Controls.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using Controls::make;

RelayTemplatesDialog::RelayTemplatesDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fRelayTempl"));
    setWindowTitle(QStringLiteral("Шаблоны настроек радиореле"));
    Label1 = make<QLabel>(this, "Label1", QStringLiteral("Доступные шаблоны"));
    FileList = make<QListWidget>(this, "FileList");
    Label1->setBuddy(FileList);
    RenameButton = make<QPushButton>(this, "RenameButton", QStringLiteral("Переименовать"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Удалить"));
    ExitButton = make<QPushButton>(this, "ExitButton", QStringLiteral("Выход"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(RenameButton);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(ExitButton);
    auto *row = new QHBoxLayout;
    row->addWidget(FileList, 1);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(row);
    resize(440, 300);

    connect(RenameButton, &QPushButton::clicked, this, &RelayTemplatesDialog::renameSelected);
    // Double-clicking an item opens the same rename prompt as the rename button.
    connect(FileList, &QListWidget::itemDoubleClicked, this, &RelayTemplatesDialog::renameSelected);
    connect(Button2, &QPushButton::clicked, this, &RelayTemplatesDialog::deleteSelected);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Uses open() rather than exec(), so the call returns at once. WA_DeleteOnClose frees the dialog
// once it closes, so the returned pointer must not be kept after that.
RelayTemplatesDialog *RelayTemplatesDialog::openFor(QWidget *parent)
{
    auto *d = new RelayTemplatesDialog(parent);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setModal(true);
    d->open();
    return d;
}

void RelayTemplatesDialog::showEvent(QShowEvent *e)
{
    // Refilling on every show picks up templates added or removed since the last opening. The move
    // then centres the dialog on its screen by the difference of the two centres: an available
    // area centred at (960,520) and a 440×300 dialog whose rect centre is (219,149) give a
    // top-left of (741,371).
    fill();
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(e);
}

void RelayTemplatesDialog::fill()
{
    FileList->clear();
    FileList->addItems(RelayTemplate::list());
}

// Opens a non-blocking critical box titled with the program name. The object name tells the rename
// error from the delete error, and the box frees itself when closed.
void RelayTemplatesDialog::error(const QString &name, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Critical, programName(), text, QMessageBox::Ok, this);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void RelayTemplatesDialog::renameSelected()
{
    // With nothing selected the button does nothing.
    QListWidgetItem *item = FileList->currentItem();
    if (!item)
        return;
    // The old name is captured by value because the item can change or vanish before the user
    // answers the prompt.
    const QString old = item->text();
    auto *dialog = new QInputDialog(this);
    dialog->setObjectName(QStringLiteral("renameName"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Переименовать..."));
    dialog->setLabelText(QStringLiteral("Укажите новое имя шаблона"));
    dialog->setTextValue(old);
    // The lambda runs only when the prompt is confirmed. A name that is unchanged after trimming
    // does nothing, while an empty one is still passed to RelayTemplate::rename, which reports the
    // reason for any failure through why.
    connect(dialog, &QInputDialog::textValueSelected, this, [this, old](const QString &t) {
        const QString name = t.trimmed();
        if (name == old)
            return;
        QString why;
        if (!RelayTemplate::rename(old, name, &why)) {
            error(QStringLiteral("renameError"),
                  QStringLiteral("Шаблон \"%1\" не переименован: %2.").arg(old, why));
            return;
        }
        // Every item showing the old name is relabelled in place instead of refilling, so the
        // selection and scroll position stay.
        for (QListWidgetItem *i : FileList->findItems(old, Qt::MatchExactly))
            i->setText(name);
    });
    dialog->open();
}

void RelayTemplatesDialog::deleteSelected()
{
    QListWidgetItem *item = FileList->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    auto *box =
        new QMessageBox(QMessageBox::Question, windowTitle(),
                        QStringLiteral("Вы действительно хотите удалить шаблон \"%1\"?").arg(name),
                        QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(QStringLiteral("deleteQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The finished signal arrives however the box was closed, so the lambda checks which button
    // was pressed. Anything but Yes, including Esc, leaves the template alone.
    connect(box, &QMessageBox::finished, this, [this, box, name](int) {
        if (box->clickedButton() != box->button(QMessageBox::Yes))
            return;
        QString why;
        if (!RelayTemplate::remove(name, &why)) {
            error(QStringLiteral("deleteError"),
                  QStringLiteral("Не могу удалить шаблон \"%1\"").arg(name));
            return;
        }
        // takeItem detaches the item from the list and hands it back, so it is deleted here to
        // free it.
        for (QListWidgetItem *i : FileList->findItems(name, Qt::MatchExactly))
            delete FileList->takeItem(FileList->row(i));
    });
    box->open();
}
