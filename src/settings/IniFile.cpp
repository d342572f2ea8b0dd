#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const char *const Codec = "windows-1251";

QString fold(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

bool isBlank(const QByteArray &raw)
{
    return raw.trimmed().isEmpty();
}

// Keys and values are single lines of the file.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString writeFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("Не удалось записать файл %1: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString readFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("Не удалось прочитать файл %1: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Characters the code page lacks become "?" rather than the encoder's control
// character, so the file stays readable text.
QByteArray encodeText(const QString &text)
{
    QStringEncoder encode(Codec);
    QByteArray bytes = encode(text);
    if (!encode.hasError())
        return bytes;
    bytes.clear();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QStringEncoder one(Codec);
        const QByteArray b = one(QStringView(text).mid(i, len));
        bytes += one.hasError() ? QByteArray("?") : b;
        i += len;
    }
    return bytes;
}

// Why a file could not be written, in the user's language where we can tell.
QString folderProblem(const QString &path)
{
    const QFileInfo dir(QFileInfo(path).absolutePath());
    if (!dir.exists())
        return QStringLiteral("папка %1 не существует")
            .arg(QDir::toNativeSeparators(dir.filePath()));
    if (!dir.isDir())
        return QStringLiteral("%1 не является папкой")
            .arg(QDir::toNativeSeparators(dir.filePath()));
    if (!dir.isWritable())
        return QStringLiteral("нет прав на запись в папку %1")
            .arg(QDir::toNativeSeparators(dir.filePath()));
    return {};
}

} // namespace

void IniFile::clear()
{
    m_sections.clear();
    m_sectionIndex.clear();
}

bool IniFile::load(const QString &path, QString *error)
{
    clear();
    m_fileName = path;
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    // A pipe or a device could block the read or never end.
    if (!info.isFile()) {
        if (error)
            *error = readFailure(path, info.isDir() ? QStringLiteral("это папка, а не файл")
                                                    : QStringLiteral("это не обычный файл"));
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = readFailure(path, f.errorString());
        return false;
    }
    // Read one byte past the limit so a file that grows meanwhile is caught too.
    const QByteArray bytes = f.read(MaxFileSize + 1);
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = readFailure(path, f.errorString());
        return false;
    }
    if (bytes.size() > MaxFileSize) {
        if (error)
            *error =
                readFailure(path, QStringLiteral("файл слишком велик для файла настроек (более "
                                                 "%1 МБ)")
                                      .arg(MaxFileSize / (1024 * 1024)));
        return false;
    }
    *this = fromBytes(bytes);
    m_fileName = path;
    return true;
}

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    QStringDecoder decode(Codec);
    Section current; // the lines before the first section
    bool haveCurrent = false;

    auto finish = [&] {
        if (haveCurrent || !current.lines.isEmpty())
            ini.m_sections.append(std::move(current));
        current = Section();
        haveCurrent = true;
    };

    qsizetype pos = 0;
    const qsizetype n = bytes.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        const QByteArray raw = bytes.mid(pos, end - pos);
        // CR LF, LF and a lone CR all end a line.
        if (end < n && bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n')
            pos = end + 2;
        else
            pos = end + 1;

        const QString text = decode(raw);
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            finish();
            current.header = raw;
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            if (close > 0) {
                current.name = trimmed.mid(1, close - 1).trimmed();
                current.named = true;
            }
            // Without "]" the lines up to the next section belong to no section,
            // so they are not mistaken for keys of the one before.
            continue;
        }
        Line line;
        line.raw = raw;
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';'))) {
            const qsizetype eq = raw.indexOf('=');
            if (eq >= 0) {
                // One byte is one character in this code page.
                const QString key = text.left(eq).trimmed();
                if (!key.isEmpty()) {
                    line.key = key;
                    line.value = text.mid(eq + 1);
                    line.keyPartLength = eq + 1;
                }
            }
        }
        current.lines.append(std::move(line));
    }
    if (haveCurrent || !current.lines.isEmpty())
        ini.m_sections.append(std::move(current));
    ini.rebuildSectionIndex();
    return ini;
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    for (const Section &s : m_sections) {
        if (!s.header.isNull()) {
            out += s.header;
            out += "\r\n";
        }
        for (const Line &l : s.lines) {
            out += l.raw;
            out += "\r\n";
        }
    }
    return out;
}

bool IniFile::save(const QString &path, QString *error) const
{
    const QFileInfo target(path);
    // The rename would put a plain file in the place of a pipe or a device.
    if (target.exists() && !target.isFile()) {
        if (error)
            *error = writeFailure(path, target.isDir() ? QStringLiteral("это папка, а не файл")
                                                       : QStringLiteral("это не обычный файл"));
        return false;
    }
    // A rename would replace a read-only file; keep the user's protection.
    if (target.exists() && !target.isWritable()) {
        if (error)
            *error = writeFailure(path, QStringLiteral("файл защищён от записи"));
        return false;
    }
    const QByteArray bytes = toBytes();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) {
            const QString why = folderProblem(path);
            *error = writeFailure(path, why.isEmpty() ? f.errorString() : why);
        }
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        const QString why = f.errorString();
        f.cancelWriting();
        if (error)
            *error = writeFailure(path, why);
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = writeFailure(path, f.errorString());
        return false;
    }
    return true;
}

void IniFile::indexSection(Section &s)
{
    s.keyIndex.clear();
    // The first of duplicate keys counts: walk backwards so it wins.
    for (qsizetype i = s.lines.size() - 1; i >= 0; --i) {
        if (!s.lines[i].key.isEmpty())
            s.keyIndex.insert(fold(s.lines[i].key), i);
    }
}

void IniFile::rebuildSectionIndex()
{
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        Section &s = m_sections[i];
        indexSection(s);
        if (s.named)
            m_sectionIndex[fold(s.name)].append(i);
    }
}

const IniFile::Line *IniFile::findLine(const QString &section, const QString &key) const
{
    const auto it = m_sectionIndex.constFind(fold(section));
    if (it == m_sectionIndex.cend())
        return nullptr;
    const QString k = fold(key);
    for (qsizetype si : *it) {
        const Section &s = m_sections[si];
        const auto li = s.keyIndex.constFind(k);
        if (li != s.keyIndex.cend())
            return &s.lines[*li];
    }
    return nullptr;
}

IniFile::Line *IniFile::findLine(const QString &section, const QString &key)
{
    return const_cast<Line *>(std::as_const(*this).findLine(section, key));
}

QString IniFile::value(const QString &section, const QString &key, const QString &def) const
{
    const Line *l = findLine(section, key);
    return l ? l->value : def;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findLine(section, key) != nullptr;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    QStringDecoder decode(Codec);
    const QByteArray valueBytes = encodeText(oneLine(value));
    // Keep in memory exactly what the file will hold.
    const QString stored = decode(valueBytes);

    if (Line *l = findLine(section, key)) {
        if (l->value == stored)
            return;
        l->value = stored;
        l->raw = l->raw.left(l->keyPartLength) + valueBytes;
        return;
    }

    const QString sectionName = oneLine(section).trimmed();
    const QString keyName = oneLine(key).trimmed();
    if (keyName.isEmpty())
        return;

    const auto it = m_sectionIndex.constFind(fold(sectionName));
    qsizetype si;
    if (it != m_sectionIndex.cend()) {
        si = it->first();
    } else {
        // A blank line between sections, as people write them.
        if (!m_sections.isEmpty()) {
            Section &last = m_sections.last();
            const bool endsBlank =
                last.lines.isEmpty() ? last.header.isNull() : isBlank(last.lines.last().raw);
            if (!endsBlank)
                last.lines.append(Line());
        }
        Section s;
        s.name = sectionName;
        s.named = true;
        s.header = '[' + encodeText(sectionName) + ']';
        m_sections.append(std::move(s));
        si = m_sections.size() - 1;
        m_sectionIndex[fold(sectionName)].append(si);
    }

    Section &s = m_sections[si];
    Line line;
    const QByteArray keyBytes = encodeText(keyName);
    line.key = decode(keyBytes);
    line.value = stored;
    line.raw = keyBytes + '=' + valueBytes;
    line.keyPartLength = keyBytes.size() + 1;

    // After the section's last non-blank line, so the blank line that
    // separates it from the next section stays below.
    qsizetype at = s.lines.size();
    while (at > 0 && isBlank(s.lines[at - 1].raw))
        --at;
    if (at == s.lines.size()) {
        s.keyIndex.insert(fold(line.key), at);
        s.lines.append(std::move(line));
    } else {
        s.lines.insert(at, std::move(line));
        indexSection(s);
    }
}

int IniFile::intValue(const QString &section, const QString &key, int def) const
{
    const Line *l = findLine(section, key);
    if (!l)
        return def;
    bool ok = false;
    const int v = l->value.trimmed().toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::boolValue(const QString &section, const QString &key, bool def) const
{
    const Line *l = findLine(section, key);
    if (!l)
        return def;
    bool ok = false;
    const qlonglong v = l->value.trimmed().toLongLong(&ok, 10);
    return ok ? v != 0 : def;
}

void IniFile::setInt(const QString &section, const QString &key, int value)
{
    setValue(section, key, QString::number(value));
}

void IniFile::setBool(const QString &section, const QString &key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section &s : m_sections) {
        if (!s.named)
            continue;
        const QList<qsizetype> &same = m_sectionIndex.value(fold(s.name));
        if (!same.isEmpty() && &m_sections[same.first()] == &s)
            out.append(s.name);
    }
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    QSet<QString> seen;
    const auto it = m_sectionIndex.constFind(fold(section));
    if (it == m_sectionIndex.cend())
        return out;
    for (qsizetype si : *it) {
        for (const Line &l : m_sections[si].lines) {
            if (l.key.isEmpty())
                continue;
            const QString k = fold(l.key);
            if (!seen.contains(k)) {
                seen.insert(k);
                out.append(l.key);
            }
        }
    }
    return out;
}
