#include "Modem.h"

#include "Cp1251.h"
#include "DevVelmar.h"
#include "LogMask.h"
#include "OutArray.h"
#include "SystemErrors.h"
#include "Timeouts.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSerialPort>

#include <exception>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kCR = QStringLiteral("\r");
// Longest single block of waiting: bounds how late a stop request is seen.
// Arriving data ends a wait at once, so this costs the exchange nothing.
constexpr int kStopSliceMs = 50;
// How long the worker's writes may take before they count as failed.
constexpr int kWriteTimeoutMs = 6000;
// Waits of n attempts end a hair short of n times their timeout when scaled
// timeouts round; the dead-line limit allows for it.
constexpr int kDeadLineSlackMs = 100;
} // namespace

TModem::TModem(const QString &portName, bool raiseRtsOnInit, bool toneDial, TDevVelmar *device,
               TOutArray *queue, const QString &phoneNumber)
    : m_portName(portName)
    , m_phoneNumber(filterPhone(phoneNumber))
    , m_raiseRtsOnInit(raiseRtsOnInit)
    , m_toneDial(toneDial)
    , m_device(device)
    , m_queue(queue)
{}

TModem::~TModem()
{
    // Joining here could wait for a thread that waits for the caller: the
    // owner joins first (JoinWorker), this only checks it did.
    if (!wait(QDeadlineTimer(0)))
        qFatal("TModem destroyed while its thread runs");
}

QString TModem::filterPhone(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128)
            out += c;
        else if (c == QLatin1Char('W') || c == QLatin1Char('w') || c == QLatin1Char('+') ||
                 c == QLatin1Char(',') || c == QLatin1Char(';'))
            out += c;
    }
    return out;
}

void TModem::SetCommand(quint8 code)
{
    if (m_device)
        m_device->CancelRequested = false;
    m_commandCode = code;
    QMutexLocker lock(&m_wakeMutex);
    m_woken = true;
    m_wake.wakeAll();
}

void TModem::finishCommand(quint8 code)
{
    m_commandCode.compare_exchange_strong(code, 0);
}

void TModem::Stop()
{
    m_stop = true;
    requestInterruption();
    QMutexLocker lock(&m_wakeMutex);
    m_woken = true;
    m_wake.wakeAll();
}

void TModem::StopWithReboot()
{
    m_rebootOnStop = true;
    Stop();
}

void TModem::waitForCommand(int ms)
{
    QMutexLocker lock(&m_wakeMutex);
    if (!m_woken && !m_stop)
        m_wake.wait(&m_wakeMutex, QDeadlineTimer(ms));
    m_woken = false;
}

qint64 TModem::msSinceLastSend() const
{
    return m_lastSend.isValid() ? m_lastSend.elapsed() : std::numeric_limits<qint64>::max() / 2;
}

void TModem::LogLine(const QString &text, bool visible, bool stamped)
{
    if (m_queue)
        m_queue->PostLog(text, visible, stamped);
}

void TModem::run()
{
    LogLine(QStringLiteral(" # Поток начал работу"));
    m_commandCode = 1;
    while (!isPortOpen() && !m_stop) {
        if (!OpenPort())
            break;
    }
    while (!m_stop) {
        const quint8 code = m_commandCode;
        try {
            if (m_device)
                m_device->RunCommand(code);
        } catch (const std::exception &e) {
            LogLine(QStringLiteral(" # Ошибка в работе: ") + QString::fromLocal8Bit(e.what()));
            Stop();
        } catch (...) {
            LogLine(QStringLiteral(" # Ошибка в работе: ") + QStringLiteral("неизвестная ошибка"));
            Stop();
        }
        // A command posted meanwhile runs at once; idle turns keep their rhythm.
        if (!m_stop && m_commandCode == 0)
            waitForCommand(m_idleTurnMs);
    }
    // A dead or broken line would only hold the disconnect for the reboot's attempts.
    if (m_rebootOnStop && isPortOpen() && m_device && !m_lineDead && !m_portFailed) {
        // The last exchange of a disconnect: nothing else runs on the port now,
        // but the panel may still be answering what the stop cut short.
        m_hangingUp = true;
        if (m_replyCutShort)
            settleLine();
        m_device->RebootPanel();
        m_hangingUp = false;
    }
    if (m_remoteLinkUp)
        HangUp();
    ClosePort();
    LogLine(QStringLiteral(" # Поток завершил работу"));
    if (m_device && m_queue && m_device->ui().disconnectButton)
        m_queue->PostClick(m_device->ui().disconnectButton);
}

bool TModem::isPortOpen() const
{
    return m_port && m_port->isOpen();
}

bool TModem::OpenPort()
{
    ClosePort();
    m_heldInput.clear();
    if (m_device)
        m_device->postToSplash(QStringLiteral("Открываем COM порт: ") + m_portName);
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(m_portName);
    bool ok = m_port->open(QIODevice::ReadWrite);
    if (ok) {
        // A pty refuses some line settings; the link works all the same.
        m_port->setBaudRate(19200);
        m_port->setDataBits(QSerialPort::Data8);
        m_port->setParity(QSerialPort::NoParity);
        m_port->setStopBits(isRemote() ? QSerialPort::OneStop : QSerialPort::TwoStop);
        m_port->setFlowControl(QSerialPort::NoFlowControl);
        m_port->setReadBufferSize(0);
        m_port->clearError();
    }
    if (!ok) {
        const QString why = SystemErrors::portError(m_port->error(), m_port->errorString());
        LogLine(QStringLiteral(" # !!! Ошибка открытия COM порта: ") + why);
        const QString advice = openFailureAdvice(m_port->error(), m_portName);
        if (!advice.isEmpty())
            LogLine(QStringLiteral(" # ") + advice);
        if (m_device)
            m_device->postToSplash(QStringLiteral("Ошибка при открытии COM порта: ") + m_portName +
                                   QStringLiteral("\n") + (advice.isEmpty() ? why : advice));
        m_port.reset();
        Stop();
        return false;
    }
    LogLine(QStringLiteral(" # Успешно открыли COM порт: ") + m_portName);
    if (m_device)
        m_device->postToSplash(QStringLiteral("Успешно открыли COM порт: ") + m_portName);
    return true;
}

void TModem::ClosePort()
{
    if (!isPortOpen()) {
        m_port.reset();
        return;
    }
    m_port->close();
    if (m_port->error() != QSerialPort::NoError && m_port->error() != QSerialPort::TimeoutError)
        LogLine(QStringLiteral(" # !!! Ошибка закрытия COM порта: ") +
                SystemErrors::portError(m_port->error(), m_port->errorString()));
    else
        LogLine(QStringLiteral(" # Успешно закрыли COM порт: ") + m_portName);
    m_port.reset();
}

void TModem::portError(const QString &prefix)
{
    const bool first = !m_portFailed.exchange(true);
    LogLine(prefix + (m_port ? SystemErrors::portError(m_port->error(), m_port->errorString())
                             : QStringLiteral("порт закрыт")));
    Stop();
    // An open port that fails to read or write has gone (the adapter was
    // pulled out): nothing more can be written, and the person should know
    // why the session ended.
    if (first) {
        const QString text = portLostMessage(m_portName);
        LogLine(QStringLiteral(" # ") + text);
        if (m_queue && m_commandCode.load() != 1)
            m_queue->PostMessage(text, MessageIcon::Critical);
    }
}

QString TModem::portLostMessage(const QString &portName)
{
    return QStringLiteral("Связь с панелью потеряна: порт %1 отключён").arg(portName);
}

QString TModem::openFailureAdvice(int error, const QString &portName)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("Порт %1 не найден: проверьте, что адаптер подключён").arg(portName);
    case QSerialPort::PermissionError: {
        // Refused: either the user may not use serial ports, or another
        // program holds this one.
        const QByteArray path = portName.toLocal8Bit();
        if (::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0 &&
            errno == EACCES)
            return QStringLiteral("Нет доступа к порту %1: пользователь не входит в группу "
                                  "dialout. Выполните «sudo usermod -aG dialout $USER» и войдите "
                                  "в систему заново")
                .arg(portName);
        return QStringLiteral("Порт %1 занят другой программой: закройте её и подключитесь снова")
            .arg(portName);
    }
    default:
        return {};
    }
}

bool TModem::writeBytes(const QString &text)
{
    if (!isPortOpen())
        return false;
    m_lastSend.start();
    m_awaitingReply = true;
    const QByteArray bytes = Cp1251::encode(text);
    if (m_port->write(bytes) != bytes.size())
        return false;
    while (m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(Timeouts::scaled(kWriteTimeoutMs)))
            return false;
    }
    if (!m_unanswered.isValid())
        m_unanswered.start();
    return true;
}

void TModem::WriteRaw(const QString &text)
{
    writeBytes(text);
}

void TModem::SendLine(const QString &command)
{
    if (!isPortOpen())
        return;
    LogLine(QStringLiteral("-> com: ") + LogMask::command(command));
    DrainInput();
    if (isStopping())
        return;
    if (!writeBytes(command + kCR))
        portError(QStringLiteral(" # !!! Ошибка при отправке команды COM порту: "));
}

bool TModem::readPending(QString &text)
{
    if (!isPortOpen()) {
        portError(QStringLiteral(" # !!! Ошибка при чтении данных из COM порта: "));
        return false;
    }
    // Pull what the driver holds now without waiting for more.
    m_port->waitForReadyRead(0);
    const auto err = m_port->error();
    if (err != QSerialPort::NoError && err != QSerialPort::TimeoutError) {
        portError(QStringLiteral(" # !!! Ошибка при чтении данных из COM порта: "));
        return false;
    }
    m_port->clearError();
    const QByteArray bytes = m_port->readAll();
    if (!bytes.isEmpty()) {
        m_unanswered.invalidate();
        text += Cp1251::decode(bytes);
    }
    return true;
}

bool TModem::waitReadable(int ms)
{
    if (ms <= 0 || !isPortOpen())
        return isPortOpen();
    if (m_port->bytesAvailable() > 0)
        return true;
    m_port->waitForReadyRead(ms);
    const auto err = m_port->error();
    if (err != QSerialPort::NoError && err != QSerialPort::TimeoutError) {
        portError(QStringLiteral(" # !!! Ошибка при чтении данных из COM порта: "));
        return false;
    }
    m_port->clearError();
    return true;
}

bool TModem::waitLoop(QString &text, int timeoutMs, bool extract, StopCheck stop,
                      const std::function<bool(const QString &)> &done, bool keepText)
{
    if (!keepText)
        text.clear();
    // A reception cut by the end of a read is taken when its end comes, in
    // this wait or a later one.
    QString held = extract ? std::exchange(m_heldInput, QString()) : QString();
    const auto keepHeld = qScopeGuard([&] {
        if (extract)
            m_heldInput = held;
    });
    const QDeadlineTimer deadline(Timeouts::scaled(timeoutMs));
    for (;;) {
        if ((stop == StopCheck::Stopping && isStopping()) ||
            (stop == StopCheck::AnyStop && m_stop)) {
            m_replyCutShort = m_replyCutShort || m_awaitingReply;
            return false;
        }
        if (extract) {
            QString fresh;
            if (!readPending(fresh))
                return false;
            text = ExtractEventLines(text + held + fresh, &held);
        } else if (!readPending(text)) {
            return false;
        }
        if (done(text)) {
            m_awaitingReply = false;
            return true;
        }
        const qint64 untilDead = msUntilDead();
        if (untilDead == 0) {
            declareLineDead();
            return false;
        }
        if (deadline.hasExpired())
            return false;
        qint64 slice = deadline.remainingTime();
        if (stop != StopCheck::None)
            slice = qMin<qint64>(slice, kStopSliceMs);
        if (untilDead > 0)
            slice = qMin(slice, untilDead);
        if (!waitReadable(int(qMax<qint64>(1, slice))))
            return false;
    }
}

bool TModem::WaitForMarker(QString &text, int timeoutMs, const QString &marker)
{
    return waitLoop(text, timeoutMs, true, StopCheck::Stopping, [&marker](const QString &t) {
        return t.contains(marker, Qt::CaseInsensitive);
    });
}

bool TModem::WaitForAnyMarker(QString &text, const QStringList &markers, int timeoutMs)
{
    return waitLoop(text, timeoutMs, false, StopCheck::AnyStop, [&markers](const QString &t) {
        for (const QString &m : markers)
            if (t.contains(m))
                return true;
        return false;
    });
}

bool TModem::WaitForData(QString &text, int timeoutMs)
{
    return waitLoop(text, timeoutMs, false, StopCheck::Stopping,
                    [](const QString &t) { return !t.isEmpty(); });
}

bool TModem::WaitForMarkerQuick(QString &text, int timeoutMs, const QString &marker)
{
    return waitLoop(text, timeoutMs, false, StopCheck::None, [&marker](const QString &t) {
        return t.contains(marker, Qt::CaseInsensitive);
    });
}

qint64 TModem::msUntilDead() const
{
    if (!m_unanswered.isValid() || m_patient > 0 || m_stop)
        return -1;
    const qint64 limit = Timeouts::scaled(qint64(Timeouts::DeadLineMs - kDeadLineSlackMs));
    return qMax<qint64>(0, limit - m_unanswered.elapsed());
}

void TModem::declareLineDead()
{
    // Ends the job and the session as a lost link does; the device tells the user.
    m_lineDead = true;
    LogLine(QStringLiteral(" # !!! Нет ответа от панели: линия молчит %1 с")
                .arg(double(m_unanswered.elapsed()) / 1000.0, 0, 'f', 1));
    Stop();
}

TModem::EchoChecked::EchoChecked(TModem &modem)
    : m_modem(modem)
{
    ++m_modem.m_echoChecked;
}

TModem::EchoChecked::~EchoChecked()
{
    --m_modem.m_echoChecked;
}

TModem::PatientWait::PatientWait(TModem &modem)
    : m_modem(modem)
{
    ++m_modem.m_patient;
}

TModem::PatientWait::~PatientWait()
{
    --m_modem.m_patient;
    // The wait is over: silence counts again from now, not from the search's start.
    if (m_modem.m_patient == 0 && m_modem.m_unanswered.isValid())
        m_modem.m_unanswered.restart();
}

void TModem::settleLine()
{
    const int kQuietMs = 150;
    const int kMaxMs = Timeouts::scaled(1500);
    const QDeadlineTimer limit(kMaxMs);
    QString text;
    // A slow panel may not have begun the answer the stop cut short: a quiet
    // moment now proves nothing, so the answer is awaited first.
    if (!WaitForData(text, kMaxMs))
        return;
    while (!limit.hasExpired() && WaitForData(text, kQuietMs)) {
    }
}

void TModem::DrainInput()
{
    if (!isPortOpen())
        return;
    QString fresh;
    if (!readPending(fresh) || fresh.isEmpty())
        return;
    const QString text =
        ExtractEventLines(std::exchange(m_heldInput, QString()) + fresh, &m_heldInput);
    int code = 0;
    CheckReply(false, text, code, Check::Link);
}

void TModem::SetRts()
{
    LogLine(QStringLiteral("SetRTS"));
    if (isPortOpen()) {
        m_port->setRequestToSend(true);
        m_port->clearError();
    }
}

void TModem::ClearRts()
{
    LogLine(QStringLiteral("ClrRTS"));
    if (isPortOpen()) {
        m_port->setRequestToSend(false);
        m_port->clearError();
    }
}
