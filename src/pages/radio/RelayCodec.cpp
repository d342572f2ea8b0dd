/*
 * Converts between the relay data the panel exchanges as hex text and the legend indexes the relay
 * pages work with. kLegends maps a legend index to its byte. The reaction table holds 30 records
 * keyed by event code, and each record holds 30 bytes addressed by relay and output. reactionsOf
 * and mergeReactions move one relay's slice of that table to and from a page's 180 buttons. Relay
 * answers, state writes and partition lists are parsed and built with the same hex helpers.
 */
#include "RelayCodec.h"

namespace RelayCodec {

namespace {

struct Legend
{
    quint8 byte;
    const char *caption;
};

// The table is in legend order, not byte order. Index 5 is byte 0F, so legendOf(0x0F) gives 5 and
// legendByte(5) gives 0x0F. The last entry, index 12 (NoReaction), is FF, the same value as
// EmptyByte.
constexpr Legend kLegends[Legends] = {
    {0x00, "Выключить"},
    {0x01, "Включить"},
    {0x02, "Переключать с частотой 1 Гц"},
    {0x03, "Переключать с частотой 2 Гц"},
    {0x05, "Переключать с частотой 0,5 Гц"},
    {0x0F, "Короткий импульс"},
    {0x0E, "Включить на 1 сек."},
    {0x0D, "Включить на 5 сек."},
    {0x0C, "Включить на 10 сек."},
    {0x10, "Включить на 1 мин."},
    {0x11, "Включить на 5 мин."},
    {0x12, "Включить на 10 мин."},
    {0xFF, "Нет реакции"},
};

// Codes of the five events for partitions 1..6.
constexpr quint16 kCodes[Events][Partitions] = {
    {0x02E6, 0x02E9, 0x02EC, 0x02EF, 0x02F2, 0x02F5}, // arming
    {0x02E4, 0x02E7, 0x02EA, 0x02ED, 0x02F0, 0x02F3}, // disarming
    {0x02F8, 0x02F9, 0x02FA, 0x02FB, 0x02FC, 0x02FD}, // alarm
    {0x0316, 0x0317, 0x0318, 0x0319, 0x031A, 0x031B}, // entry delay
    {0x030C, 0x030D, 0x030E, 0x030F, 0x0310, 0x0311}, // exit delay
};

const char *const kEventCaptions[Events] = {
    "Постановка раздела под охрану:", "Снятие раздела с охраны:",   "Тревога раздела:",
    "Задержка на вход раздела:",      "Задержка на выход раздела:",
};

QString hex2(int value)
{
    // Only the low byte is kept and padded to two upper-case digits: 0x1A3 gives "A3", and 7 gives
    // "07".
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

std::optional<int> hexValue(const QString &text)
{
    // toInt takes signs and spaces; a field is digits only.
    if (text.isEmpty())
        return std::nullopt;
    int v = 0;
    for (QChar c : text) {
        // Each character is upper-cased before the lookup, so lower-case digits are accepted: "1f"
        // gives 1×16+15 = 31.
        const int d = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (d < 0)
            return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

} // namespace

quint8 legendByte(int legend)
{
    return legend >= 0 && legend < Legends ? kLegends[legend].byte : EmptyByte;
}

int legendOf(int byte)
{
    // Returns the first legend with that byte. A byte with no entry falls back to legend 0.
    for (int i = 0; i < Legends; ++i)
        if (kLegends[i].byte == byte)
            return i;
    return 0;
}

QString legendCaption(int legend)
{
    return legend >= 0 && legend < Legends ? QString::fromUtf8(kLegends[legend].caption)
                                           : QString();
}

bool validReaction(int legend)
{
    return legend >= 0 && legend < Legends;
}

bool validState(int legend)
{
    return legend >= 0 && legend < StateLegends;
}

bool panelState(int legend)
{
    // Accepts legends 0..8. That is the five picker states plus the four short timed switch-ons;
    // the minute pulses 9..11 and NoReaction 12 are refused.
    return validState(legend) || (legend >= 5 && legend <= 8);
}

int recordIndex(int event, int partition)
{
    // Example: event 2, partition 3 gives 6×1+2 = 8, and eventCode(8) reads kCodes[1][2] = 0x02EA.
    return Partitions * (event - 1) + (partition - 1);
}

quint16 eventCode(int record)
{
    // record / Partitions is event − 1, and record % Partitions is partition − 1. There is no
    // range check, so the record must be 0..29.
    return kCodes[record / Partitions][record % Partitions];
}

std::optional<int> recordOfCode(quint16 code)
{
    for (int r = 0; r < Records; ++r)
        if (eventCode(r) == code)
            return r;
    return std::nullopt;
}

QString codeText(quint16 code)
{
    return QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

int byteIndex(int relay, int output)
{
    // Example: relay 2, output 3 gives byte 6×1+2 = 8 of a record.
    return Outputs * (relay - 1) + (output - 1);
}

QString eventCaption(int event)
{
    return QString::fromUtf8(kEventCaptions[event - 1]);
}

void ReactionTable::reset()
{
    for (int r = 0; r < Records; ++r) {
        codes[r] = eventCode(r);
        bytes[r].fill(EmptyByte);
    }
}

std::optional<EventRecord> decodeEventRecord(const QString &payload)
{
    // left(4) of a shorter payload may still parse, for example "2E6". The size check on the next
    // line is what refuses it.
    const auto code = hexValue(payload.left(4));
    if (payload.size() < 4 || !code)
        return std::nullopt;
    EventRecord record;
    record.code = quint16(*code);
    for (int b = 0; b < RecordBytes; ++b) {
        // Byte b comes from the pair at 4+2b. A pair past the end, a non-hex pair, or a lone
        // trailing digit gives FF. So a bare "02E6" yields a record of 30 FF bytes.
        const auto v = hexValue(payload.mid(4 + 2 * b, 2));
        record.bytes[b] = v && payload.mid(4 + 2 * b, 2).size() == 2 ? quint8(*v) : EmptyByte;
    }
    return record;
}

bool applyEventRecord(ReactionTable &table, const QString &payload)
{
    const auto record = decodeEventRecord(payload);
    if (!record)
        return false;
    const auto r = recordOfCode(record->code);
    if (!r)
        return false;
    // The whole record is replaced, including the bytes of all five relays.
    table.bytes[*r] = record->bytes;
    return true;
}

QString eventReadCommand(quint16 code)
{
    return QStringLiteral("+dr") + codeText(code);
}

QString eventWriteCommand(quint16 code, const RecordBytesArray &bytes)
{
    // Example: code 0x02E6 gives "+dr02E6=" followed by 60 hex digits, two for each of the 30
    // bytes.
    QString out = eventReadCommand(code) + QLatin1Char('=');
    for (quint8 b : bytes)
        out += hex2(b);
    return out;
}

int reactionIndex(int output, int partition, int event)
{
    // The five events of one partition sit side by side. (1,1,1) is 0, (1,2,1) is 5, and (2,1,1)
    // is 30.
    return ((output - 1) * Partitions + (partition - 1)) * Events + (event - 1);
}

PageReactions reactionsOf(const ReactionTable &table, int relay)
{
    PageReactions out{};
    // For each button, this reads this relay's byte for output o from the record of event e and
    // partition p.
    for (int o = 1; o <= Outputs; ++o)
        for (int p = 1; p <= Partitions; ++p)
            for (int e = 1; e <= Events; ++e)
                out[reactionIndex(o, p, e)] =
                    legendOf(table.bytes[recordIndex(e, p)][byteIndex(relay, o)]);
    return out;
}

void mergeReactions(ReactionTable &table, int relay, const PageReactions &legends)
{
    // Only this relay's six bytes in each record change; the other relays' bytes are kept. A
    // legend outside 0..12 is stored as FF.
    for (int o = 1; o <= Outputs; ++o)
        for (int p = 1; p <= Partitions; ++p)
            for (int e = 1; e <= Events; ++e)
                table.bytes[recordIndex(e, p)][byteIndex(relay, o)] =
                    legendByte(legends[reactionIndex(o, p, e)]);
}

int stateIndex(int output, int block)
{
    // The numbering continues after the 180 reaction buttons: output 1 block 1 is 180, and output
    // 2 block 1 is 183.
    return ReactionButtons + (output - 1) * StateBlocks + (block - 1);
}

States defaultStates()
{
    States s{};
    for (auto &block : s)
        block.fill(0);
    return s;
}

std::optional<RelayAnswer> decodeRelayAnswer(const QString &payload)
{
    // The first character must be '0'..'4', because Relays is 5. digitValue then gives the 0-based
    // relay number.
    if (payload.size() < 2 || payload.at(0) < QLatin1Char('0') ||
        payload.at(0) >= QLatin1Char('0' + Relays))
        return std::nullopt;
    RelayAnswer a;
    a.number = payload.at(0).digitValue();
    // Only '1' means present. Any other second character returns the answer with default (all
    // zero) states and ignores the rest.
    a.present = payload.at(1) == QLatin1Char('1');
    if (!a.present)
        return a;
    const QString record = payload.mid(2);
    // A present relay needs 3 blocks × 6 outputs × 2 = 36 characters after the two header
    // characters.
    if (record.size() < StateBlocks * Outputs * 2)
        return std::nullopt;
    for (int j = 1; j <= StateBlocks; ++j)
        for (int o = 1; o <= Outputs; ++o) {
            // Only the second digit of each pair counts; a digit that is no
            // state the panel knows shows as "switch off".
            const auto v = hexValue(record.mid(12 * (j - 1) + 2 * o - 1, 1));
            const int legend = v ? legendOf(*v) : 0;
            a.states[j - 1][o - 1] = panelState(legend) ? legend : 0;
        }
    return a;
}

QString relayReadCommand(int number)
{
    return QStringLiteral("+df") + QString::number(number);
}

QString stateWriteCommand(int number, const States &states)
{
    QString out = relayReadCommand(number) + QLatin1Char('=');
    for (const auto &block : states)
        for (int legend : block)
            out += hex2(legendByte(panelState(legend) ? legend : 0));
    return out;
}

std::optional<std::array<int, Relays>> decodePartitions(const QString &payload)
{
    if (payload.size() < 2 * Relays)
        return std::nullopt;
    std::array<int, Relays> out{};
    for (int k = 0; k < Relays; ++k) {
        const auto v = hexValue(payload.mid(2 * k, 2));
        // Only the low nibble counts, so "13" gives partition index 3. A low nibble of 6 or more
        // refuses the whole list.
        if (!v || (*v & 0x0F) >= Partitions)
            return std::nullopt;
        out[k] = *v & 0x0F;
    }
    return out;
}

QString partitionWriteCommand(int number, int partitionIndex)
{
    // Example: relay 2 with partition index 4 gives "+dz2=04".
    return QStringLiteral("+dz") + QString::number(number) + QLatin1Char('=') +
           hex2(partitionIndex);
}

QString reactionName(int output, int partition, int event)
{
    return QStringLiteral("R%1R%2S%3").arg(output).arg(partition).arg(event);
}

QString stateName(int output, int block)
{
    return QStringLiteral("R%1S%2").arg(output).arg(block);
}

} // namespace RelayCodec
