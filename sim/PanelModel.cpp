/*
 * Validates values written to the panel's settings and answers command lines for the panel model.
 * `answer` applies the fault-injection settings "write.ignore", "read.refuse" and "write.alter",
 * then hands the command to `answerCommand`. That tries the registered handlers, longest prefix
 * first, then the session commands, then the settings store, and otherwise answers "ERR".
 * `authorize` counts wrong keys toward a timed lockout, and `nextLoopLevel` makes the loop level
 * wander repeatably. Writes to registered settings must pass their `Validation`; names present in
 * the store but never registered accept any value.
 */
#include "PanelModel.h"

#include <algorithm>

namespace sim {

Validation Validation::hex(int width, qint64 lo, qint64 hi)
{
    Validation v;
    v.width = width;
    v.digits = Digits::Hex;
    v.min = lo;
    v.max = hi;
    return v;
}

Validation Validation::decimal(int width, qint64 lo, qint64 hi)
{
    Validation v;
    v.width = width;
    v.digits = Digits::Decimal;
    v.min = lo;
    v.max = hi;
    return v;
}

// Digits stays Any, so only the length is checked: with maxLen 0 even an empty value passes.
Validation Validation::text(int maxLen)
{
    Validation v;
    v.maxWidth = maxLen;
    return v;
}

// Every write is refused, though reads still return the stored value.
Validation Validation::readOnlyValue()
{
    Validation v;
    v.readOnly = true;
    return v;
}

bool Validation::accepts(const QString &value) const
{
    if (readOnly)
        return false;
    // Width and maxWidth are checked before the digits, so a wrong length fails even when every
    // character is valid.
    if (width > 0 && value.size() != width)
        return false;
    if (maxWidth > 0 && value.size() > maxWidth)
        return false;
    if (digits == Digits::Any)
        return true;
    // For the digit kinds an empty string is never a number, even at width 0.
    if (value.isEmpty())
        return false;
    for (QChar c : value) {
        const bool dec = c >= u'0' && c <= u'9';
        const bool hexLetter = c >= u'A' && c <= u'F'; // the client writes upper case
        if (!(dec || (digits == Digits::Hex && hexLetter)))
            return false;
    }
    // Range checks are skipped only for the defaults of `hex`/`decimal` with lo 0 or less; a
    // 32-digit hex bit map would not fit in qint64 and would fail toLongLong.
    if (min <= 0 && max == std::numeric_limits<qint64>::max())
        return true; // long digit strings (bit maps, records) need no number check
    // Leading zeros are skipped but the last digit is kept: "0000" parses as "0", and `decimal(4,
    // 1, 9999)` takes "0012" as 12.
    qsizetype lead = 0;
    while (lead + 1 < value.size() && value.at(lead) == u'0')
        ++lead;
    bool ok = false;
    const qint64 n = value.mid(lead).toLongLong(&ok, digits == Digits::Hex ? 16 : 10);
    return ok && n >= min && n <= max;
}

PanelModel::PanelModel()
{
    installExtensions(*this);
}

void PanelModel::registerSetting(const QString &name, const QString &defaultValue,
                                 const Validation &validation)
{
    m_known.insert(name, Known{defaultValue, validation});
    m_settings.insert(name, defaultValue);
}

// A prefix given again replaces its old handler in place.
void PanelModel::registerHandler(const QString &prefix, Handler handler)
{
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                    [&](const auto &h) { return h.first == prefix; }),
                     m_handlers.end());
    // Longest prefix first, so "+vp" is tried before "+v".
    auto at = std::find_if(m_handlers.begin(), m_handlers.end(),
                           [&](const auto &h) { return h.first.size() < prefix.size(); });
    // The new entry goes before the first shorter prefix, so the list stays longest first. Among
    // prefixes of equal length, later registrations come after earlier ones. Example: ["+vp",
    // "+v"] plus "+ab" gives ["+vp", "+ab", "+v"].
    m_handlers.insert(at, {prefix, std::move(handler)});
}

// Every registered setting falls back to its default. Then the given values override, and
// unregistered names among them are kept and served.
void PanelModel::replaceSettings(const QMap<QString, QString> &values)
{
    m_settings.clear();
    for (auto it = m_known.cbegin(); it != m_known.cend(); ++it)
        m_settings.insert(it.key(), it.value().defaultValue);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_settings.insert(it.key(), it.value());
}

void PanelModel::setBuild(int build)
{
    // The build is zero-padded to three digits: 53 gives "14.010.053", 7 gives "14.010.007".
    versionText = QStringLiteral("14.010.%1").arg(build, 3, 10, QLatin1Char('0'));
}

std::optional<PanelModel::Chip> PanelModel::chipFromText(const QString &text)
{
    // Leading and trailing spaces and case are ignored: " PIC18F67K22 " gives Pic67k22.
    const QString t = text.trimmed().toLower();
    if (t == u"6722" || t == u"pic18f6722")
        return Chip::Pic6722;
    if (t == u"67k22" || t == u"pic18f67k22")
        return Chip::Pic67k22;
    return std::nullopt;
}

QString PanelModel::vpPayload() const
{
    // Character 5 is the chip, character 6 the board variant.
    return QStringLiteral("0000") + (chip == Chip::Pic67k22 ? u'1' : u'0') +
           (board == 2 ? u'1' : u'0') + QStringLiteral("00");
}

Answer PanelModel::answer(const QString &command)
{
    // A write the panel says "OK" to and drops, or keeps with another value
    // (state "write.ignore", "write.alter" and "write.alterTo": the command
    // up to its "=", and the value kept instead).
    const QString ignored = setting(QStringLiteral("write.ignore"));
    // The checks run in this order and each is off while its setting is empty. An ignored write is
    // answered "OK" before any handler sees it, so nothing changes.
    if (!ignored.isEmpty() && command.startsWith(ignored))
        return Answer::ok();
    // A read the panel refuses every time (state "read.refuse": the whole
    // command), as a record its memory cannot give.
    const QString refused = setting(QStringLiteral("read.refuse"));
    if (!refused.isEmpty() && command == refused)
        return Answer::err();
    const QString altered = setting(QStringLiteral("write.alter"));
    // The part of the command after the prefix is replaced: with "write.alter" = "+abc=" and
    // "write.alterTo" = "5", "+abc=7" is handled as "+abc=5".
    if (!altered.isEmpty() && command.startsWith(altered))
        return answerCommand(altered + setting(QStringLiteral("write.alterTo")));
    return answerCommand(command);
}

Answer PanelModel::answerCommand(const QString &command)
{
    for (const auto &[prefix, handler] : m_handlers) {
        if (command.startsWith(prefix)) {
            // A handler that returns no answer lets the next matching prefix, then the built-in
            // commands, try the same command.
            if (auto a = handler(*this, command))
                return *a;
        }
    }
    if (auto a = answerSession(command))
        return *a;
    if (auto a = answerSetting(command))
        return *a;
    return Answer::err();
}

std::optional<Answer> PanelModel::answerSession(const QString &command)
{
    if (command == u"+v")
        return Answer::payload(versionText);
    if (command.startsWith(u"+id="))
        return authorize(command.mid(4));
    if (command == u"+l")
        return Answer::payload(QString::number(mode));
    // Only one digit is taken: "+l=3" sets mode 3, while "+l=12" and "+l=" answer "ERR" and leave
    // the mode as it was.
    if (command.startsWith(u"+l=")) {
        const QString v = command.mid(3);
        if (v.size() != 1 || !v.at(0).isDigit())
            return Answer::err();
        mode = v.toInt();
        return Answer::ok();
    }
    if (command == u"+vp")
        return Answer::payload(vpPayload());
    if (command == u"+dk")
        return Answer::payload(QString::number(dk));
    if (command == u"+IMEI")
        return Answer::payload(imei);
    if (command == u"+vd")
        return Answer::payload(vdText);
    if (command == u"+c1")
        return Answer::payload(nextLoopLevel());
    if (command == u"+qt" || command == u"+sp" || command == u"+t")
        return Answer::ok();
    // Logs the session out and forgets the count of wrong keys.
    if (command == u"+rb") {
        authorized = false;
        wrongKeys = 0;
        return Answer::ok();
    }
    if (command == u"[")
        return Answer::none();
    return std::nullopt;
}

Answer PanelModel::authorize(const QString &key)
{
    // In Silent mode nothing is answered and no state changes, so the key is neither checked nor
    // counted.
    if (authMode == AuthMode::Silent)
        return Answer::none();
    // No echo: the key would otherwise come back in the reply the client logs.
    if (locked())
        return Answer::raw(QStringLiteral("IGN\r\n"), false);
    // Reached only when no lockout is running, so an expired lockout is cleared here.
    m_lockedOut = false;
    if (key == masterKey) {
        authorized = true;
        wrongKeys = 0;
        return Answer::raw(QStringLiteral("OK\r\n"), false);
    }
    authorized = false;
    // The third wrong key in a row answers "IGN" and starts a lockout of lockoutMs. Until it ends,
    // every key, even the right one, gets "IGN" and is not counted.
    if (++wrongKeys >= 3) {
        wrongKeys = 0;
        m_lockedOut = true;
        lockout = QDeadlineTimer(lockoutMs);
        return Answer::raw(QStringLiteral("IGN\r\n"), false);
    }
    return Answer::raw(QStringLiteral("ERR\r\n"), false);
}

QString PanelModel::nextLoopLevel()
{
    if (loopDrift > 0) {
        // xorshift: a repeatable wander, so a test run is reproducible.
        m_driftState ^= m_driftState << 13;
        m_driftState ^= m_driftState >> 17;
        m_driftState ^= m_driftState << 5;
        // The step lies between -loopDrift and +loopDrift: with loopDrift 3 the value modulo 7
        // ranges over 0..6, giving -3..3.
        const int step = int(m_driftState % quint32(2 * loopDrift + 1)) - loopDrift;
        loopLevel = std::clamp(loopLevel + step, 0, 0x3FF);
    }
    // Four upper-case hex digits: level 0x200 reads "0200".
    return QStringLiteral("%1").arg(loopLevel, 4, 16, QLatin1Char('0')).toUpper();
}

std::optional<Answer> PanelModel::answerSetting(const QString &command)
{
    if (!command.startsWith(u'+') || command.size() < 2)
        return std::nullopt;
    const qsizetype eq = command.indexOf(u'=');
    // The name lies between the '+' and any '=': "+abc=12" gives name "abc" and value "12", and
    // "+abc" is a read.
    const QString name = command.mid(1, eq < 0 ? -1 : eq - 1);
    const auto known = m_known.constFind(name);
    // A name neither registered nor stored is left unanswered here, so answerCommand falls back to
    // "ERR".
    if (known == m_known.cend() && !m_settings.contains(name))
        return std::nullopt;
    if (eq < 0)
        return Answer::payload(m_settings.value(name));
    const QString value = command.mid(eq + 1);
    // Only registered settings are validated; names merely present in the store take any value.
    if (known != m_known.cend() && !known->validation.accepts(value))
        return Answer::err();
    m_settings[name] = value;
    return Answer::ok();
}

} // namespace sim
