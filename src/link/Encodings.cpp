/*
 * Text helpers for panel replies and for display. They find a refusal or an "OK" line and cut the
 * payload before it, turn four hex digits into a bit string, spell durations, transliterate
 * Cyrillic, convert between loop-level units and kilo-ohm text, reverse text, and wait while
 * processing events. ExtractPayload and ExtractText share beforeOk and differ only in trimming:
 * the first strips spaces too, the second only control characters.
 */
#include "Encodings.h"

#include "ControlValue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QThread>

#include <climits>
#include <cmath>
#include <optional>

namespace {

// Blanks and control characters: everything up to and including the space.
QString trimLow(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code point up to 0x20 is stripped, which covers CR, LF, tab and the space.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    // Only upper-case hex digits are recognised, so HexToBits upper-cases before calling this.
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

struct Letter
{
    char16_t lower;
    const char *lowerLatin;
    char16_t upper;
    const char *upperLatin;
};

// The order matters only where two letters share a group; kept as the table reads.
constexpr Letter Letters[] = {
    {u'а', "a", u'А', "A"},   {u'б', "b", u'Б', "B"},   {u'в', "v", u'В', "V"},
    {u'г', "g", u'Г', "G"},   {u'д', "d", u'Д', "D"},   {u'е', "e", u'Е', "E"},
    {u'ё', "yo", u'Ё', "yo"}, {u'ж', "zh", u'Ж', "Zh"}, {u'з', "z", u'З', "Z"},
    {u'и', "i", u'И', "I"},   {u'й', "i", u'Й', "I"},   {u'к', "k", u'К', "K"},
    {u'л', "l", u'Л', "L"},   {u'м', "m", u'М', "M"},   {u'н', "n", u'Н', "N"},
    {u'о', "o", u'О', "O"},   {u'п', "p", u'П', "P"},   {u'р', "r", u'Р', "R"},
    {u'с', "s", u'С', "S"},   {u'т', "t", u'Т', "T"},   {u'у', "u", u'У', "U"},
    {u'ф', "f", u'Ф', "F"},   {u'х', "h", u'Х', "H"},   {u'ц', "ts", u'Ц', "Ts"},
    {u'ч', "ch", u'Ч', "Ch"}, {u'ш', "sh", u'Ш', "Sh"}, {u'щ', "sh", u'Щ', "Sh"},
    {u'ь', "'", u'Ь', "'"},   {u'ы', "y", u'Ы', "Y"},   {u'ъ', "'", u'Ъ', "'"},
    {u'э', "e", u'Э', "E"},   {u'ю', "ju", u'Ю', "Ju"}, {u'я', "ja", u'Я', "Ja"},
};

constexpr double OhmsPerUnit = 0.015576;

int roundToInt(double x)
{
    const double r = std::nearbyint(x); // halves to even in the default mode
    // Results outside the int range are clamped to INT_MAX or INT_MIN instead of overflowing the
    // cast.
    if (r >= double(INT_MAX))
        return INT_MAX;
    if (r <= double(INT_MIN))
        return INT_MIN;
    return int(r);
}

} // namespace

qsizetype WordLine(const QString &text, QLatin1StringView word, bool unterminated,
                   Qt::CaseSensitivity cs)
{
    const auto lineEnd = [&text](qsizetype i) {
        return text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n');
    };
    // Every occurrence is tried, so the match is the first one that stands alone on its line. For
    // example, "x\r\nOK\r\n" gives 3.
    for (qsizetype at = text.indexOf(word, 0, cs); at >= 0; at = text.indexOf(word, at + 1, cs)) {
        const qsizetype after = at + word.size();
        const bool startsLine = at == 0 || lineEnd(at - 1);
        // At the very end of the text the word counts only when unterminated is true.
        const bool endsLine = after < text.size() ? lineEnd(after) : unterminated;
        if (startsLine && endsLine)
            return at;
    }
    return -1;
}

bool RefusedLine(const QString &reply)
{
    const QLatin1StringView err("ERR");
    for (qsizetype at = reply.indexOf(err); at >= 0; at = reply.indexOf(err, at + 1)) {
        qsizetype after = at + err.size();
        while (after < reply.size() &&
               (reply[after] == QLatin1Char(' ') || reply[after] == QLatin1Char('\t')))
            ++after;
        // Only spaces and tabs may follow "ERR" before a line end or the end of the reply, so
        // "ERROR\r" does not count.
        if (after == reply.size() || reply[after] == QLatin1Char('\r') ||
            reply[after] == QLatin1Char('\n'))
            return true;
    }
    return false;
}

namespace {

// The reply before its "OK", or nothing when it has none; "ERR" for a refusal.
std::optional<QString> beforeOk(const QString &reply)
{
    // The refusal check comes first, so a reply holding both "ERR" and "OK" lines counts as
    // refused.
    if (RefusedLine(reply))
        return QStringLiteral("ERR");
    // The panel's own "OK" stands on a line of its own; a value may hold the
    // same letters ("book.ru", "captionOK").
    const qsizetype ok = WordLine(reply, QLatin1String("OK"), true);
    if (ok >= 0)
        return reply.left(ok);
    // Without a whole "OK" line, the first case-sensitive "OK" anywhere in the reply is used.
    qsizetype end = reply.indexOf(QLatin1String("OK"));
    if (end < 0) {
        // The reply collection accepts a lower-case end marker; it is the last one.
        end = reply.lastIndexOf(QLatin1String("OK"), -1, Qt::CaseInsensitive);
        if (end < 0)
            return std::nullopt;
    }
    return reply.left(end);
}

QString trimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // This differs from trimLow: the space (0x20) is kept here.
    while (begin < end && text.at(begin).unicode() < 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() < 0x20)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString ExtractPayload(const QString &reply)
{
    // A reply with no "OK" at all gives an empty payload through value_or.
    return trimLow(beforeOk(reply).value_or(QString()));
}

QString ExtractText(const QString &reply)
{
    return trimControls(beforeOk(reply).value_or(QString()));
}

bool HexToBits(QString &text)
{
    text = trimLow(text).toUpper();
    // Only the first four characters are converted and the rest are ignored. On failure the text
    // is left trimmed and upper-cased. For example, "00A5" gives "0000000010100101".
    if (text.size() < 4)
        return false;
    QString bits;
    bits.reserve(16);
    for (int i = 0; i < 4; ++i) {
        const int v = hexValue(text.at(i));
        if (v < 0)
            return false;
        for (int bit = 3; bit >= 0; --bit)
            bits.append((v >> bit) & 1 ? QLatin1Char('1') : QLatin1Char('0'));
    }
    text = bits;
    return true;
}

QString DurationText(qint64 seconds)
{
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds % 86400 / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 secs = seconds % 60;
    QString text;
    if (seconds >= 86400)
        text += QString::number(days) + QStringLiteral(" сут ");
    if (seconds >= 3600)
        text += QString::number(hours) + QStringLiteral(" ч ");
    if (seconds >= 60)
        text += QString::number(minutes) + QStringLiteral(" мин ");
    // A unit appears once the seconds reach it, and the smaller units follow even when they are
    // zero. For example, 3725 gives "1 ч 2 мин 5 сек ", and 86400 gives "1 сут 0 ч 0 мин 0 сек ".
    return text + QString::number(seconds >= 60 ? secs : seconds) + QStringLiteral(" сек ");
}

QString Transliterate(const QString &text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char *latin = nullptr;
        for (const Letter &l : Letters) {
            // A lower-case match is looked for first, then the upper-case column. Characters that
            // are not in the table pass through unchanged.
            if (c.unicode() == l.lower) {
                latin = l.lowerLatin;
                break;
            }
        }
        if (!latin) {
            for (const Letter &l : Letters) {
                if (c.unicode() == l.upper) {
                    latin = l.upperLatin;
                    break;
                }
            }
        }
        if (latin)
            out += QLatin1String(latin);
        else
            out += c;
    }
    return out;
}

QString LoopLevelToText(int level, bool offset)
{
    const qint64 l = qint64(level) + (offset ? 64 : 0);
    // The offset adds 64 first. Level 1000 or more reads "обрыв", and 64 or less reads "0".
    if (l >= 1000)
        return QStringLiteral("обрыв");
    if (l <= 64)
        return QStringLiteral("0");
    // The value is rounded to two decimals. For example, level 128 gives 128 × 0.015576 − 1 =
    // 0.9937, which becomes 0.99 with the locale's decimal point.
    const double kOhm = std::nearbyint((double(l) * OhmsPerUnit - 1.0) * 100.0) / 100.0;
    QString text = QString::number(kOhm, 'g', QLocale::FloatingPointShortest);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

int TextToLoopLevel(const QString &text, bool offset)
{
    // Empty text is treated as "0", which maps to 64, the level LoopLevelToText shows as "0".
    const QString t = text.isEmpty() ? QStringLiteral("0") : text;
    int level;
    if (t == QLatin1String("0")) {
        level = 64;
    } else if (t.contains(QStringLiteral("обрыв"))) {
        level = 1000;
    } else {
        bool ok = false;
        const double x = QLocale().toDouble(t.trimmed(), &ok);
        // This is the inverse of LoopLevelToText: "0,99" gives (1.99) / 0.015576 = 127.8, rounded
        // to 128. Text that cannot be parsed falls back to 64.
        level = ok && std::isfinite(x) ? roundToInt((x + 1.0) / OhmsPerUnit) : 64;
    }
    if (offset)
        level = level > INT_MIN + 64 ? level - 64 : INT_MIN;
    return level;
}

QString ReverseText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = text.size(); i > 0;) {
        --i;
        // Keep a surrogate pair in its order.
        if (i > 0 && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate()) {
            out += text.at(i - 1);
            out += text.at(i);
            --i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

void ApplyDefaults(QWidget *page)
{
    ControlValue::applyDefaults(page);
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

void ResponsiveWait(int ms)
{
    ResponsiveWaitWithProgress(ms, 0, nullptr);
}

void ResponsiveWaitWithProgress(int ms, int stepMs, QProgressBar *bar)
{
    // The QPointer guards the bar, which processEvents may delete while the wait runs.
    QPointer<QProgressBar> progress(bar);
    QElapsedTimer clock;
    clock.start();
    qint64 nextStep = stepMs;
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        // The bar rises once per stepMs. For example, ms 1000 with stepMs 250 steps at 250, 500
        // and 750 ms, so the value usually grows by three.
        if (progress && stepMs > 0 && clock.elapsed() >= nextStep) {
            progress->setValue(progress->value() + 1);
            nextStep += stepMs;
        }
        QThread::msleep(1);
    }
}
