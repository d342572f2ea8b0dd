/*
 * Converts between the channels page's rows, the panel's replies and its commands, with no state
 * besides constant tables. The type table gives each code a list caption and a short history name,
 * and its order is the list order, which listCodes filters when GPRS online drops the two offline
 * types. Directions are gathered reply by reply with addDirection and turned into row links by
 * applyDirections; directionCommands goes the other way for a write. compact and directionColours
 * work on the Rows the page reads from its controls.
 */
#include "ChannelsCodec.h"

namespace ChannelsCodec {

namespace {

struct TypeInfo
{
    int code;
    const char *caption;
    const char *shortName;
};

// In list order with GPRS online off.
const TypeInfo kTypes[] = {
    {NoType, "Не используется", "не исп."},
    {GsmDigital, "Contact ID через цифровой канал GSM", "GSM цифр."},
    {SmsSim, "SMS - SIM", "SMS"},
    {GprsIp1, "GPRS-офлайн IP1", "GPRS IP1"},
    {GprsIp2, "GPRS-офлайн IP2", "GPRS IP2"},
    {SmsInet, "SMS на интернет-сервер", "SMS на inet-сервер"},
};

// A linear search; a code missing from the table gives nullptr, and then caption and shortName
// return empty strings.
const TypeInfo *info(int code)
{
    for (const TypeInfo &t : kTypes)
        if (t.code == code)
            return &t;
    return nullptr;
}

QString hexDigit(int n)
{
    // One upper-case hex digit for 0..15, so channels 0..7 come out as plain digits.
    return QString::number(n, 16).toUpper();
}

int hexValue(QChar c)
{
    bool ok = false;
    // A character that is not a hex digit gives -1, which never equals a channel index in
    // applyDirections.
    const int v = QString(c).toInt(&ok, 16);
    return ok ? v : -1;
}

// Colours of the links 1..7, RGB.
const QColor kLinkColours[Links] = {{234, 208, 166}, {170, 166, 221}, {196, 226, 177},
                                    {242, 183, 183}, {245, 192, 236}, {220, 243, 148},
                                    {170, 172, 253}};
// The first direction's colour; a later row takes a link colour only where an And link starts it.
const QColor kFirstColour(255, 251, 240);

} // namespace

QString name(const char *prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n);
}

QList<int> listCodes(bool gprsOnline)
{
    QList<int> out;
    // With online on the list is NoType, GsmDigital, SmsSim, SmsInet; with it off, all six in
    // table order.
    for (const TypeInfo &t : kTypes)
        if (!gprsOnline || (t.code != GprsIp1 && t.code != GprsIp2))
            out << t.code;
    return out;
}

int indexOfCode(int code, bool gprsOnline)
{
    return int(listCodes(gprsOnline).indexOf(code));
}

int codeAt(int index, bool gprsOnline)
{
    const QList<int> codes = listCodes(gprsOnline);
    // Position 0 is NoType in both lists, so position 0 and a bad position give the same result.
    return index >= 0 && index < codes.size() ? codes[index] : NoType;
}

bool heldType(int code, bool gprsOnline)
{
    return gprsOnline && (code == GprsIp1 || code == GprsIp2);
}

QString caption(int code)
{
    const TypeInfo *t = info(code);
    return t ? QString::fromUtf8(t->caption) : QString();
}

QString shortName(int code)
{
    const TypeInfo *t = info(code);
    return t ? QString::fromUtf8(t->shortName) : QString();
}

std::optional<bool> gprsOnline(const QString &payload)
{
    bool ok = false;
    // The trimmed reply is read as hex: "0A" is on, "00" is off, and an empty or non-hex reply
    // fails.
    const qulonglong v = payload.trimmed().toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    return v != 0;
}

QString gprsOnlineCommand(bool on)
{
    return on ? QStringLiteral("+GA=1") : QStringLiteral("+GA=0");
}

QString numberReadCommand(int channel)
{
    return QStringLiteral("+h") + hexDigit(channel);
}

QString numberWriteCommand(int channel, const QString &number)
{
    return QStringLiteral("+H") + hexDigit(channel) + QLatin1Char('=') + number;
}

bool validNumber(const QString &number)
{
    if (number.size() > MaxNumberLength)
        return false;
    for (const QChar c : number)
        if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'W' || c == u'w'))
            return false;
    return true;
}

std::optional<QList<int>> decodeTypes(const QString &payload)
{
    QList<int> codes;
    const QStringList records = payload.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &r : records) {
        // Records beyond the eighth are ignored.
        if (codes.size() == Channels)
            break;
        if (r.size() < 2)
            return std::nullopt;
        // Only the type digit, the second character, is read; the leading channel digit is not
        // checked.
        const QChar t = r.at(1);
        if (t < u'0' || t > u'9')
            return std::nullopt;
        const int code = t.unicode() - u'0';
        // Digits past SmsInet become NoType instead of failing, e.g. record "37" gives NoType.
        codes << (code <= SmsInet ? code : int(NoType));
    }
    return codes;
}

QString typeCommand(int channel, int code)
{
    // E.g. channel 2 with SmsSim gives "+D2=23"; not in use gives "+D2=00".
    const QString record =
        code == NoType ? QStringLiteral("00") : hexDigit(channel) + QString::number(code);
    return QStringLiteral("+D") + hexDigit(channel) + QLatin1Char('=') + record;
}

bool addDirection(QStringList &directions, const QString &reply)
{
    if (reply.isEmpty())
        return false;
    int count = 0;
    for (const QString &d : directions)
        count += int(d.size());
    // Only the characters still missing to reach eight are kept: with 5 held and reply "5678",
    // "567" is taken and 5+3 is not below 8, so reading stops.
    const QString taken = reply.left(Channels - count);
    directions << taken;
    return count + taken.size() < Channels;
}

DirectionsRead applyDirections(const QStringList &directions)
{
    DirectionsRead out;
    int k = 1; // the next channel expected, counted from 1
    for (int d = 0; d < directions.size(); ++d) {
        // Each reply after the first opens a new direction, so the link into its first channel is
        // And; a link set to Or by the previous character is overwritten here.
        if (d > 0 && k >= 2)
            out.links[k - 2] = DirectionsRead::And;
        for (const QChar c : directions[d]) {
            // Channels must run 0, 1, 2... across all replies; at the first mismatch the read
            // stops with used counting the rows matched. E.g. ["02"]: '0' matches, '2' is not the
            // expected 1, so used=1 and inOrder is false.
            if (k > Channels || hexValue(c) != k - 1) {
                out.inOrder = false;
                out.used = k - 1;
                return out;
            }
            if (k < Channels)
                out.links[k - 1] = DirectionsRead::Or;
            ++k;
        }
    }
    out.used = k - 1;
    return out;
}

QStringList directionCommands(const std::array<bool, Channels> &inUse,
                              const std::array<bool, Links> &andLinks)
{
    QStringList out;
    const auto command = [](int d, const QString &list) {
        return QStringLiteral("+AND") + hexDigit(d) + QLatin1Char('=') + list;
    };
    // Direction numbers count from 0; e.g. rows 0..2 in use with an And link after row 1 give
    // "+AND0=01", "+AND1=2", then "+AND2=" through "+AND7=" empty.
    int d = 0;
    // With row 0 unused no direction gets members and all eight commands are empty.
    if (inUse[0]) {
        QString list = QStringLiteral("0");
        for (int j = 1; j < Channels; ++j) {
            if (!inUse[j])
                break;
            if (andLinks[j - 1]) {
                out << command(d++, list);
                list = hexDigit(j);
            } else {
                list += hexDigit(j);
            }
        }
        out << command(d++, list);
    }
    for (; d < Channels; ++d)
        out << command(d, QString());
    return out;
}

Rows compact(Rows rows)
{
    // Each unused row i pulls up the nearest used row j below it, which then becomes unused and is
    // filled by a later i. E.g. codes [0,-1,-1,3,...]: at i=1, j=3 and row 3's number, link and
    // code move to row 1.
    for (int i = 0; i < Channels - 1; ++i) {
        if (rows.codes[i] != NoType)
            continue;
        int j = i + 1;
        while (j < Channels && rows.codes[j] == NoType)
            ++j;
        if (j == Channels)
            continue;
        std::swap(rows.numbers[i], rows.numbers[j]);
        // The last row has no outgoing link; when it is the one moved, row i's link stays as it
        // was.
        if (j < Links) {
            rows.andLinks[i] = rows.andLinks[j];
            rows.andLinks[j] = false;
        }
        rows.codes[i] = rows.codes[j];
        rows.codes[j] = NoType;
    }
    return rows;
}

std::array<QColor, Channels> directionColours(const std::array<bool, Links> &andLinks)
{
    std::array<QColor, Channels> out;
    out[0] = kFirstColour;
    // An And link starts a new colour and an Or link repeats the row above, so one direction
    // shares a colour; the colour chosen depends on the link's position, not on the direction's
    // number.
    for (int n = 0; n < Links; ++n)
        out[n + 1] = andLinks[n] ? kLinkColours[n] : out[n];
    return out;
}

std::optional<bool> stayMode(const QString &payload)
{
    const QString p = payload.trimmed();
    if (p.isEmpty())
        return std::nullopt;
    // Only the first character counts: "0" means go on, anything else means stay.
    return p.at(0) != u'0';
}

QString modeCommand(bool stay)
{
    return stay ? QStringLiteral("+DO=1") : QStringLiteral("+DO=0");
}

} // namespace ChannelsCodec
