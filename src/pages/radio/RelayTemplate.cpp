/*
 * Reads, writes, lists and checks relay template files in the templates folder. decode and encode
 * convert between a Legends array and exactly FileSize bytes of little-endian 32-bit values,
 * checking each value against the reaction or state range it belongs to. load, save, remove and
 * rename first pass the name through nameProblem and then work on pathOf(name), giving the reason
 * for a refusal through why when it is not null. list and find scan the folder for names without
 * the extension.
 */
#include "RelayTemplate.h"
#include "link/SystemErrors.h"

#include "settings/ConfigPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

namespace RelayTemplate {

namespace {

// Counted in QChar units, as name.size() counts.
constexpr int MaxNameLength = 100;

} // namespace

std::optional<Legends> decode(const QByteArray &bytes, QString *why)
{
    // Sets why only when the caller asked for a reason; the result is always nullopt.
    const auto refuse = [why](const QString &reason) -> std::optional<Legends> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // The length must be exactly FileSize; 791 bytes reports short and 793 reports long.
    if (bytes.size() < FileSize)
        return refuse(
            QStringLiteral("файл короче шаблона (%1 байт из %2)").arg(bytes.size()).arg(FileSize));
    if (bytes.size() > FileSize)
        return refuse(
            QStringLiteral("файл длиннее шаблона (%1 байт из %2)").arg(bytes.size()).arg(FileSize));
    Legends out{};
    for (int i = 0; i < Values; ++i) {
        // Value i sits at byte 4*i, so the last value, i = 197, takes bytes 788 to 791.
        const qint32 v = qFromLittleEndian<qint32>(bytes.constData() + 4 * i);
        // Values 0 to ReactionButtons-1 are reactions; from ReactionButtons on they are states.
        // The place in the message counts from 1.
        const bool state = i >= RelayCodec::ReactionButtons;
        if (state ? !RelayCodec::validState(v) : !RelayCodec::validReaction(v))
            return refuse(QStringLiteral("значение %1 на месте %2 не является реакцией реле")
                              .arg(v)
                              .arg(i + 1));
        out[i] = v;
    }
    return out;
}

QByteArray encode(const Legends &legends)
{
    // Values are written as they are, without the checks decode makes.
    QByteArray out(FileSize, '\0');
    for (int i = 0; i < Values; ++i)
        qToLittleEndian<qint32>(legends[i], out.data() + 4 * i);
    return out;
}

QString nameProblem(const QString &name)
{
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9]|CONIN\\$|CONOUT\\$)(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // The checks run in this order, so a name that breaks several rules gets the first reason
    // only.
    if (name.trimmed().isEmpty())
        return QStringLiteral("Имя шаблона не может быть пустым.");
    if (name.size() > MaxNameLength)
        return QStringLiteral("Имя шаблона длиннее %1 знаков.").arg(MaxNameLength);
    for (QChar c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return QStringLiteral("Имя шаблона не может содержать знаки / \\ : * ? \" < > |.");
    if (name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('.')))
        return QStringLiteral("Имя шаблона не может начинаться с точки или содержать \"..\".");
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')) ||
        name.startsWith(QLatin1Char(' ')))
        return QStringLiteral("Имя шаблона не может начинаться или кончаться пробелом или "
                              "кончаться точкой.");
    // Device names match with or without an extension and in any case, so both "nul" and
    // "COM1.txt" are refused.
    if (reserved.match(name).hasMatch())
        return QStringLiteral("Имя \"%1\" зарезервировано системой.").arg(name);
    return {};
}

QString folder()
{
    return QDir(configDir()).filePath(FolderName);
}

QString pathOf(const QString &name)
{
    return QDir(folder()).filePath(name + Extension);
}

QStringList list()
{
    QStringList names;
    const QFileInfoList files =
        QDir(folder()).entryInfoList({QLatin1Char('*') + Extension}, QDir::Files, QDir::Name);
    for (const QFileInfo &f : files) {
        // A file named just ".rtmpl" gives an empty name and is skipped.
        const QString name = f.fileName().chopped(Extension.size());
        if (!name.isEmpty())
            names << name;
    }
    // Replaces the folder's name order with a case-insensitive one.
    names.sort(Qt::CaseInsensitive);
    return names;
}

std::optional<QString> find(const QString &name)
{
    // Returns the spelling stored on disk, so a caller can reuse it.
    for (const QString &n : list())
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return std::nullopt;
}

bool load(const QString &name, Legends &legends, QString *why)
{
    if (const QString problem = nameProblem(name); !problem.isEmpty()) {
        if (why)
            *why = problem;
        return false;
    }
    QFile file(pathOf(name));
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = SystemErrors::fileError(file.error(), file.errorString());
        return false;
    }
    // One byte more than a template is enough to tell a longer file.
    const auto decoded = decode(file.read(FileSize + 1), why);
    if (!decoded)
        return false;
    legends = *decoded;
    return true;
}

bool save(const QString &name, const Legends &legends, QString *why)
{
    if (const QString problem = nameProblem(name); !problem.isEmpty()) {
        if (why)
            *why = problem;
        return false;
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder())) {
        if (why)
            *why = QStringLiteral("не удалось создать папку %1")
                       .arg(QDir::toNativeSeparators(folder()));
        return false;
    }
    // QSaveFile replaces the file only on commit, and a short write is treated as a failure.
    QSaveFile file(pathOf(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(encode(legends)) != FileSize ||
        !file.commit()) {
        if (why)
            *why = SystemErrors::fileError(file.error(), file.errorString());
        return false;
    }
    return true;
}

bool remove(const QString &name, QString *why)
{
    if (const QString problem = nameProblem(name); !problem.isEmpty()) {
        if (why)
            *why = problem;
        return false;
    }
    QFile file(pathOf(name));
    if (!file.remove()) {
        if (why)
            *why = SystemErrors::fileError(file.error(), file.errorString());
        return false;
    }
    return true;
}

bool rename(const QString &from, const QString &to, QString *why)
{
    for (const QString &n : {from, to})
        if (const QString problem = nameProblem(n); !problem.isEmpty()) {
            if (why)
                *why = problem;
            return false;
        }
    // A target that differs from the source only in case is not a conflict, so renaming "a" to "A"
    // reaches QFile::rename.
    if (from != to && QFile::exists(pathOf(to)) && from.compare(to, Qt::CaseInsensitive) != 0) {
        if (why)
            *why = QStringLiteral("шаблон \"%1\" уже существует").arg(to);
        return false;
    }
    QFile file(pathOf(from));
    if (!file.rename(pathOf(to))) {
        if (why)
            *why = SystemErrors::fileError(file.error(), file.errorString());
        return false;
    }
    return true;
}

} // namespace RelayTemplate
