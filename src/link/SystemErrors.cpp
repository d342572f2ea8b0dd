/*
 * Turns Qt serial-port and file error codes, and raw C-library error texts, into Russian messages
 * for the installer. portError chooses its words from the error code alone. fileError and
 * systemText first look the system text up in a small table of known C-library phrases, and
 * fileError falls back to the error code when none matches. withSystem then joins the two texts.
 */
#include "SystemErrors.h"

namespace {
// The system text is trimmed first. When it is blank, or equals our text, only our text is
// returned, so a message never ends in empty brackets or says the same thing twice.
QString withSystem(const QString &ours, const QString &system)
{
    const QString s = system.trimmed();
    return s.isEmpty() || s == ours ? ours : ours + QStringLiteral(" (") + s + QLatin1Char(')');
}

// The common texts of the C library, as a Russian system would say them.
QString knownText(const QString &system)
{
    struct Pair
    {
        const char *system;
        const char *ours;
    };
    // Matched by containment, case-insensitively, in table order: the first pair whose English
    // phrase appears anywhere in the system text wins. No match gives an empty string, which
    // callers take as an unknown text.
    static const Pair pairs[] = {
        {"Permission denied", "нет доступа"},
        {"No such file or directory", "нет такого файла или папки"},
        {"No space left on device", "на диске нет места"},
        {"Read-only file system", "диск только для чтения"},
        {"Is a directory", "это папка, а не файл"},
        {"Device or resource busy", "устройство занято"},
        {"Inappropriate ioctl for device", "устройство не является последовательным портом"},
        {"Input/output error", "ошибка ввода-вывода"},
        {"No such device", "устройство не найдено"},
        {"Too many open files", "открыто слишком много файлов"},
        {"File name too long", "слишком длинное имя файла"},
        {"Disk quota exceeded", "превышена квота диска"},
    };
    for (const Pair &p : pairs)
        if (system.contains(QLatin1String(p.system), Qt::CaseInsensitive))
            return QString::fromUtf8(p.ours);
    return {};
}
} // namespace

namespace SystemErrors {

QString portError(QSerialPort::SerialPortError error, const QString &system)
{
    QString ours;
    switch (error) {
    // With no error there is no message of ours, so the system text is passed back as it is:
    // untrimmed and without brackets.
    case QSerialPort::NoError:
        return system;
    case QSerialPort::DeviceNotFoundError:
        ours = QStringLiteral("Порт не найден");
        break;
    case QSerialPort::PermissionError:
        ours =
            QStringLiteral("Нет доступа к порту: он занят другой программой или не хватает прав");
        break;
    case QSerialPort::OpenError:
        ours = QStringLiteral("Порт уже открыт");
        break;
    case QSerialPort::NotOpenError:
        ours = QStringLiteral("Порт не открыт");
        break;
    case QSerialPort::WriteError:
        ours = QStringLiteral("Ошибка записи в порт");
        break;
    case QSerialPort::ReadError:
        ours = QStringLiteral("Ошибка чтения из порта");
        break;
    case QSerialPort::ResourceError:
        ours = QStringLiteral("Порт недоступен: устройство отключено или перестало отвечать");
        break;
    case QSerialPort::UnsupportedOperationError:
        ours = QStringLiteral("Порт недоступен");
        break;
    case QSerialPort::TimeoutError:
        ours = QStringLiteral("Порт не ответил вовремя");
        break;
    // Any code not listed above gets the generic port message.
    default:
        ours = QStringLiteral("Ошибка порта");
        break;
    }
    return withSystem(ours, system);
}

QString fileError(QFileDevice::FileError error, const QString &system)
{
    // A known system phrase takes precedence over the error code because it is more specific. For
    // example, a WriteError whose text contains "No space left on device" reads as the disk-full
    // message, not the generic write error.
    QString ours = knownText(system);
    if (ours.isEmpty()) {
        switch (error) {
        case QFileDevice::ReadError:
            ours = QStringLiteral("ошибка чтения");
            break;
        case QFileDevice::WriteError:
            ours = QStringLiteral("ошибка записи");
            break;
        case QFileDevice::OpenError:
            ours = QStringLiteral("файл не открывается");
            break;
        case QFileDevice::PermissionsError:
            ours = QStringLiteral("нет доступа");
            break;
        case QFileDevice::ResourceError:
            ours = QStringLiteral("не хватает места или памяти");
            break;
        // Rename, remove and copy failures happen when a file is being replaced, so they share one
        // message.
        case QFileDevice::RenameError:
        case QFileDevice::RemoveError:
        case QFileDevice::CopyError:
            ours = QStringLiteral("файл не удаётся заменить");
            break;
        default:
            ours = QStringLiteral("ошибка файла");
            break;
        }
    }
    return withSystem(ours, system);
}

QString systemText(const QString &system)
{
    const QString ours = knownText(system);
    // An unknown text comes back unchanged, without brackets.
    return ours.isEmpty() ? system : withSystem(ours, system);
}

} // namespace SystemErrors
