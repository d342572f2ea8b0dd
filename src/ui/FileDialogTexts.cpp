/*
 * Replaces the English folder, type, size and date texts of Qt file dialogs by putting a proxy
 * model between each dialog and its file system model. install puts one event filter on the
 * application. On each Show event of any QFileDialog, the filter calls apply, which wraps the
 * dialog's model and leaves a dialog that already has the proxy alone. The proxy rewrites only the
 * display texts of the non-name columns and the header captions, and sizeText formats the byte
 * counts.
 */
#include "FileDialogTexts.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// The columns of the dialog's file system model.
enum Column { Name, Size, Type, Modified };

class RussianFileModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Names and every role other than display pass through unchanged.
        if (role != Qt::DisplayRole || index.column() == Name)
            return QIdentityProxyModel::data(index, role);
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Without a file system model behind the proxy there is no file info to read, so the
        // source text stands.
        if (!files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        // The program's one date format, not the system's English month names.
        if (index.column() == Modified)
            return info.lastModified().toString(QStringLiteral("dd.MM.yy HH:mm"));
        if (index.column() == Size)
            return info.isDir() ? QString() : FileDialogTexts::sizeText(info.size());
        // Only the Type column reaches this point: folders, files without a suffix, and "Файл"
        // plus the upper-cased suffix, so "report.pdf" gives "Файл PDF".
        if (info.isDir())
            return QStringLiteral("Папка");
        const QString suffix = info.suffix().toUpper();
        return suffix.isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл %1").arg(suffix);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            switch (section) {
            case Name:
                return QStringLiteral("Имя");
            case Size:
                return QStringLiteral("Размер");
            case Type:
                return QStringLiteral("Тип");
            case Modified:
                return QStringLiteral("Изменён");
            default:
                break;
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

class DialogWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                FileDialogTexts::apply(dialog);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace FileDialogTexts {

void install(QApplication *app)
{
    static const char *const installed = "velmarFileDialogTexts";
    // The application property turns a second install into a no-op, so only one watcher filters
    // events.
    if (!app || app->property(installed).toBool())
        return;
    app->setProperty(installed, true);
    app->installEventFilter(new DialogWatcher(app));
}

void apply(QFileDialog *dialog)
{
    // A dialog that already has this proxy keeps it, so repeated Show events change nothing.
    if (!dialog || dynamic_cast<RussianFileModel *>(dialog->proxyModel()))
        return;
    dialog->setProxyModel(new RussianFileModel(dialog));
}

QString sizeText(qint64 bytes)
{
    static const char *const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    if (bytes < 1024)
        return QStringLiteral("%1 байт").arg(bytes);
    // For 1536 bytes: value 1.5 with unit 0, shown as "1,5 КБ". The loop stops at the last unit,
    // so very large sizes stay in ТБ.
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QLocale(QLocale::Russian).toString(value, 'f', 1) + QLatin1Char(' ') +
           QString::fromUtf8(units[unit]);
}

} // namespace FileDialogTexts
