/*
 * Checks an installed image: a "VER" line with a version number, then 16-byte Intel HEX data
 * records at consecutive addresses. Every line is checked before any is kept, so the image ends up
 * with all its records or none. recordData reads one record's data digits, and readImageVersion
 * reads the numbers in the VER line.
 */
#include "FirmwareImage.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {
// Two 64 KB segments of 16-byte records.
constexpr int kMaxRecords = 2 * 0x10000 / 16;
// ':' plus byte count, address, record type, 32 data digits and checksum: 43 characters.
constexpr int kRecordLength = 1 + 2 + 4 + 2 + 32 + 2;

bool allHex(QStringView text)
{
    for (QChar c : text)
        if (!isxdigit(c.toLatin1()))
            return false;
    return true;
}

QString lineError(int line, const QString &what)
{
    return QStringLiteral("строка %1: %2").arg(line).arg(what);
}
} // namespace

QString FirmwareImage::recordData(int k) const
{
    const QString &l = lines.at(k);
    return l.mid(9, l.size() - 11);
}

bool readImageContainer(const QByteArray &bytes, FirmwareImage &image, QString *error)
{
    // Emptied first, so a failed read leaves no records behind.
    image.lines.clear();
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    QStringDecoder decode("windows-1251");
    const QString text = decode(bytes);
    if (decode.hasError())
        return fail(QStringLiteral("не текст Windows-1251"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Files with CRLF line ends leave a '\r' on each line.
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // A final line break leaves empty lines at the end.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("VER ")))
        return fail(lineError(1, QStringLiteral("нет строки \"VER\"")));
    if (!readImageVersion(lines.first()).found)
        return fail(lineError(1, QStringLiteral("нет номера версии")));
    if (lines.size() < 2)
        return fail(QStringLiteral("нет записей данных"));
    if (lines.size() - 1 > kMaxRecords)
        return fail(QStringLiteral("больше %1 записей").arg(kMaxRecords));
    for (int k = 1; k < lines.size(); ++k) {
        const QString &l = lines.at(k);
        if (l.size() != kRecordLength || l.at(0) != QLatin1Char(':') ||
            !allHex(QStringView(l).mid(1)))
            return fail(lineError(k + 1, QStringLiteral("не запись данных")));
        if (QStringView(l).mid(1, 2) != u"10" || QStringView(l).mid(7, 2) != u"00")
            return fail(lineError(k + 1, QStringLiteral("не запись 16 байт данных")));
        const int address = QStringView(l).mid(3, 4).toInt(nullptr, 16);
        // The address wraps at 64 KB: record 4097 expects (4096 * 16) & 0xFFFF = 0, the start of
        // the second segment.
        if (address != ((k - 1) * 16 & 0xFFFF))
            return fail(lineError(k + 1, QStringLiteral("адрес не по порядку")));
    }
    // Stored only after every record has passed.
    image.lines = lines;
    return true;
}

ImageVersion readImageVersion(const QString &verLine)
{
    // Takes the first run of digits.digits.digits plus any letters after it: "VER 2.10.7b" gives
    // 2, 10, 7 and "b".
    static const QRegularExpression re(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+)([a-zA-Z]*)"));
    ImageVersion v;
    const auto m = re.match(verLine);
    if (!m.hasMatch())
        return v;
    const auto number = [&m](int group) {
        bool ok = false;
        // A number too large for int makes toInt fail, and it is stored as -1.
        const int n = m.captured(group).toInt(&ok);
        return ok ? n : -1;
    };
    v.found = true;
    v.major = number(1);
    v.line = number(2);
    v.build = number(3);
    v.suffix = m.captured(4);
    return v;
}
