/*
 * Keeps a settings file's Windows-1251 bytes unchanged and indexes them. fromBytes scans the text
 * twice and records header offsets, a hash-sorted table of distinct section names, and the key
 * lines sorted by first section of the name, key hash and offset. Lookups hash the folded name,
 * binary-search, and confirm each candidate by decoding its line, so hash collisions resolve
 * correctly. setValue never edits m_text: changed key lines go to m_changed by offset, and new
 * keys go to m_added, listed under an existing section or a new one. toBytes merges all of this
 * into the output.
 */
#include "IniFile.h"
#include "link/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <algorithm>
#include <new>

namespace {

// The code page has one byte per character, which parseLine relies on when it cuts a key at its
// '='.
const char *const Codec = "windows-1251";

// Every name comparison and every index uses this form, so " Main " and "MAIN" are one name.
QString fold(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

bool isBlank(QByteArrayView raw)
{
    return raw.trimmed().isEmpty();
}

// Keys and values are single lines of the file.
QString oneLine(QString text)
{
    // CR LF is replaced first so that it becomes one blank rather than two; "a\r\nb" gives "a b".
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
    // Pure ASCII is the same in Latin-1 and in the code page, so the converter is skipped.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return text.toLatin1();
    QStringEncoder encode(Codec);
    QByteArray bytes = encode(text);
    if (!encode.hasError())
        return bytes;
    // On any error the text is re-encoded one character at a time. A surrogate pair stays
    // together, so an unmappable pair yields a single "?".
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
    // This only names a cause; an empty result makes the caller fall back to the system's error
    // text.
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

// One line of the text: [start, end) without its line end; next is where the
// following line starts. CR LF, LF and a lone CR all end a line.
struct LineSpan
{
    qsizetype start;
    qsizetype end;
    qsizetype next;
};

LineSpan lineFrom(const QByteArray &text, qsizetype pos)
{
    const char *d = text.constData();
    const qsizetype n = text.size();
    qsizetype end = pos;
    while (end < n && d[end] != '\n' && d[end] != '\r')
        ++end;
    // CR LF is skipped as a pair, any other ending as one byte. For "a\r\nb", the first line has
    // end 1 and next 3. On the last line without an ending, next is one past the text, which stops
    // every loop over lines.
    const qsizetype next =
        (end + 1 < n && d[end] == '\r' && d[end + 1] == '\n') ? end + 2 : end + 1;
    return {pos, end, next};
}

QByteArrayView viewOf(const QByteArray &text, const LineSpan &l)
{
    return QByteArrayView(text.constData() + l.start, l.end - l.start);
}

// The bytes QString::trimmed() drops once the line is decoded: ASCII blanks
// and the no-break space (0xA0).
bool blankByte(char c)
{
    const auto u = uchar(c);
    // Bytes 9 to 13 are tab, LF, VT, FF and CR.
    return u == ' ' || (u >= 9 && u <= 13) || u == 0xA0;
}

QByteArrayView trimBytes(QByteArrayView v)
{
    while (!v.isEmpty() && blankByte(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && blankByte(v.back()))
        v.chop(1);
    return v;
}

bool isAscii(QByteArrayView v)
{
    for (const char c : v)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// Names and values: most are ASCII and need no converter.
QString decodeName(QByteArrayView v)
{
    // ASCII bytes decode to the same characters through Latin-1 as through the code page.
    if (isAscii(v))
        return QString::fromLatin1(v);
    QStringDecoder decode(Codec);
    return decode(v);
}

// What a line of the file is, worked out on the bytes: most lines of a large
// file need no text at all.
struct Parsed
{
    enum Kind { Other, Header, Key } kind = Other;
    bool named = false;  // a header with its "]"
    QByteArrayView name; // of a header, or the key of a key line, trimmed
};

Parsed parseLine(QByteArrayView raw)
{
    Parsed p;
    // Blank lines and lines starting with ';' stay Other and are never indexed.
    const QByteArrayView t = trimBytes(raw);
    if (t.isEmpty() || t.front() == ';')
        return p;
    if (t.front() == '[') {
        p.kind = Parsed::Header;
        const qsizetype close = t.indexOf(']');
        // t starts with '[', so a found ']' is at index 1 or later. "[]" is a named header with an
        // empty name, and "[abc" stays unnamed.
        if (close > 0) {
            p.name = trimBytes(t.sliced(1, close - 1));
            p.named = true;
        }
        return p;
    }
    // The key is everything before the first '=', so a value may itself contain '='. A line such
    // as "=x" has an empty key and stays Other.
    const qsizetype eq = raw.indexOf('=');
    if (eq < 0)
        return p;
    // One byte is one character in this code page.
    p.name = trimBytes(raw.first(eq));
    if (!p.name.isEmpty())
        p.kind = Parsed::Key;
    return p;
}

quint32 hashOf(QStringView folded)
{
    // The seed is per process, so these hashes are only compared with others built in the same
    // run.
    return quint32(qHash(folded, QHashSeed::globalSeed()));
}

// The hash of fold(decoded name) without building the text for ASCII names.
quint32 hashOfName(QByteArrayView name)
{
    if (!isAscii(name))
        return hashOf(fold(decodeName(name)));
    // This must give the same hash as fold(decodeName(name)). The name is already trimmed, and
    // lower-casing A to Z is what case folding does to ASCII; "Main" hashes as "main".
    QVarLengthArray<char16_t, 128> folded(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        folded[i] = char16_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return hashOf(QStringView(folded.constData(), folded.size()));
}

} // namespace

void IniFile::clear()
{
    m_text.clear();
    // Swapping with an empty vector releases the capacity, which clear() would keep.
    std::vector<quint32>().swap(m_sectionStart);
    std::vector<NameRef>().swap(m_names);
    std::vector<KeyRef>().swap(m_keys);
    m_changed.clear();
    m_added.clear();
    m_appendedTo.clear();
    m_newSections.clear();
    m_newSectionIndex.clear();
    m_addedIndex.clear();
}

bool IniFile::load(const QString &path, QString *error)
{
    // Clearing first leaves the document empty on every failure path below.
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
    const QString tooLarge =
        readFailure(path, QStringLiteral("файл слишком велик для файла настроек (более "
                                         "%1 МБ)")
                              .arg(MaxFileSize / (1024 * 1024)));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = readFailure(path, SystemErrors::fileError(f.error(), f.errorString()));
        return false;
    }
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (f.size() > MaxFileSize) {
        if (error)
            *error = tooLarge;
        return false;
    }
    try {
        // One byte past the size so a file that grows meanwhile is caught too.
        const QByteArray bytes = f.read(f.size() + 1);
        if (f.error() != QFileDevice::NoError) {
            if (error)
                *error = readFailure(path, SystemErrors::fileError(f.error(), f.errorString()));
            return false;
        }
        if (bytes.size() > MaxFileSize) {
            if (error)
                *error = tooLarge;
            return false;
        }
        *this = fromBytes(bytes);
    } catch (const std::bad_alloc &) {
        clear();
        if (error)
            *error = readFailure(path, QStringLiteral("недостаточно памяти"));
        return false;
    }
    m_fileName = path;
    return true;
}

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    // Offsets are 32-bit; files are refused long before that.
    if (bytes.isEmpty() || quint64(bytes.size()) >= quint64(0xFFFFFFFFu))
        return ini;
    ini.m_text = bytes;
    const QByteArray &text = ini.m_text;
    const qsizetype n = text.size();
    // Counted first, so every table is allocated once at its final size.
    size_t sectionCount = 0;
    size_t namedCount = 0;
    size_t keyCount = 0;
    bool inNamed = false;
    for (qsizetype pos = 0; pos < n;) {
        const LineSpan l = lineFrom(text, pos);
        pos = l.next;
        const Parsed p = parseLine(viewOf(text, l));
        if (p.kind == Parsed::Header) {
            ++sectionCount;
            namedCount += p.named ? 1 : 0;
            // Without "]" the lines up to the next section belong to no section,
            // so they are not mistaken for keys of the one before.
            inNamed = p.named;
        } else if (p.kind == Parsed::Key && inNamed) {
            ++keyCount;
        }
    }
    ini.m_sectionStart.reserve(sectionCount);
    ini.m_keys.reserve(keyCount);
    std::vector<NameRef> named;
    named.reserve(namedCount);

    inNamed = false;
    for (qsizetype pos = 0; pos < n;) {
        const LineSpan l = lineFrom(text, pos);
        pos = l.next;
        const Parsed p = parseLine(viewOf(text, l));
        if (p.kind == Parsed::Header) {
            const quint32 index = quint32(ini.m_sectionStart.size());
            // Unnamed headers get an index too, so they still end the section before them.
            ini.m_sectionStart.push_back(quint32(l.start));
            inNamed = p.named;
            if (p.named)
                named.push_back({hashOfName(p.name), index});
        } else if (p.kind == Parsed::Key && inNamed) {
            // For now a key records its own header's index; it is remapped to the first section of
            // its name below.
            ini.m_keys.push_back(
                {quint32(ini.m_sectionStart.size() - 1), hashOfName(p.name), quint32(l.start)});
        }
    }

    // Every section gets the index of the first one of its name.
    std::sort(named.begin(), named.end(), [](const NameRef &a, const NameRef &b) {
        // Sorting by section within a hash puts the earliest section of each name first in its
        // group.
        return a.hash != b.hash ? a.hash < b.hash : a.section < b.section;
    });
    std::vector<quint32> first(ini.m_sectionStart.size(), 0);
    for (size_t i = 0; i < named.size();) {
        size_t j = i;
        while (j < named.size() && named[j].hash == named[i].hash)
            ++j;
        // Names that share a hash: usually one, spelt the same way.
        struct Distinct
        {
            QByteArrayView bytes;
            QString folded;
            quint32 section;
        };
        QList<Distinct> distinct;
        // Within a hash group, an exact byte match reuses a known name, then a folded-text match
        // does, and otherwise a new NameRef is added. For example, "[Main]" as section 0 and
        // "[MAIN]" as section 3 share a hash; section 0 is added, and section 3 matches on folded
        // text, so first[3] is 0. Different names whose hashes collide each get their own entry,
        // and m_names stays sorted by hash.
        for (size_t k = i; k < j; ++k) {
            const QByteArrayView bytes = ini.nameBytes(named[k].section);
            auto same = std::find_if(distinct.cbegin(), distinct.cend(),
                                     [&](const Distinct &d) { return d.bytes == bytes; });
            if (same == distinct.cend()) {
                const QString folded = fold(decodeName(bytes));
                same = std::find_if(distinct.cbegin(), distinct.cend(),
                                    [&](const Distinct &d) { return d.folded == folded; });
                if (same == distinct.cend()) {
                    distinct.append({bytes, folded, named[k].section});
                    ini.m_names.push_back(named[k]);
                    same = distinct.cend() - 1;
                }
            }
            first[named[k].section] = same->section;
        }
        i = j;
    }
    std::vector<NameRef>().swap(named);
    // After this, the keys of every same-named section are filed under the first one.
    for (KeyRef &k : ini.m_keys)
        k.section = first[k.section];
    std::vector<quint32>().swap(first);
    // The order lets find binary-search on section and hash and then meet duplicates in file
    // order.
    std::sort(ini.m_keys.begin(), ini.m_keys.end(), [](const KeyRef &a, const KeyRef &b) {
        if (a.section != b.section)
            return a.section < b.section;
        return a.hash != b.hash ? a.hash < b.hash : a.line < b.line;
    });
    return ini;
}

QByteArrayView IniFile::nameBytes(qsizetype section) const
{
    // Names are not stored; the header line is parsed again each time.
    const LineSpan l = lineFrom(m_text, m_sectionStart[size_t(section)]);
    return parseLine(viewOf(m_text, l)).name;
}

QString IniFile::sectionName(qsizetype section) const
{
    return decodeName(nameBytes(section));
}

qsizetype IniFile::sectionEnd(qsizetype section) const
{
    // A section runs up to the next header of any kind, named or not, or to the end of the text.
    return size_t(section + 1) < m_sectionStart.size() ? m_sectionStart[size_t(section + 1)]
                                                       : m_text.size();
}

qsizetype IniFile::findSection(const QString &folded) const
{
    const quint32 h = hashOf(folded);
    auto it = std::lower_bound(m_names.cbegin(), m_names.cend(), h,
                               [](const NameRef &r, quint32 v) { return r.hash < v; });
    // Every entry with this hash is checked against the decoded name, because different names can
    // share a hash.
    for (; it != m_names.cend() && it->hash == h; ++it) {
        if (fold(sectionName(it->section)) == folded)
            return it->section;
    }
    return -1;
}

QByteArray IniFile::lineAt(qsizetype offset) const
{
    // A value set through setValue overrides the original line; the lookup is skipped while
    // nothing has changed.
    if (!m_changed.isEmpty()) {
        const auto it = m_changed.constFind(offset);
        if (it != m_changed.cend())
            return *it;
    }
    const LineSpan l = lineFrom(m_text, offset);
    return m_text.mid(l.start, l.end - l.start);
}

IniFile::Where IniFile::find(const QString &section, const QString &key) const
{
    Where w;
    const QString fs = fold(section);
    const QString fk = fold(key);
    // Original lines take precedence; added lines are consulted only when the file had no such
    // key.
    const qsizetype sec = findSection(fs);
    if (sec >= 0) {
        const quint32 h = hashOf(fk);
        const KeyRef probe{quint32(sec), h, 0};
        auto it = std::lower_bound(
            m_keys.cbegin(), m_keys.cend(), probe, [](const KeyRef &a, const KeyRef &b) {
                return a.section != b.section ? a.section < b.section : a.hash < b.hash;
            });
        // In file order, so the first of duplicate keys wins.
        for (; it != m_keys.cend() && it->section == quint32(sec) && it->hash == h; ++it) {
            const LineSpan l = lineFrom(m_text, it->line);
            if (fold(decodeName(parseLine(viewOf(m_text, l)).name)) == fk) {
                w.line = it->line;
                return w;
            }
        }
    }
    // Added keys are indexed by folded section and key names, whether they went to an existing
    // section or to a new one.
    w.added = m_addedIndex.value({fs, fk}, -1);
    return w;
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    // The extra room covers line endings widened to CR LF and keys added since loading.
    out.reserve(m_text.size() + m_text.size() / 8 + 64);
    const auto emitLines = [&](qsizetype from, qsizetype to) {
        for (qsizetype pos = from; pos < to;) {
            const LineSpan l = lineFrom(m_text, pos);
            pos = l.next;
            const auto changed =
                m_changed.isEmpty() ? m_changed.cend() : m_changed.constFind(l.start);
            if (changed != m_changed.cend())
                out += *changed;
            else
                out += viewOf(m_text, l);
            // Every line gets CR LF whatever it ended with, so "a\nb" is written as "a\r\nb\r\n".
            out += "\r\n";
        }
    };
    const qsizetype sections = qsizetype(m_sectionStart.size());
    // These are the lines before the first header, which belong to no section.
    emitLines(0, sections > 0 ? qsizetype(m_sectionStart[0]) : m_text.size());
    for (qsizetype s = 0; s < sections; ++s) {
        const LineSpan header = lineFrom(m_text, m_sectionStart[size_t(s)]);
        // Headers are always the original bytes; only key lines are ever changed.
        out += viewOf(m_text, header);
        out += "\r\n";
        const qsizetype end = sectionEnd(s);
        const auto added = m_appendedTo.constFind(s);
        if (added == m_appendedTo.cend()) {
            emitLines(header.next, end);
            continue;
        }
        // Added keys go after the section's last non-blank line, so the blank
        // line that separates it from the next section stays below.
        qsizetype at = header.next;
        // at becomes the end of the last non-blank line, capped at the section end because next
        // may point one past the text. For a section "k=1", "", "", the added keys go right after
        // "k=1".
        for (qsizetype pos = header.next; pos < end;) {
            const LineSpan l = lineFrom(m_text, pos);
            pos = l.next;
            if (!isBlank(viewOf(m_text, l)))
                at = qMin(l.next, end);
        }
        emitLines(header.next, at);
        for (qsizetype i : *added) {
            out += m_added[i].raw;
            out += "\r\n";
        }
        emitLines(at, end);
    }
    // New sections follow all the original text, in the order setValue created them.
    for (const NewSection &s : m_newSections) {
        if (s.blankBefore)
            out += "\r\n";
        out += s.header;
        out += "\r\n";
        for (qsizetype i : s.lines) {
            out += m_added[i].raw;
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
    QByteArray bytes;
    try {
        bytes = toBytes();
    } catch (const std::bad_alloc &) {
        if (error)
            *error = writeFailure(path, QStringLiteral("недостаточно памяти"));
        return false;
    }
    // QSaveFile writes to a temporary file and renames it over the target on commit.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) {
            // A problem with the folder is reported in preference to the system's message.
            const QString why = folderProblem(path);
            *error = writeFailure(
                path, why.isEmpty() ? SystemErrors::fileError(f.error(), f.errorString()) : why);
        }
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        const QString why = SystemErrors::fileError(f.error(), f.errorString());
        // The temporary file is discarded, so the target keeps its old contents.
        f.cancelWriting();
        if (error)
            *error = writeFailure(path, why);
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = writeFailure(path, SystemErrors::fileError(f.error(), f.errorString()));
        return false;
    }
    return true;
}

QString IniFile::value(const QString &section, const QString &key, const QString &def) const
{
    const Where w = find(section, key);
    // def is used only for a missing key; a present key with an empty value gives "".
    return w.found() ? valueOf(w) : def;
}

QString IniFile::valueOf(const Where &w) const
{
    if (w.line >= 0) {
        const QByteArray raw = lineAt(w.line);
        // The value is everything after the first '=', untrimmed. Changed lines keep their
        // original key part, so the cut stays right.
        return decodeName(QByteArrayView(raw).sliced(raw.indexOf('=') + 1));
    }
    const AddedLine &a = m_added[w.added];
    // keyPartLength includes the '='.
    return decodeName(QByteArrayView(a.raw).sliced(a.keyPartLength));
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return find(section, key).found();
}

bool IniFile::endsWithBlank() const
{
    if (!m_newSections.isEmpty())
        return false; // a new section ends with its header or a key line
    if (m_text.isEmpty())
        return true; // nothing to keep apart
    // This finds where the last line starts. For "a\r\n\r\n" that is offset 3, an empty line,
    // which counts as blank; for "a\r\n" it is offset 0.
    qsizetype last = 0;
    for (qsizetype pos = 0; pos < m_text.size();) {
        last = pos;
        pos = lineFrom(m_text, pos).next;
    }
    // A section without lines ends with its header, which keys added to it
    // follow; otherwise those keys stand before its trailing blank lines.
    if (!m_sectionStart.empty() && qsizetype(m_sectionStart.back()) == last)
        return false;
    return isBlank(lineAt(last));
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // Encoding and decoding again gives the text as it will read back, so characters that became
    // "?" compare equal on the next call.
    const QByteArray valueBytes = encodeText(oneLine(value));
    // Keep in memory exactly what the file will hold.
    const QString stored = decodeName(valueBytes);

    const Where w = find(section, key);
    if (w.line >= 0) {
        const QByteArray raw = lineAt(w.line);
        const qsizetype keyPart = raw.indexOf('=') + 1;
        // An equal value adds no entry, so the line stays byte for byte.
        if (decodeName(QByteArrayView(raw).sliced(keyPart)) != stored)
            m_changed.insert(w.line, raw.left(keyPart) + valueBytes);
        return;
    }
    if (w.added >= 0) {
        AddedLine &a = m_added[w.added];
        if (decodeName(QByteArrayView(a.raw).sliced(a.keyPartLength)) != stored)
            a.raw = a.raw.left(a.keyPartLength) + valueBytes;
        return;
    }

    const QString sectionName = oneLine(section).trimmed();
    const QString keyName = oneLine(key).trimmed();
    // A blank key is ignored and nothing is added.
    if (keyName.isEmpty())
        return;
    const QString folded = fold(sectionName);

    AddedLine line;
    const QByteArray keyBytes = encodeText(keyName);
    // The key is stored as it will read back from the file, for keys() to list.
    line.key = decodeName(keyBytes);
    line.raw = keyBytes + '=' + valueBytes;
    line.keyPartLength = keyBytes.size() + 1;
    const qsizetype index = m_added.size();

    const qsizetype sec = findSection(folded);
    if (sec >= 0) {
        // findSection returns the first section of the name, so the new key lands at the end of
        // that section.
        m_appendedTo[sec].append(index);
    } else {
        auto it = m_newSectionIndex.constFind(folded);
        if (it == m_newSectionIndex.cend()) {
            NewSection s;
            s.name = sectionName;
            s.header = '[' + encodeText(sectionName) + ']';
            // A blank line between sections, as people write them.
            s.blankBefore = !endsWithBlank();
            m_newSections.append(std::move(s));
            it = m_newSectionIndex.insert(folded, m_newSections.size() - 1);
        }
        m_newSections[*it].lines.append(index);
    }
    // Folded names make a later setValue in any letter case update this line instead of adding
    // another.
    m_addedIndex.insert({folded, fold(line.key)}, index);
    m_added.append(std::move(line));
}

int IniFile::intValue(const QString &section, const QString &key, int def) const
{
    const Where w = find(section, key);
    if (!w.found())
        return def;
    bool ok = false;
    // The value is trimmed and read as decimal; "12abc" gives def.
    const int v = valueOf(w).trimmed().toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::boolValue(const QString &section, const QString &key, bool def) const
{
    const Where w = find(section, key);
    if (!w.found())
        return def;
    bool ok = false;
    // Any non-zero number is true; " 0 " gives false, and "yes" gives def.
    const qlonglong v = valueOf(w).trimmed().toLongLong(&ok, 10);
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
    // m_names has one entry per distinct name, pointing at its first section. Sorting these
    // section indices restores file order.
    std::vector<quint32> firsts;
    firsts.reserve(m_names.size());
    for (const NameRef &r : m_names)
        firsts.push_back(r.section);
    std::sort(firsts.begin(), firsts.end());
    for (quint32 s : firsts)
        out.append(sectionName(s));
    for (const NewSection &s : m_newSections)
        out.append(s.name);
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    QSet<QString> seen;
    // Names are deduplicated by folded form, and the first spelling met is kept.
    const auto add = [&](const QString &key) {
        const QString k = fold(key);
        if (!seen.contains(k)) {
            seen.insert(k);
            out.append(key);
        }
    };
    const QString folded = fold(section);
    const qsizetype sec = findSection(folded);
    // A section that exists only as a new one lists just the keys added to it.
    if (sec < 0) {
        const auto it = m_newSectionIndex.constFind(folded);
        if (it != m_newSectionIndex.cend())
            for (qsizetype i : m_newSections[*it].lines)
                add(m_added[i].key);
        return out;
    }
    std::vector<quint32> lines;
    // The keys of all same-named sections are filed under the first one; sorting by offset gives
    // file order.
    auto it = std::lower_bound(m_keys.cbegin(), m_keys.cend(), quint32(sec),
                               [](const KeyRef &r, quint32 s) { return r.section < s; });
    for (; it != m_keys.cend() && it->section == quint32(sec); ++it)
        lines.push_back(it->line);
    std::sort(lines.begin(), lines.end());
    // Added keys stand at the end of the first section of the name.
    const qsizetype firstEnd = sectionEnd(sec);
    bool addedDone = false;
    const auto addAdded = [&] {
        addedDone = true;
        for (qsizetype i : m_appendedTo.value(sec))
            add(m_added[i].key);
    };
    // Added keys are listed where toBytes writes them: after the first section's lines and before
    // keys from later sections of the same name. With "[A] x", "[B]", "[A] y" and an added z, the
    // result is x, z, y.
    for (quint32 line : lines) {
        if (!addedDone && qsizetype(line) >= firstEnd)
            addAdded();
        add(decodeName(parseLine(viewOf(m_text, lineFrom(m_text, line))).name));
    }
    if (!addedDone)
        addAdded();
    return out;
}
