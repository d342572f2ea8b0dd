/*
 * Converts the loops page's panel payloads to values and back. Each decoder checks the length and
 * every field, and returns nothing at the first bad one. Each command builder clamps every value
 * into the number of digits it writes, so each command has a fixed length.
 */
#include "LoopsCodec.h"

#include "DigitField.h"

#include <cctype>

namespace LoopsCodec {

namespace {

std::optional<int> hexField(const QString &text)
{
    // Only ASCII hex digits pass: "3E8" gives 1000, while an empty or non-hex text gives nothing.
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text)
        if (!isxdigit(c.toLatin1()) || c.unicode() > 0x7F)
            return std::nullopt;
    return text.toInt(nullptr, 16);
}

std::optional<int> digitIn(QChar c, int hi)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        return std::nullopt;
    const int d = c.unicode() - '0';
    return d <= hi ? std::optional(d) : std::nullopt;
}

QString hex(int value, int width)
{
    // Upper case and zero-padded: hex(10, 2) is "0A". rightJustified does not cut a longer result,
    // which is why every caller clamps the value first.
    return QString::number(value, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

} // namespace

std::optional<Levels> decodeThresholds(const QString &payload)
{
    // Exactly 15 characters are required, three per level.
    if (payload.size() != LevelCount * 3)
        return std::nullopt;
    Levels levels{};
    for (int k = 0; k < LevelCount; ++k) {
        const auto v = hexField(payload.mid(k * 3, 3));
        if (!v)
            return std::nullopt;
        levels[k] = *v;
    }
    return levels;
}

QString thresholdsCommand(const Levels &levels)
{
    QString out = QStringLiteral("+wt=");
    for (int level : levels)
        out += hex(qBound(0, level, 0xFFF), 3);
    return out;
}

FireLevels fireLevels(const Levels &l)
{
    // Level 3 is dropped here; fromFireLevels puts a copy of level 2 in its place.
    return {l[0], l[1], l[2], l[4]};
}

Levels fromFireLevels(const FireLevels &f)
{
    return {f[0], f[1], f[2], f[2], f[3]};
}

std::optional<std::array<QString, 3>> decodeNominals(const QString &payload)
{
    if (payload.size() != 6)
        return std::nullopt;
    std::array<QString, 3> out;
    for (int k = 0; k < 3; ++k) {
        const auto v = hexField(payload.mid(k * 2, 2));
        // Each pair is read on its own: non-hex gives "0", FF gives an empty field, and anything
        // else gives its decimal value. So "0AFFZZ" gives "10", "" and "0".
        out[k] = !v ? QStringLiteral("0") : *v == 255 ? QString() : QString::number(*v);
    }
    return out;
}

QString nominalsCommand(const std::array<QString, 3> &edits)
{
    QString out = QStringLiteral("+M=");
    for (const QString &e : edits) {
        bool ok = false;
        const int v = e.trimmed().toInt(&ok);
        // {"10", "", "300"} gives "+M=0AFFFF": a blank edit and an out-of-range edit both send FF.
        out += ok && v >= 0 && v <= MaxNominal ? hex(v, 2) : QStringLiteral("FF");
    }
    return out;
}

QString limitNominal(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    // Only a number above 254 is changed. Any other text, negatives included, is returned as it
    // is.
    return ok && v > MaxNominal ? QString::number(MaxNominal) : text;
}

std::optional<LoopParams> decodeLoopParams(const QString &payload)
{
    if (payload.size() != 13)
        return std::nullopt;
    LoopParams p;
    // A non-digit type leaves type empty without failing the decode.
    if (payload.at(0).isDigit() && payload.at(0).unicode() < 0x80)
        p.type = payload.at(0).unicode() - '0';
    for (int n = 0; n < 2; ++n) {
        const QString f = payload.mid(1 + n * 6, 6);
        const auto state = digitIn(f.at(0), 2);
        const auto normal = digitIn(f.at(1), 1);
        const auto partition = digitIn(f.at(2), 5);
        const auto zone = hexField(f.mid(3, 1));
        const auto delay = hexField(f.mid(4, 2));
        // The rules are state 0..2, normal 0..1, partition 0..5, zone 0..2 and a hex delay. Any
        // other value rejects the whole payload.
        if (!state || !normal || !partition || !zone || *zone > 2 || !delay)
            return std::nullopt;
        p.loops[n] = {*state, *normal, *partition, *zone, *delay};
    }
    return p;
}

QString loopParamsCommand(bool switchType, const std::array<Loop, 2> &loops)
{
    // The command is one type digit and then five characters per loop, eleven in all; the
    // read-only state is not sent.
    QString out = QStringLiteral("+wz=") + (switchType ? QLatin1Char('1') : QLatin1Char('0'));
    for (const Loop &l : loops)
        out += QString::number(qBound(0, l.normal, 1)) +
               QString::number(qBound(0, l.partition, 5)) + hex(qBound(0, l.zone, 15), 1) +
               hex(qBound(0, l.delay, MaxDelay), 2);
    return out;
}

QString stateText(int state, int normal)
{
    if (state == 2)
        return QStringLiteral("Аварийное");
    return state == normal ? QStringLiteral("Нормальное") : QStringLiteral("Нарушенное");
}

QString limitDelay(const QString &text)
{
    return DigitField::limited(text, 0, MaxDelay, 3);
}

bool decodeLoopEvents(const QString &payload)
{
    bool ok = false;
    const int v = payload.trimmed().toInt(&ok);
    // A decimal 2 in any spelling, such as "02", means on.
    return ok && v == 2;
}

QString loopEventsCommand(bool on)
{
    return on ? QStringLiteral("+dp=02") : QStringLiteral("+dp=00");
}

} // namespace LoopsCodec
