// The exchange of one command with the panel: echo, answer, end marker,
// attempts, the distorted-echo repeat, and what a reply says of the link.
#include "Modem.h"

#include "DevVelmar.h"
#include "Encodings.h"
#include "EventLines.h"
#include "LogMask.h"
#include "SettingNames.h"

#include <QStringList>

#include <utility>

namespace {
const QString kCR = QStringLiteral("\r");
// Tries a settings write gets beyond its attempts when only its echo came back wrong.
constexpr int kExtraDistortionTries = 3;

// A modem's result code stands on a line of its own; the same letters in a
// value the panel sends (an SMS text, an APN) are the value's.
bool resultCode(const QString &text, QLatin1StringView word)
{
    return WordLine(text, word, true, Qt::CaseSensitive) >= 0;
}

bool linkLost(const QString &text)
{
    return resultCode(text, QLatin1String("NO CARRIER")) ||
           resultCode(text, QLatin1String("DISCONNECT")) || resultCode(text, QLatin1String("BUSY"));
}

// A complete, non-empty line follows the line that holds the echo.
bool hasLineAfter(const QString &text, const QString &echo)
{
    const qsizetype at = text.indexOf(echo);
    if (at < 0)
        return false;
    qsizetype i = at + echo.size();
    auto lineEnd = [&text](qsizetype k) {
        return text[k] == QLatin1Char('\r') || text[k] == QLatin1Char('\n');
    };
    while (i < text.size() && !lineEnd(i))
        ++i;
    while (i < text.size() && lineEnd(i))
        ++i;
    const qsizetype start = i;
    while (i < text.size() && !lineEnd(i))
        ++i;
    return i > start && i < text.size();
}

bool isOkMarker(const QString &marker)
{
    return marker.compare(u"OK", Qt::CaseInsensitive) == 0 ||
           marker.compare(u"OK\r", Qt::CaseInsensitive) == 0;
}

// Settings writes may go again when their echo comes back wrong; commands
// that act (authorize, change mode, enrol, erase, reboot, finish a
// firmware image) never do.
bool echoRepeatable(const QString &echo)
{
    if (!echo.startsWith(QLatin1Char('+')) || !echo.contains(QLatin1Char('=')))
        return false;
    static const char *const acting[] = {
        "+id=", "+l=", "+L=", "+Rn=", "+GETPH=", "+rb", "+de", "+FH", "+EE"};
    for (const char *a : acting)
        if (echo.startsWith(QLatin1String(a)))
            return false;
    return true;
}

// The line of the reply that starts at from, without the bytes that are no
// text (line noise) before it; lineEnd: where its CR or LF stands.
QStringView textLine(const QString &reply, qsizetype from, qsizetype *lineEnd)
{
    qsizetype end = from;
    while (end < reply.size() && reply[end] != QLatin1Char('\r') && reply[end] != QLatin1Char('\n'))
        ++end;
    *lineEnd = end;
    QStringView line = QStringView(reply).mid(from, end - from);
    while (!line.isEmpty() && line.front().unicode() < 0x20)
        line = line.mid(1);
    return line;
}

// The reply holds the command as a line of its own, byte for byte; bytes
// that are no text (line noise) may stand before it.
bool echoHeard(const QString &reply, const QString &echo)
{
    for (qsizetype from = 0, end = 0; from <= reply.size(); from = end + 1)
        if (textLine(reply, from, &end) == echo)
            return true;
    return false;
}

// What the log may name of a command: its name, not its value (a password).
QString echoKey(const QString &echo)
{
    const qsizetype eq = echo.indexOf(QLatin1Char('='));
    return eq < 0 ? echo : echo.left(eq + 1) + QStringLiteral("…");
}

// The setting a write names: "+p2=" of "+p2=0000000002".
QString settingKey(QStringView command)
{
    const qsizetype eq = command.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : command.left(eq + 1).toString();
}

// A corrupted echo that is another setting's write the panel said OK to: the
// corruption may have come on the way in, so the panel may hold it. A setting
// not written yet counts only when the panel knows its name (it refuses the
// rest, so its "OK" was for the right command) and the echo kept the
// command's length: a byte flipped on the way in makes another setting's
// write, a byte lost mostly a name no command has, lost on the way back.
QString strayKey(const QString &reply, const QString &echo, const QHash<QString, QString> &known)
{
    // The first line that holds text: the echo as it came back.
    QStringView first;
    qsizetype end = -1;
    while (first.isEmpty() && end < reply.size())
        first = textLine(reply, end + 1, &end);
    const QString line = first.toString();
    const QString key = settingKey(line);
    if (key.size() < 3 || key == settingKey(echo) || !echoRepeatable(line) ||
        WordLine(reply.mid(end), QLatin1String("OK"), true) < 0)
        return {};
    if (known.contains(key))
        return key;
    const bool named = SettingNames::known(QStringView(key).mid(1, key.size() - 2));
    return named && line.size() == echo.size() ? key : QString();
}

// Where the text after the first line end behind the echo starts.
qsizetype afterEchoLineEnd(const QString &text, const QString &echo)
{
    qsizetype i = text.indexOf(echo) + echo.size();
    while (i < text.size() && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
        ++i;
    return qMin(i + 1, text.size());
}

QString withoutTrailingCr(const QString &command)
{
    QString c = command;
    while (c.endsWith(QLatin1Char('\r')))
        c.chop(1);
    return c;
}
} // namespace

QString TModem::ExtractEventLines(const QString &text, QString *held)
{
    const EventLines::Split s = EventLines::split(text);
    for (const EventLines::Reception &r : s.receptions) {
        if (m_device && m_device->eventSink)
            m_device->eventSink(r.body + QStringLiteral("\r\n") + r.level);
        LogLine(QStringLiteral("GET:[%1], INT:[%2] %3").arg(r.body, r.level, QString()));
    }
    if (held) {
        *held = s.held;
        return s.rest;
    }
    return s.rest + s.held;
}

bool TModem::CheckReply(bool failed, const QString &text, int &code, Check kind)
{
    code = 0;
    switch (kind) {
    case Check::Init:
        if (failed) {
            LogLine(QStringLiteral("ОШИБКА! Com - порт не ответил!"));
            code = 1;
            return false;
        }
        if (text.contains(QLatin1String("ERROR")) || text.contains(QLatin1String("NO CARRIER")) ||
            !text.contains(QLatin1String("OK"))) {
            code = 1;
            return false;
        }
        return true;
    case Check::Dial:
        if (failed) {
            LogLine(QStringLiteral("ОШИБКА! Com - порт не ответил!"));
            Stop();
            code = 1;
            return false;
        }
        if (text.contains(QLatin1String("CONNECT")) && !text.contains(QLatin1String("ERROR")) &&
            !text.contains(QLatin1String("NO CARRIER")))
            return true;
        LogLine(QStringLiteral("ОШИБКА! Не могу установить цифровое соединение!"));
        code = 1;
        return false;
    case Check::Link:
        if (linkLost(text)) {
            LogLine(QStringLiteral("ОШИБКА! Цифровое соединение разорвано!"));
            Stop();
            code = 1;
            return false;
        }
        if (resultCode(text, QLatin1String("ERROR"))) {
            if (isRemote())
                Stop();
            code = 2;
            return false;
        }
        return true;
    case Check::Other:
        return true;
    }
    return true;
}

bool TModem::Exchange(const QString &command, QString &reply, int attempts, int timeoutMs,
                      const QString &endMarker, bool strict, bool logged)
{
    reply.clear();
    if (!isPortOpen())
        return true;
    const QString shown = LogMask::command(command);
    const QString echo = withoutTrailingCr(command);
    if (logged && attempts == 1)
        LogLine(QStringLiteral("-> com: ") + shown);
    bool failed = true;
    // A live line that corrupts a setting's echo gets a few more tries than
    // a silent one: each costs one exchange, not a timeout.
    int distortions = 0;
    QStringList strays; // other settings the corrupted echoes named
    for (int i = 1; i <= attempts; ++i) {
        if (isStopping())
            return true;
        DrainInput();
        failed = true;
        if (isStopping())
            return true;
        reply.clear();
        if (attempts > 1 && logged) {
            LogLine(QStringLiteral(" # Попытка № ") + QString::number(i));
            LogLine(QStringLiteral("-> com: ") + shown);
        }
        if (!writeBytes(command + kCR)) {
            portError(QStringLiteral(" # !!! Ошибка при отправке команды COM порту: "));
            return true;
        }
        bool found;
        bool refused = false; // a settings write answered "ERR"
        if (!endMarker.isEmpty()) {
            if (isOkMarker(endMarker)) {
                // "OK" ends a reply as a line of its own: a value may hold
                // the letters (an APN "book.ru", a text "captionOK"). A
                // settings write carries no value: its "ERR" line ends the
                // answer too, and waiting on for an "OK" costs the timeout.
                const bool write = echoRepeatable(echo);
                found = waitLoop(
                    reply, timeoutMs, true, StopCheck::Stopping, [write](const QString &t) {
                        return WordLine(t, QLatin1String("OK"), false) >= 0 ||
                               (write && WordLine(t, QLatin1String("ERR"), false) >= 0);
                    });
                refused = found && WordLine(reply, QLatin1String("OK"), false) < 0;
                if (refused)
                    found = false;
                // A panel that leaves out the CR after its last "OK".
                if (!found && !isStopping() && WordLine(reply, QLatin1String("OK"), true) >= 0)
                    found = true;
            } else {
                found = WaitForMarker(reply, timeoutMs, endMarker);
            }
        } else {
            found = WaitForMarker(reply, timeoutMs, kCR);
            // The first line is the echo; the answer is the line after it,
            // which may have come in the same read.
            const bool echoLine = found && reply.contains(echo) && echo != QLatin1String("AT") &&
                                  echo != QLatin1String("AT+GMR");
            if (echoLine && !hasLineAfter(reply, echo)) {
                m_awaitingReply = true; // the answer line is still to come
                found = waitLoop(
                    reply, timeoutMs, true, StopCheck::Stopping,
                    [&echo](const QString &t) { return hasLineAfter(t, echo); }, true);
            }
            // As if the answer had been read apart: it starts after the echo's CR.
            if (echoLine)
                reply = reply.mid(afterEchoLineEnd(reply, echo));
        }
        if (!found && isStopping())
            return true;
        if (logged && (found || refused))
            LogLine(QStringLiteral("<- com:  ") + LogMask::reply(command, reply));
        // A refusal of what the line made of the command ("+aa=0000+aa=0000"
        // when a line end was lost) is no answer to the command itself.
        if ((found || refused) && !endMarker.isEmpty() &&
            (echoRepeatable(echo) || m_echoChecked > 0) && !echoHeard(reply, echo)) {
            // The panel may have taken a corrupted command: a setting sent
            // again does no harm, a wrong one kept would.
            LogLine(QStringLiteral(" # Искажение на линии: эхо команды ") + echoKey(echo) +
                    QStringLiteral(" искажено, команда повторяется"));
            if (const QString stray = strayKey(reply, echo, m_confirmed);
                !stray.isEmpty() && !strays.contains(stray))
                strays << stray;
            reply.clear();
            failed = true;
            if (distortions < kExtraDistortionTries) {
                ++distortions;
                --i;
            }
            continue;
        }
        const qsizetype at = echo.isEmpty() ? -1 : reply.indexOf(echo);
        if (at >= 0)
            reply = reply.mid(at + echo.size());
        if (found) {
            if (!endMarker.isEmpty() && echoRepeatable(echo)) {
                const QString key = settingKey(echo);
                m_confirmed.insert(key, echo);
                m_strayKeys.removeAll(key);
            }
            return putRight(strays, attempts, timeoutMs, endMarker, strict, logged);
        }
        if (!reply.isEmpty() && !strict)
            failed = false;
        // A call lost meanwhile ends the session now: a retry would only talk
        // to the modem, and its reply would no longer tell what happened.
        if (i < attempts && linkLost(reply)) {
            int code = 0;
            CheckReply(false, reply, code, Check::Link);
            reply.clear();
            return true;
        }
    }
    return failed;
}

bool TModem::putRight(const QStringList &strays, int attempts, int timeoutMs,
                      const QString &endMarker, bool strict, bool logged)
{
    bool failed = false;
    for (const QString &key : strays) {
        const QString last = m_confirmed.value(key);
        if (m_puttingRight || last.isEmpty()) {
            // Nothing known to put back: the operation must say so, unless a
            // later write of that setting puts it right.
            if (!m_strayKeys.contains(key))
                m_strayKeys << key;
            continue;
        }
        LogLine(QStringLiteral(" # Искажение на линии: панель могла принять ") + key +
                QStringLiteral("…, прежнее значение отправляется снова"));
        m_puttingRight = true;
        QString reply;
        const bool bad = Exchange(last, reply, attempts, timeoutMs, endMarker, strict, logged);
        m_puttingRight = false;
        if (bad && !m_strayKeys.contains(key))
            m_strayKeys << key;
        failed = failed || bad;
    }
    return failed;
}

QStringList TModem::takeStrayKeys()
{
    return std::exchange(m_strayKeys, {});
}
