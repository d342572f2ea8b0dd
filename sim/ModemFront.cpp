/*
 * Simulates a GSM modem between a client and the panel. In command mode it interprets AT lines; in
 * data mode it passes the client's bytes to the panel, watching for a "+++" escape framed by guard
 * times and for a chosen panel line that drops the call. All state sits under m_mutex: test
 * setters and waits run on one side, the serving thread calls clientChanged, fromClient, toClient
 * and tick. Delayed replies, the unsolicited "+CPIN", dial results and silence-completed escapes
 * are released only by tick, so it must be called repeatedly.
 */
#include "ModemFront.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QRegularExpression>

namespace sim {

namespace {
// Each result is framed by CRLF on both sides.
const QByteArray kOk = "\r\nOK\r\n";
const QByteArray kError = "\r\nERROR\r\n";
const QByteArray kNoCarrier = "\r\nNO CARRIER\r\n";
const QByteArray kConnect = "\r\nCONNECT 9600\r\n";
// The simulator reads the line in slices; a guard time is met within this much.
constexpr int kSlackMs = 30;
// Caps both the command buffer and the tracked panel line; characters beyond it are dropped.
constexpr qsizetype kMaxLine = 1024;
} // namespace

ModemFront::ModemFront()
{
    m_clock.start();
}

void ModemFront::setEcho(bool on)
{
    QMutexLocker lock(&m_mutex);
    // Sets both the echo restored by ATZ and power-up and the echo in force now.
    m_echoDefault = on;
    m_echo = on;
}

void ModemFront::setAnswerDelayMs(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_answerDelayMs = qMax(0, ms);
}

void ModemFront::setCpinDelayMs(int ms)
{
    QMutexLocker lock(&m_mutex);
    // Not clamped: a negative delay means no unsolicited "+CPIN" is ever sent.
    m_cpinDelayMs = ms;
}

void ModemFront::setRegistration(int delayMs, bool roaming)
{
    QMutexLocker lock(&m_mutex);
    // A negative delay means the modem never registers, so AT+CREG? reports 2 and ATD gives NO
    // CARRIER.
    m_registerDelayMs = delayMs;
    m_roaming = roaming;
}

void ModemFront::setAnswer(const QString &command, const QByteArray &text, int delayMs)
{
    QMutexLocker lock(&m_mutex);
    // Keys are upper-cased because commandLine matches the upper-cased command.
    m_answers.insert(command.toUpper(), Answer{text, qMax(0, delayMs)});
}

void ModemFront::setDial(Dial outcome, int delayMs)
{
    QMutexLocker lock(&m_mutex);
    m_dial = outcome;
    m_dialDelayMs = qMax(0, delayMs);
}

void ModemFront::setGuardTimes(int guardMs, int postGuardMs)
{
    QMutexLocker lock(&m_mutex);
    m_guardMs = qMax(0, guardMs);
    m_postGuardMs = qMax(0, postGuardMs);
}

void ModemFront::dropCall()
{
    QMutexLocker lock(&m_mutex);
    // Acted on only by tick, and only while a call is up.
    m_dropNow = true;
}

void ModemFront::dropCallOn(const QString &panelCommand)
{
    QMutexLocker lock(&m_mutex);
    // Compared with whole panel lines in dataBytes; an empty string disables the drop.
    m_dropOn = panelCommand;
}

bool ModemFront::inCall() const
{
    QMutexLocker lock(&m_mutex);
    return m_callUp;
}

bool ModemFront::dataMode() const
{
    QMutexLocker lock(&m_mutex);
    return m_data;
}

QStringList ModemFront::commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

void ModemFront::setClock(std::function<qint64()> nowMs)
{
    QMutexLocker lock(&m_mutex);
    m_nowMs = std::move(nowMs);
}

qint64 ModemFront::nowMs() const
{
    QMutexLocker lock(&m_mutex);
    return now();
}

qint64 ModemFront::bytesFromClient() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytesIn;
}

bool ModemFront::waitForBytesFromClient(qint64 count, int timeoutMs) const
{
    // The deadline starts before the lock, so time spent waiting for the mutex counts; the loop
    // re-checks after each wake-up.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_bytesIn < count) {
        if (!m_changed.wait(&m_mutex, deadline))
            return m_bytesIn >= count;
    }
    return true;
}

void ModemFront::clearCommands()
{
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
}

bool ModemFront::waitForCommand(const QString &command, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (!m_commands.contains(command)) {
        if (!m_changed.wait(&m_mutex, deadline))
            return m_commands.contains(command);
    }
    return true;
}

// ---- the serving thread ----

void ModemFront::clientChanged(bool present)
{
    QMutexLocker lock(&m_mutex);
    // The port closing drops DTR: the call ends and the modem waits, quiet.
    endCall();
    m_pending.clear();
    m_line.clear();
    // Clearing the due time stops a pending "+CPIN" from a previous session; powerUp sets it again
    // for a new client.
    m_cpinDueMs = -1;
    if (present)
        powerUp();
}

void ModemFront::powerUp()
{
    m_echo = m_echoDefault;
    m_powerUpMs = now();
    m_cpinDueMs = m_cpinDelayMs >= 0 ? m_powerUpMs + m_cpinDelayMs : -1;
    // The first escape guard is measured from power-up until input arrives.
    m_lastInputMs = m_powerUpMs;
}

void ModemFront::endCall()
{
    m_callUp = false;
    m_data = false;
    m_dialling = false;
    m_dropNow = false;
    m_pluses = 0;
    m_carry.clear();
    m_panelLine.clear();
}

bool ModemFront::registered() const
{
    // With a delay of 2000 the modem counts as registered 2 s after powerUp.
    return m_powerUpMs >= 0 && m_registerDelayMs >= 0 && now() - m_powerUpMs >= m_registerDelayMs;
}

QByteArray ModemFront::fromClient(const QByteArray &bytes, QByteArray &reply)
{
    QMutexLocker lock(&m_mutex);
    // A negative power-up time means no client was seen yet.
    if (m_powerUpMs < 0)
        powerUp(); // a client the simulator did not see arrive
    const qint64 t = now();
    QByteArray toPanel;
    if (m_dialling) {
        // Any character aborts a call being set up; it is not taken as input.
        m_dialling = false;
        reply += kNoCarrier;
    } else if (m_data) {
        toPanel = dataBytes(bytes, reply);
    } else {
        commandBytes(bytes, reply);
    }
    // Set after dataBytes, which reads the previous input time for the guard check.
    m_lastInputMs = t;
    m_bytesIn += bytes.size();
    m_changed.wakeAll();
    return toPanel;
}

QByteArray ModemFront::dataBytes(const QByteArray &bytes, QByteArray &reply)
{
    QByteArray out;
    qsizetype lineStart = 0;
    bool dropped = false;
    // Everything for the panel goes through here, so the line it builds is known.
    const auto pass = [&](const QByteArray &part) {
        for (const char c : part) {
            if (dropped)
                return;
            out += c;
            if (c != '\r' && c != '\n') {
                if (m_panelLine.size() < kMaxLine)
                    m_panelLine += c;
                continue;
            }
            const QString line = QString::fromLatin1(m_panelLine);
            m_panelLine.clear();
            if (!m_dropOn.isEmpty() && line == m_dropOn) {
                // The panel never gets this line: the call is gone.
                out.truncate(lineStart);
                endCall();
                reply += kNoCarrier;
                dropped = true;
                return;
            }
            lineStart = out.size();
        }
    };
    // Pluses that tick judged to be data go first, keeping their order before the new bytes.
    pass(m_carry);
    m_carry.clear();
    for (qsizetype i = 0; i < bytes.size() && !dropped; ++i) {
        const char c = bytes[i];
        const qint64 t = now();
        if (m_pluses == 3) {
            // Something followed the escape: taken if the line stayed quiet long enough.
            if (t - m_lastPlusMs + kSlackMs >= m_postGuardMs) {
                escape(reply);
                commandBytes(bytes.mid(i), reply);
                return out;
            }
            pass("+++");
            m_pluses = 0;
        }
        if (c == '+') {
            // With a 1000 ms guard and last input at 0, a plus at 975 counts because 975 + 30 >=
            // 1000; later pluses must each follow within the guard.
            const bool first = m_pluses == 0 && t - m_lastInputMs + kSlackMs >= m_guardMs;
            const bool next = m_pluses > 0 && t - m_lastPlusMs <= m_guardMs;
            if (first || next) {
                ++m_pluses;
                m_lastPlusMs = t;
                continue;
            }
        }
        if (m_pluses > 0) {
            pass(QByteArray(m_pluses, '+'));
            m_pluses = 0;
        }
        pass(QByteArray(1, c));
        // Pluses held for an escape do not update this time, so the guard measures silence since
        // the last data byte.
        m_lastInputMs = t;
    }
    return out;
}

void ModemFront::escape(QByteArray &reply)
{
    m_pluses = 0;
    // The call stays up, so ATO can return to data mode.
    m_data = false;
    m_line.clear();
    m_commands << QStringLiteral("+++");
    m_changed.wakeAll();
    reply += kOk;
}

void ModemFront::commandBytes(const QByteArray &bytes, QByteArray &reply)
{
    for (const char c : bytes) {
        if (m_echo)
            reply += c;
        if (c == '\r') {
            const QByteArray line = m_line;
            m_line.clear();
            commandLine(line, reply);
            // Once a line starts data or dialling, the remaining bytes of this read are dropped.
            if (m_data || m_dialling)
                return; // the rest is not for the command interpreter
        } else if (c != '\n' && m_line.size() < kMaxLine) {
            m_line += c; // a real modem's command buffer is small too
        }
    }
}

void ModemFront::commandLine(const QByteArray &line, QByteArray &reply)
{
    // A command line starts at "AT"; anything before it is noise.
    const qsizetype at = line.toUpper().indexOf("AT");
    if (at < 0)
        return;
    const QString raw = QString::fromLatin1(line.mid(at));
    const QString cmd = raw.toUpper();
    m_commands << raw;
    m_changed.wakeAll();

    if (cmd == u"AT") {
        answer(cmd, kOk, reply);
    } else if (cmd == u"ATZ") {
        endCall();
        m_echo = m_echoDefault;
        answer(cmd, kOk, reply);
    } else if (cmd == u"ATE0" || cmd == u"ATE" || cmd == u"ATE1") {
        m_echo = cmd == u"ATE1";
        answer(cmd, kOk, reply);
    } else if (cmd.startsWith(u"AT+CBST=")) {
        static const QRegularExpression form(QStringLiteral("^\\d+(,\\d+(,\\d+)?)?$"));
        // The parameters after "AT+CBST=" must be one to three decimal numbers separated by
        // commas.
        answer(cmd, form.match(cmd.mid(8)).hasMatch() ? kOk : kError, reply);
    } else if (cmd == u"AT+CREG?") {
        // Per the 3GPP +CREG codes: 1 registered at home, 5 roaming, 2 searching.
        const int stat = registered() ? (m_roaming ? 5 : 1) : 2;
        answer(cmd, "\r\n+CREG: 0," + QByteArray::number(stat) + "\r\n" + kOk, reply);
    } else if (cmd == u"AT+CPIN?") {
        answer(cmd, "\r\n+CPIN: READY\r\n" + kOk, reply);
    } else if (cmd == u"ATH" || cmd == u"ATH0") {
        endCall();
        answer(cmd, kOk, reply);
    } else if (cmd == u"ATO" || cmd == u"ATO0") {
        if (m_callUp) {
            answer(cmd, kConnect, reply);
            m_data = true;
            m_panelLine.clear();
        } else {
            answer(cmd, kNoCarrier, reply);
        }
    } else if (cmd.startsWith(u"ATD")) {
        if (m_callUp || cmd.endsWith(u';')) {
            answer(cmd, kError, reply); // one data call at a time; no voice
        } else if (!registered()) {
            answer(cmd, kNoCarrier, reply);
        } else if (m_answers.contains(cmd)) {
            // A custom answer for this dial string replaces the call; no call comes up.
            answer(cmd, {}, reply);
        } else if (m_dial == Dial::Error) {
            answer(cmd, kError, reply);
        } else {
            // A silent call waits until a character or the port closing aborts it.
            m_dialling = true;
            // A due time of -1 is never reached in tick.
            m_dialDueMs = m_dial == Dial::Silent ? -1 : now() + m_dialDelayMs;
        }
    } else {
        answer(cmd, kError, reply);
    }
}

void ModemFront::answer(const QString &command, const QByteArray &result, QByteArray &reply)
{
    const auto custom = m_answers.constFind(command);
    if (custom != m_answers.constEnd()) {
        queue(custom->text, custom->delayMs, reply);
        return;
    }
    // A custom answer replaces both the given result and the default delay.
    queue(result, m_answerDelayMs, reply);
}

void ModemFront::queue(const QByteArray &bytes, int delayMs, QByteArray &reply)
{
    if (bytes.isEmpty())
        return;
    if (delayMs <= 0)
        reply += bytes;
    else
        m_pending.append(Pending{bytes, now() + delayMs});
}

QByteArray ModemFront::toClient(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    // Without a call the panel's words go nowhere.
    return m_data ? bytes : QByteArray();
}

QByteArray ModemFront::tick()
{
    QMutexLocker lock(&m_mutex);
    const qint64 t = now();
    QByteArray out;
    if (m_cpinDueMs >= 0 && t >= m_cpinDueMs) {
        m_cpinDueMs = -1;
        out += "\r\n+CPIN: READY\r\n";
    }
    // Several replies that fall due in one tick come out in queue order.
    for (qsizetype i = 0; i < m_pending.size();) {
        if (t >= m_pending[i].dueMs) {
            out += m_pending[i].bytes;
            m_pending.removeAt(i);
        } else {
            ++i;
        }
    }
    if (m_dialling && m_dialDueMs >= 0 && t >= m_dialDueMs) {
        m_dialling = false;
        switch (m_dial) {
        case Dial::Connect:
            m_callUp = true;
            m_data = true;
            m_panelLine.clear();
            // The escape guard is measured from the moment of connection.
            m_lastInputMs = t;
            out += kConnect;
            break;
        case Dial::Busy:
            out += "\r\nBUSY\r\n";
            break;
        // Any other outcome ends as NO CARRIER.
        default:
            out += kNoCarrier;
            break;
        }
    }
    // The escape can also complete by silence alone: pluses ending at 5000 with a 1000 ms
    // post-guard give OK at a tick at 6000.
    if (m_data && m_pluses == 3 && t - m_lastPlusMs >= m_postGuardMs)
        escape(out);
    else if (m_data && m_pluses > 0 && m_pluses < 3 && t - m_lastPlusMs > m_guardMs) {
        // Too slow for an escape: the pluses were data after all.
        m_carry += QByteArray(m_pluses, '+');
        m_pluses = 0;
    }
    if (m_dropNow) {
        // The flag is cleared even without a call, so a drop is never held for a later call.
        m_dropNow = false;
        if (m_callUp) {
            endCall();
            out += kNoCarrier;
        }
    }
    return out;
}

} // namespace sim
