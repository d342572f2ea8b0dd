/*
 * Runs a simulated panel behind a pseudo-terminal that a client opens as a serial port. `start`
 * opens the pty in raw mode at 19200 baud and launches `serve` on its own thread. That thread
 * polls the master and a wake pipe, passes incoming bytes through optional noise and the optional
 * `Front`, and splits them into lines. `handleLine` answers each line from a scripted expectation
 * or from `PanelModel`, frames the reply and sends it, optionally paced byte by byte.
 * Configuration calls from any thread take m_mutex, which guards the model, behaviour, recorded
 * commands and pending injections. Waiters sleep on m_changed, which the serving thread signals
 * after each command, each send and on exit.
 */
#include "PanelSim.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>

#include <chrono>
#include <thread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {
// A line longer than this is noise, not a command.
constexpr qsizetype MaxLine = 64 * 1024;
// Bounds each turn of the serving loop, so tick() output and injected events go out within about
// this long even when the client is silent.
constexpr int PollMs = 20;
// While no client holds the port the pty cannot say when one comes: look
// often, as a panel on a line hears the first byte at once.
constexpr int NoClientPollMs = 2;

// One character, the last that has a neighbour of its kind, turned into that neighbour.
QString garbledText(QString text)
{
    // Scanning from the end changes only the last character that can be shifted.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 0x80) {
            // Digits wrap around: "12A9" becomes "12A0".
            text[i] = QChar(u'0' + (c.unicode() - u'0' + 1) % 10);
            return text;
        }
        // A letter moves to the next one in its alphabet; z, Z, я and Я are excluded so the result
        // stays a letter. In "Az", 'z' is skipped and the result is "Bz".
        if ((c >= u'a' && c < u'z') || (c >= u'A' && c < u'Z') || (c >= u'а' && c < u'я') ||
            (c >= u'А' && c < u'Я')) {
            text[i] = QChar(c.unicode() + 1);
            return text;
        }
    }
    // Nothing alike to swap: the last character goes, as a dropped byte.
    text.chop(1);
    return text;
}

QString sysError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}
} // namespace

PanelSim::PanelSim() = default;

PanelSim::~PanelSim()
{
    stop();
}

// Calling this again while the thread runs changes nothing and reports success.
bool PanelSim::start()
{
    if (m_thread.joinable())
        return true;
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        setError(sysError("openpty"));
        return false;
    }
    termios tio{};
    // Raw mode keeps the line discipline from echoing or rewriting the protocol bytes.
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B19200);
        cfsetospeed(&tio, B19200);
        tcsetattr(slave, TCSANOW, &tio);
    }
    const char *name = ttyname(slave);
    m_slavePath = name ? QString::fromLocal8Bit(name) : QString();
    // Our copy of the slave goes: the master then reports whether a client
    // holds the port (POLLHUP when none), and nothing is buffered for nobody.
    // The kernel keeps the raw settings while the master lives.
    ::close(slave);
    // A non-blocking master keeps reads and writes from stalling the serving thread; send() waits
    // for room itself.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    // The wake pipe lets stop(), injectEvent() and injectLinkLoss() interrupt a poll at once.
    if (m_slavePath.isEmpty() || pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        setError(m_slavePath.isEmpty() ? QStringLiteral("no pty name") : sysError("pipe"));
        ::close(master);
        return false;
    }
    // State is reset before the thread starts, because serve() reads these fields without the
    // lock.
    m_master = master;
    m_clientPresent = false;
    m_lineBuffer.clear();
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this] { serve(); });
    return true;
}

// Setting the stop flag and waking the poll lets serve() leave its loop before the join. A second
// call finds no thread and all descriptors at -1.
void PanelSim::stop()
{
    m_stop = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
    closeMaster();
    for (int &fd : m_wake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    m_running = false;
}

// Returns true once serve() has ended. serve() clears m_running under the lock and signals
// m_changed.
bool PanelSim::waitForFinished(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_running.load()) {
        if (!m_changed.wait(&m_mutex, deadline))
            return !m_running.load();
    }
    return true;
}

QString PanelSim::errorString() const
{
    QMutexLocker lock(&m_mutex);
    return m_error;
}

void PanelSim::setError(const QString &text) const
{
    QMutexLocker lock(&m_mutex);
    m_error = text;
}

// A pipe that is already full drops the byte, but the pipe stays readable, so the wake still
// happens.
void PanelSim::wake()
{
    if (m_wake[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
    }
}

void PanelSim::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

// ---- the serving thread ----

void PanelSim::serve()
{
    // Each turn first sends queued injected events, then anything the front produces on its own,
    // such as delayed modem results, and only then waits for input.
    while (!m_stop.load() && m_master >= 0) {
        flushInjected();
        std::shared_ptr<Front> front;
        {
            QMutexLocker lock(&m_mutex);
            front = m_front;
        }
        if (front) {
            const QByteArray unasked = front->tick();
            if (!unasked.isEmpty())
                send(unasked, behaviour().pace);
        }

        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // Only a real poll failure ends the thread; a signal interruption just starts the next
        // turn.
        if (poll(fds, 2, PollMs) < 0 && errno != EINTR)
            break;
        // Draining the pipe lets the next poll block again instead of returning at once.
        if (fds[1].revents & POLLIN) {
            char buf[64];
            while (::read(m_wake[0], buf, sizeof buf) > 0) {
            }
        }
        if (fds[0].revents & POLLIN) {
            char buf[4096];
            // Bytes read mean a client is present. The continue skips the hang-up check for this
            // turn. With pacing on, the thread sleeps n × ByteTimeUs, as if the bytes had just
            // crossed the line.
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0) {
                setClientPresent(true);
                m_bytesIn += n;
                if (behaviour().pace)
                    std::this_thread::sleep_for(std::chrono::microseconds(n * ByteTimeUs));
                const QByteArray heard = noisy(QByteArray(buf, n));
                if (!heard.isEmpty())
                    handleInput(heard);
                continue;
            }
        }
        // The check for bytes first means a client that writes and closes at once is still heard.
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            // No client holds the slave: it closed, or none has come yet.
            if (m_clientPresent) {
                setClientPresent(false);
                m_lineBuffer.clear();
                QMutexLocker lock(&m_mutex);
                // With exit-on-close set, a client that leaves ends the thread, which closes the
                // master.
                if (m_exitOnClose)
                    break;
            }
            pause(NoClientPollMs);
        } else if (fds[0].revents == 0) {
            // A poll that times out with no event means the slave is held open by a client that
            // has not written yet.
            setClientPresent(true);
        }
    }
    // The master is closed before waiters are told, so waitForFinished never returns while the
    // descriptor is still open.
    closeMaster();
    QMutexLocker lock(&m_mutex);
    m_running = false;
    m_changed.wakeAll();
}

void PanelSim::handleInput(const QByteArray &input)
{
    // A front, such as a modem, may consume bytes and answer them itself. Only what it returns
    // reaches the panel's line parser.
    QByteArray bytes = input;
    std::shared_ptr<Front> front;
    bool pace = false;
    {
        QMutexLocker lock(&m_mutex);
        front = m_front;
        pace = m_behaviour.pace;
    }
    if (front) {
        QByteArray own;
        bytes = front->fromClient(bytes, own);
        if (!own.isEmpty())
            send(own, pace);
    }
    m_lineBuffer += bytes;
    // CR, LF or CR LF end a line; the empty lines between them are dropped.
    qsizetype at = 0;
    // The loop also stops if a line closed the master, so a dead panel handles no more lines.
    while (!m_stop.load() && m_master >= 0) {
        qsizetype end = at;
        while (end < m_lineBuffer.size() && m_lineBuffer[end] != '\r' && m_lineBuffer[end] != '\n')
            ++end;
        if (end >= m_lineBuffer.size())
            break;
        const QByteArray line = m_lineBuffer.mid(at, end - at);
        at = end + 1;
        if (!line.isEmpty())
            handleLine(line);
    }
    m_lineBuffer.remove(0, std::min(at, m_lineBuffer.size()));
    // An unterminated line longer than MaxLine is thrown away.
    if (m_lineBuffer.size() > MaxLine)
        m_lineBuffer.clear();
}

void PanelSim::handleLine(const QByteArray &line)
{
    const QString cmd = fromWire(line);
    QList<Chunk> chunks;
    bool pace = false;
    bool closeHalfway = false;
    bool dead = false;
    std::shared_ptr<Front> front;
    {
        QMutexLocker lock(&m_mutex);
        front = m_front;
        pace = m_behaviour.pace;
        ++m_received;
        dead = m_dieAfter >= 0 && m_received > m_dieAfter;
        if (dead) {
            recordCommand(cmd);
            if (m_dieMode == DieMode::Silent)
                return;
        }
    }
    if (dead) {
        closeMaster();
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        // A scripted reply is used before the model, even when the line is set silent. The first
        // match is consumed, so several expectations for one command answer in order.
        const auto script = std::find_if(m_expectations.begin(), m_expectations.end(),
                                         [&](const auto &e) { return e.first == cmd; });
        if (script != m_expectations.end()) {
            chunks = script->second;
            m_expectations.erase(script);
        } else if (!m_behaviour.silent) {
            Answer answer = m_model.answer(cmd);
            // Only a non-empty payload is garbled, and each queued copy of the command garbles one
            // answer. The per-command count grows each time, so the second garbled read applies
            // garbledText twice and differs from the first.
            if (answer.kind == Answer::Kind::Payload && !answer.text.isEmpty() &&
                m_garbleNext.removeOne(cmd)) {
                // Each hit on the same answer lands elsewhere: two garbled
                // reads of one value differ, as on a line.
                for (int n = ++m_garbled[cmd]; n > 0; --n)
                    answer.text = garbledText(answer.text);
            }
            if (answer.kind != Answer::Kind::None) {
                // Pending injected text and link-loss words ride only on a reply that is framed.
                // An Answer of kind None leaves them for the next one.
                chunks = frameReply(line, answer, m_behaviour, m_injectNext, m_linkLossNext);
                m_injectNext.clear();
                m_linkLossNext.clear();
            }
        }
        // A close request is consumed only by a reply that has bytes to cut.
        if (!chunks.isEmpty()) {
            closeHalfway = m_closeNext;
            m_closeNext = false;
        }
        // m_busy stays set until the reply has been sent, which is what waitForIdle waits for.
        m_busy = true;
        recordCommand(cmd);
    }
    // Framed bytes pass back through the front, so a modem can carry them or swallow them.
    if (front) {
        for (Chunk &c : chunks)
            c.bytes = front->toClient(c.bytes);
    }
    // Sending happens outside the lock, so configuration calls do not wait while a paced reply
    // goes out.
    sendChunks(chunks, pace, closeHalfway);
    QMutexLocker lock(&m_mutex);
    m_busy = false;
    m_changed.wakeAll();
}

// The front is told only when presence changes, not on every poll.
void PanelSim::setClientPresent(bool present)
{
    if (m_clientPresent == present)
        return;
    m_clientPresent = present;
    std::shared_ptr<Front> front;
    {
        QMutexLocker lock(&m_mutex);
        front = m_front;
    }
    if (front)
        front->clientChanged(present);
}

// With closeHalfway, only half of all bytes go out: for chunks of 4 and 6 bytes, left is 5, so the
// first chunk goes whole, the second sends 1 byte, and the port closes. Returns false when stopped
// or closed.
bool PanelSim::sendChunks(const QList<Chunk> &chunks, bool pace, bool closeHalfway)
{
    qsizetype total = 0;
    for (const Chunk &c : chunks)
        total += c.bytes.size();
    qsizetype left = closeHalfway ? total / 2 : total;
    for (const Chunk &c : chunks) {
        if (!pause(c.delayMs))
            return false;
        const QByteArray part = c.bytes.left(left);
        left -= part.size();
        if (!send(part, pace))
            return false;
        if (closeHalfway && left == 0) {
            // Closing drops what the client has not read yet: give it a moment.
            pause(50);
            closeMaster();
            return false;
        }
    }
    return true;
}

// Each byte is hit with probability rate. A hit either flips one bit, chosen from the random
// value, or drops the byte, fifty-fifty. The same filter runs on both input and output.
QByteArray PanelSim::noisy(const QByteArray &bytes)
{
    double rate = 0;
    {
        QMutexLocker lock(&m_mutex);
        rate = m_noise;
    }
    if (rate <= 0)
        return bytes;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        if (chance(m_rng) >= rate) {
            out += c;
            continue;
        }
        ++m_noiseHits;
        const unsigned pick = m_rng();
        if (pick & 1u)
            out += char(quint8(c) ^ quint8(1u << ((pick >> 1) % 8)));
        // else: the byte is lost
    }
    return out;
}

void PanelSim::garbleNextAnswer(const QString &command)
{
    QMutexLocker lock(&m_mutex);
    m_garbleNext.append(command);
}

void PanelSim::setNoise(double rate, quint32 seed)
{
    QMutexLocker lock(&m_mutex);
    // The rate is clamped to [0, 1]. Reseeding makes a noisy run repeat exactly.
    m_noise = qBound(0.0, rate, 1.0);
    m_rng.seed(seed);
}

bool PanelSim::send(const QByteArray &input, bool pace)
{
    // Bytes written while no client holds the port would wait for the next
    // one: a line nobody listens to loses them.
    if (!clientHoldsPort())
        return !m_stop.load();
    const QByteArray bytes = noisy(input);
    QElapsedTimer clock;
    clock.start();
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        if (m_stop.load())
            return false;
        qsizetype due = bytes.size();
        if (pace) {
            // One byte every ByteTimeUs, the first at once.
            due = std::min<qsizetype>(bytes.size(), clock.nsecsElapsed() / (ByteTimeUs * 1000) + 1);
            if (due <= sent) {
                // Sleep until the next byte is due, not a whole millisecond:
                // the line's timing, not the simulator's, should show.
                const qint64 nextNs = qint64(sent) * ByteTimeUs * 1000 - clock.nsecsElapsed();
                std::this_thread::sleep_for(std::chrono::nanoseconds(qMax<qint64>(nextNs, 1000)));
                continue;
            }
        }
        const ssize_t n = ::write(m_master, bytes.constData() + sent, size_t(due - sent));
        if (n > 0) {
            sent += n;
            m_bytesOut += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Waits up to PollMs for room in the pty. A client that hung up ends the send without an
        // error.
        if (n < 0 && errno == EAGAIN) {
            // The client does not read: wait for room, give up if it left.
            pollfd p{m_master, POLLOUT, 0};
            poll(&p, 1, PollMs);
            if (p.revents & (POLLHUP | POLLERR))
                return !m_stop.load();
            continue;
        }
        // EIO: the client closed the port while we talked.
        return !m_stop.load();
    }
    return !m_stop.load();
}

// Returns true when the time has run out and false if stopping. Wake bytes only make it recheck
// the stop flag early.
bool PanelSim::pause(int ms)
{
    if (ms <= 0)
        return !m_stop.load();
    QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    while (!m_stop.load()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return true;
        pollfd p{m_wake[0], POLLIN, 0};
        if (poll(&p, 1, int(left)) > 0) {
            char buf[64];
            while (::read(m_wake[0], buf, sizeof buf) > 0) {
            }
        }
    }
    return false;
}

// No events are requested, so poll reports only hang-up or error. A return of 0 means the slave is
// held.
bool PanelSim::clientHoldsPort() const
{
    if (m_master < 0)
        return false;
    pollfd p{m_master, 0, 0};
    return poll(&p, 1, 0) == 0 || !(p.revents & (POLLHUP | POLLERR));
}

void PanelSim::flushInjected()
{
    QList<QByteArray> items;
    bool pace = false;
    std::shared_ptr<Front> front;
    {
        QMutexLocker lock(&m_mutex);
        if (m_injectNow.isEmpty())
            return;
        // Swapping under the lock lets events injected during the sending wait for the next turn
        // instead of being lost.
        items.swap(m_injectNow);
        pace = m_behaviour.pace;
        front = m_front;
        m_busy = true;
    }
    for (const QByteArray &b : items)
        send(front ? front->toClient(b) : b, pace);
    QMutexLocker lock(&m_mutex);
    m_busy = false;
    m_changed.wakeAll();
}

// The caller holds m_mutex; waking m_changed is what waitForCommand and waitForCommandCount wait
// for.
void PanelSim::recordCommand(const QString &cmd)
{
    m_commands.append(cmd);
    if (m_log.isOpen()) {
        // The master key stays out of the log file.
        const QString shown = cmd.startsWith(u"+id=") ? QStringLiteral("+id=****") : cmd;
        m_log.write(shown.toUtf8() + '\n');
        m_log.flush();
    }
    m_changed.wakeAll();
}

// ---- configuration, any thread ----

void PanelSim::setVersionText(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_model.versionText = text;
}

QString PanelSim::versionText() const
{
    QMutexLocker lock(&m_mutex);
    return m_model.versionText;
}

void PanelSim::setBuild(int build)
{
    QMutexLocker lock(&m_mutex);
    m_model.setBuild(build);
}

void PanelSim::setBoard(int board)
{
    QMutexLocker lock(&m_mutex);
    // Any value other than 2 is stored as 1.
    m_model.board = board == 2 ? 2 : 1;
}

int PanelSim::board() const
{
    QMutexLocker lock(&m_mutex);
    return m_model.board;
}

bool PanelSim::setChip(const QString &chip)
{
    const auto c = PanelModel::chipFromText(chip);
    if (!c)
        return false;
    QMutexLocker lock(&m_mutex);
    m_model.chip = *c;
    return true;
}

QString PanelSim::chip() const
{
    QMutexLocker lock(&m_mutex);
    return PanelModel::chipText(m_model.chip);
}

void PanelSim::setMasterKey(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_model.masterKey = key;
}

QString PanelSim::masterKey() const
{
    QMutexLocker lock(&m_mutex);
    return m_model.masterKey;
}

void PanelSim::setAuthMode(PanelModel::AuthMode mode)
{
    QMutexLocker lock(&m_mutex);
    m_model.authMode = mode;
}

void PanelSim::setLockoutMs(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_model.lockoutMs = ms;
}

bool PanelSim::isAuthorized() const
{
    QMutexLocker lock(&m_mutex);
    return m_model.authorized;
}

void PanelSim::setMode(int mode)
{
    QMutexLocker lock(&m_mutex);
    m_model.mode = mode;
}

int PanelSim::mode() const
{
    QMutexLocker lock(&m_mutex);
    return m_model.mode;
}

void PanelSim::setImei(const QString &imei)
{
    QMutexLocker lock(&m_mutex);
    m_model.imei = imei;
}

void PanelSim::setDk(int dk)
{
    QMutexLocker lock(&m_mutex);
    m_model.dk = dk;
}

void PanelSim::setLoopLevel(int level)
{
    QMutexLocker lock(&m_mutex);
    m_model.loopLevel = level;
}

int PanelSim::loopLevel() const
{
    QMutexLocker lock(&m_mutex);
    return m_model.loopLevel;
}

void PanelSim::setLoopLevelDrift(int maxStep)
{
    QMutexLocker lock(&m_mutex);
    // A negative step turns drift off.
    m_model.loopDrift = std::max(0, maxStep);
}

QString PanelSim::setting(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    return m_model.setting(name);
}

void PanelSim::setSetting(const QString &name, const QString &value)
{
    QMutexLocker lock(&m_mutex);
    m_model.setSetting(name, value);
}

void PanelSim::registerSetting(const QString &name, const QString &defaultValue,
                               const Validation &validation)
{
    QMutexLocker lock(&m_mutex);
    m_model.registerSetting(name, defaultValue, validation);
}

void PanelSim::registerHandler(const QString &prefix, Handler handler)
{
    QMutexLocker lock(&m_mutex);
    m_model.registerHandler(prefix, std::move(handler));
}

// f runs with m_mutex held, so it must not call PanelSim methods, which would lock it again.
void PanelSim::withModel(const std::function<void(PanelModel &)> &f)
{
    QMutexLocker lock(&m_mutex);
    f(m_model);
}

QStringList PanelSim::commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

void PanelSim::clearCommands()
{
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
}

// Commands recorded before the call also count, until clearCommands() removes them.
bool PanelSim::waitForCommand(const QString &cmd, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (!m_commands.contains(cmd)) {
        if (!m_changed.wait(&m_mutex, deadline))
            return m_commands.contains(cmd);
    }
    return true;
}

bool PanelSim::waitForCommandCount(int n, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_commands.size() < n) {
        if (!m_changed.wait(&m_mutex, deadline))
            return m_commands.size() >= n;
    }
    return true;
}

bool PanelSim::waitForIdle(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_busy || !m_injectNow.isEmpty()) {
        if (!m_changed.wait(&m_mutex, deadline))
            return !m_busy && m_injectNow.isEmpty();
    }
    return true;
}

// The event goes out unprompted on the serving thread's next turn, and the wake ends its poll at
// once.
void PanelSim::injectEvent(const QString &line)
{
    {
        QMutexLocker lock(&m_mutex);
        m_injectNow.append(toWire(line) + "\r\n");
    }
    wake();
}

// Calls pile up, and the text joins the next framed reply.
void PanelSim::injectEventInNextReply(const QString &line)
{
    QMutexLocker lock(&m_mutex);
    m_injectNext += toWire(line);
}

void PanelSim::injectLinkLoss(const QString &word)
{
    {
        QMutexLocker lock(&m_mutex);
        m_injectNow.append("\r\n" + toWire(word) + "\r\n");
    }
    wake();
}

// Only the last word given is kept.
void PanelSim::linkLossInNextReply(const QString &word)
{
    QMutexLocker lock(&m_mutex);
    m_linkLossNext = toWire(word);
}

// A negative n turns dying off. The count of received lines is not reset here, so a small n can
// take effect on the next line.
void PanelSim::setDieAfter(int n, DieMode mode)
{
    QMutexLocker lock(&m_mutex);
    m_dieAfter = n;
    m_dieMode = mode;
}

void PanelSim::closeInNextReply()
{
    QMutexLocker lock(&m_mutex);
    m_closeNext = true;
}

void PanelSim::setBehaviour(const LineBehaviour &b)
{
    QMutexLocker lock(&m_mutex);
    m_behaviour = b;
}

LineBehaviour PanelSim::behaviour() const
{
    QMutexLocker lock(&m_mutex);
    return m_behaviour;
}

void PanelSim::resetByteCounts()
{
    m_bytesIn = 0;
    m_bytesOut = 0;
}

void PanelSim::setPace(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_behaviour.pace = on;
}

void PanelSim::expect(const QString &command, const QList<Chunk> &chunks)
{
    QMutexLocker lock(&m_mutex);
    m_expectations.append({command, chunks});
}

int PanelSim::pendingExpectations() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_expectations.size());
}

void PanelSim::clearExpectations()
{
    QMutexLocker lock(&m_mutex);
    m_expectations.clear();
}

void PanelSim::setFront(std::shared_ptr<Front> front)
{
    QMutexLocker lock(&m_mutex);
    m_front = std::move(front);
}

void PanelSim::setExitOnClientClose(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_exitOnClose = on;
}

// The log is appended to. On failure the reason is kept for errorString() and no log is written.
bool PanelSim::setCommandLog(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_log.close();
    m_log.setFileName(path);
    if (!m_log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_error = m_log.errorString();
        return false;
    }
    return true;
}

} // namespace sim
