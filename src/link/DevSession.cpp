// The session: connect, authorize, keep alive, panel control.
#include "DevVelmar.h"

#include "Encodings.h"
#include "FirmwareBuilds.h"
#include "Identification.h"
#include "Modem.h"
#include "OutArray.h"
#include "PanelPage.h"
#include "Timeouts.h"

#include <QRegularExpression>
#include <QThread>

namespace {
// "+sp" is repeated until the panel answers clean; a chattering line must not hold us forever.
constexpr int kMaxStopRepeats = 50;
// Asks of one identification command before a line that garbles each answer
// its own way is given up.
constexpr int kIdentityAsks = 4;

const QString kVersionError = QStringLiteral("ОШИБКА при проверки версии!");
const QString kLinkFailure = QStringLiteral("ОШИБКА! Сбой соединения!");
} // namespace

// Also posted by RunCommand when a command loses the line, and used by Connect's failures whenever
// the line is dead, whatever step noticed it.
const QString TDevVelmar::NoAnswerMessage = QStringLiteral("Нет ответа от панели");

QString TDevVelmar::modeText(const QString &answer)
{
    // '1' is tested before '3', so an answer holding both gives the first text. Any answer with
    // neither, including an empty one, maps to "Рабочий".
    if (answer.contains(QLatin1Char('1')))
        return QStringLiteral("Добавления датчиков");
    if (answer.contains(QLatin1Char('3')))
        return QStringLiteral("Добавления брелков");
    return QStringLiteral("Рабочий");
}

void TDevVelmar::setMode(const QString &text)
{
    // The signal fires only when the text actually changes.
    if (text == m_mode)
        return;
    m_mode = text;
    Q_EMIT modeChanged(text);
}

void TDevVelmar::postMode(const QString &answer)
{
    const QString text = modeText(answer);
    m_queue->PostStatus(text, StatusPanels::Mode);
    // The stored mode and its signal are updated through a queued call rather than directly from
    // here.
    m_queue->PostCall([this, text] { setMode(text); });
}

// The fallback chain is the typed key, then fallback, then DefaultMasterKey, each dropped if it is
// non-numeric or negative. The result is zero-padded to at least 4 digits: "42" becomes "0042",
// while 12345 is sent in full as "12345".
QString TDevVelmar::keyToSend(const QString &keyText, const QString &fallback)
{
    bool ok = false;
    int key = keyText.trimmed().toInt(&ok, 10);
    if (!ok || key < 0)
        key = fallback.toInt(&ok, 10);
    if (!ok || key < 0)
        key = QString::fromLatin1(DefaultMasterKey).toInt();
    return QStringLiteral("%1").arg(key, 4, 10, QLatin1Char('0'));
}

int TDevVelmar::ChipTest() const
{
    // Compared in upper case, so the lower-case names that applyHardwareProbe stores match too.
    // Any other name gives -1.
    const QString chip = id.ChipName.toUpper();
    if (chip == QLatin1String("PIC18F67K22"))
        return 1;
    if (chip == QLatin1String("PIC18F6722"))
        return 0;
    return -1;
}

int TDevVelmar::ImageChoice(int fallback) const
{
    // The tests run in order and the first hit wins. ChipKind 1 gives 1 whatever the board.
    // BoardKind 2 gives 3 unless DkKind is 1, which gives 2.
    if (id.ChipKind == 1)
        return 1;
    if (id.BoardKind == 1)
        return 2;
    if (id.BoardKind == 2)
        return id.DkKind != 1 ? 3 : 2;
    return fallback;
}

void TDevVelmar::applyHardwareProbe(const QString &payload)
{
    // Character 4 of the payload picks the chip; a payload shorter than 5 characters gets the
    // second chip name, and ChipKind is then left as it was. With "xxxx11", once the build reaches
    // FirstBoardVariantBuild, the first chip and board variant 2 are taken.
    if (payload.size() >= 5 && payload[4] == QLatin1Char('1')) {
        id.ChipName = QStringLiteral("pic18f67k22");
        id.ChipKind = 2;
    } else {
        id.ChipName = QStringLiteral("pic18f6722");
    }
    const QChar variant = payload.size() >= 6 ? payload[5] : QLatin1Char('0');
    if (variant == QLatin1Char('1') && id.FirmwareBuild >= FirstBoardVariantBuild) {
        id.BoardKind = 2;
        id.DkKind = 2;
    }
}

// With no worker it returns false and an empty message. The reply gets 6000 ms to show a marker,
// and "OK" is tested first, so an answer that holds both "OK" and "ERR" counts as accepted.
bool TDevVelmar::Authorize(const QString &keyText, QString &message)
{
    message.clear();
    if (!m_worker)
        return false;
    const QString key = keyToSend(keyText, m_masterKeyFallback);
    // The exchange log is shown and saved: the key never appears in it.
    log(QStringLiteral("Авторизация: +id=****\r"));
    m_worker->WriteRaw(QStringLiteral("+id=") + key + QStringLiteral("\r"));
    QString answer;
    m_worker->WaitForAnyMarker(
        answer, {QStringLiteral("OK"), QStringLiteral("ERR"), QStringLiteral("IGN")}, 6000);
    log(QStringLiteral("Ответ: ") + answer);
    if (answer.contains(QLatin1String("OK")))
        return true;
    if (answer.contains(QLatin1String("ERR")))
        message = QStringLiteral("Неверный мастер-ключ!");
    else if (answer.contains(QLatin1String("IGN")))
        message = QStringLiteral("Команды будут игнорироваться минуту!");
    else
        message = NoAnswerMessage;
    return false;
}

// Asks up to kIdentityAsks times. A well-formed payload returns Taken at once. A silent worker
// gives Silent, and a refusal, empty reply or multi-attempt failure gives Refused. The same
// malformed answer heard twice in a row is accepted as the panel's own: "X1", "X2", "X2" returns
// Taken with payload "X2". Four different malformed answers return Garbled with an empty payload.
TDevVelmar::Identity TDevVelmar::askIdentity(const QString &command, const RequestOptions &options,
                                             QString &payload)
{
    QString previous; // the last answer out of shape, as it came
    for (int ask = 1; ask <= kIdentityAsks; ++ask) {
        payload.clear();
        if (stopping())
            return Identity::Refused;
        QString reply;
        const bool failed = m_worker->Exchange(command, reply, options.attempts, options.timeoutMs,
                                               options.endMarker, true);
        if (failed) {
            linkOk(reply);
            if (stopping())
                return Identity::Refused;
            if (m_worker->awaitingAnswer())
                return Identity::Silent;
            // A refusal, or an answer whose own attempts asked again already.
            if (options.attempts > 1 || RefusedLine(reply) || reply.trimmed().isEmpty())
                return Identity::Refused;
        } else if (!linkOk(reply)) {
            // A reply that arrives but fails linkOk cancels the operation.
            CancelRequested = true;
            return Identity::Refused;
        } else {
            payload = ExtractPayload(reply);
            if (Identification::wellFormed(command, payload))
                return Identity::Taken;
        }
        // The same answer twice is the panel's own, not the line's: it is
        // taken as the panel gave it.
        const QString heard = failed ? QLatin1Char('-') + reply : QLatin1Char('+') + payload;
        if (heard == previous)
            return failed ? Identity::Refused : Identity::Taken;
        previous = heard;
        if (ask < kIdentityAsks)
            log(QStringLiteral(" # Искажение на линии: ответ на ") + command +
                QStringLiteral(" искажён, команда повторяется"));
    }
    payload.clear();
    return Identity::Garbled;
}

void TDevVelmar::Connect()
{
    // Cleared so that a previously connected panel's values do not carry over.
    id.DkKind = 1;
    id.Imei.clear();
    // A dead line is the cause whatever step noticed it.
    auto fail = [this](const QString &message) {
        postToSplash(m_worker->lineDead() ? NoAnswerMessage : message);
        m_worker->Stop();
    };
    // A panel that does not know a probe answers "ERR" or nothing at all: after
    // a silent probe "+l" tells a quiet panel from a dead line.
    QString payload;
    bool lineSilent = false;
    bool lineGarbled = false; // an identification answer never came whole
    // True only for a request that failed without a stop while the worker was still waiting for an
    // answer.
    auto silent = [this](bool ok) { return !ok && !stopping() && m_worker->awaitingAnswer(); };
    auto askLine = [&] {
        QString mode;
        lineSilent = silent(Request(QStringLiteral("+l"), mode, {.endMarker = "OK\r"}));
    };
    // Once the line has proved silent or garbled, later probes are skipped. Each probe leaves its
    // answer in the shared payload.
    auto probe = [&](const QString &command) {
        if (lineSilent || lineGarbled || stopping())
            return false;
        switch (askIdentity(command, {.endMarker = "OK\r", .attempts = 1}, payload)) {
        case Identity::Taken:
            return true;
        case Identity::Silent:
            askLine();
            return false;
        case Identity::Garbled:
            lineGarbled = true;
            return false;
        case Identity::Refused:
            return false;
        }
        return false;
    };

    if (m_worker->isRemote() && !m_worker->DialRemote(modemBearer.load())) {
        m_worker->Stop();
        return;
    }
    postToSplash(QStringLiteral("Идёт проверка версии!"));
    // A garbled "+v" fails the connect here. A refused or silent one leaves payload empty and
    // fails just below.
    if (askIdentity(QStringLiteral("+v"), {.endMarker = "OK\r", .attempts = 6}, payload) ==
        Identity::Garbled) {
        fail(kLinkFailure);
        return;
    }
    if (payload.isEmpty()) {
        fail(kLinkFailure);
        return;
    }
    log(QStringLiteral(" # ") + payload);
    m_queue->PostStatus(payload, StatusPanels::Firmware);
    id.FirmwareText = payload;

    // The first number is ignored and the next two are taken: "2.10.145" gives FirmwareLine 10 and
    // FirmwareBuild 145. That text also passes the "14" test below.
    static const QRegularExpression versionRe(QStringLiteral("\\d+\\.(\\d+)\\.(\\d+)"));
    const auto m = versionRe.match(payload);
    if (!m.hasMatch()) {
        fail(kVersionError);
        return;
    }
    const QString whole = m.captured(0);
    id.FirmwareLine = quint16(m.captured(1).toUInt());
    id.FirmwareBuild = quint16(m.captured(2).toUInt());
    if (!whole.contains(QLatin1String("14")) && !whole.contains(QLatin1String("1.00"))) {
        fail(kVersionError);
        return;
    }
    if (whole.contains(QLatin1String("1.001"))) {
        id.FirmwareLine = 3;
        id.FirmwareBuild = OldVersionBuild;
    }
    if (id.FirmwareLine != 10) {
        fail(kVersionError);
        return;
    }

    QString keyText;
    if (m_ui.masterKeyText)
        runOnMain([&] { keyText = m_ui.masterKeyText(); });
    QString message;
    if (!Authorize(keyText, message)) {
        fail(message);
        return;
    }

    // Reset before the probes, so a build too old for them connects with these values and an empty
    // chip name.
    id.DkKind = id.ChipKind = id.BoardKind = 1;
    id.ChipName.clear();
    if (!RequestRetried(QStringLiteral("+l"), payload)) {
        fail(QStringLiteral("ОШИБКА! Не могу подключиться к панели."));
        return;
    }
    postMode(payload);

    // "+dk", "+IMEI" and "+vd" are asked only after "+vp" has answered.
    if (id.FirmwareBuild >= FirstHardwareProbeBuild && probe(QStringLiteral("+vp"))) {
        applyHardwareProbe(payload);
        if (id.FirmwareBuild >= FirstDkProbeBuild && probe(QStringLiteral("+dk"))) {
            bool ok = false;
            // The "+dk" payload must be a decimal number, or the connect fails. Zero maps to 1 and
            // anything else to 2.
            const int dk = payload.toInt(&ok, 10);
            if (!ok) {
                fail(kVersionError);
                return;
            }
            id.DkKind = dk != 0 ? 2 : 1;
        }
        if (id.FirmwareBuild >= FirstImeiBuild && probe(QStringLiteral("+IMEI"))) {
            id.Imei = payload;
            m_queue->PostStatus(QStringLiteral("IMEI: ") + payload, StatusPanels::Imei);
        }
        // Only logged: asked once, taken as it comes.
        if (id.FirmwareBuild >= FirstVdProbeBuild && !lineSilent && !lineGarbled && !stopping() &&
            silent(Request(QStringLiteral("+vd"), payload, {.endMarker = "OK", .attempts = 1})))
            askLine();
        m_queue->PostStatus(id.ChipName, StatusPanels::Chip);
    }
    if (lineSilent) {
        fail(NoAnswerMessage);
        return;
    }
    if (lineGarbled) {
        fail(kLinkFailure);
        return;
    }
    // The port failed or the line died during the probes: say so, rather
    // than leave the last progress text standing. A cancel needs no words.
    if (m_worker->lineDead() || m_worker->portFailed()) {
        fail(kLinkFailure);
        return;
    }

    // The build and line become public only after every check has passed.
    programBuild = id.FirmwareBuild;
    programLine = id.FirmwareLine;
    if (m_ui.adaptToPanel)
        runOnMain(m_ui.adaptToPanel);

    m_worker->finishCommand(1);
    // A stop at this point is reported only when the line died or the port failed; a plain cancel
    // stays silent.
    if (stopping()) {
        if (m_worker->lineDead() || m_worker->portFailed())
            postToSplash(m_worker->lineDead() ? NoAnswerMessage : kLinkFailure);
        return;
    }
    m_lastKeepAlive.restart();
    // KeepAlive multiplies this by 1000, so the interval is 5 seconds.
    KeepAliveInterval = 5;
    postToSplash(QStringLiteral("СОЕДИНЕНИЕ УСТАНОВЛЕНО"));
    if (m_ui.splashOk)
        m_queue->PostClick(m_ui.splashOk);
    if (m_ui.afterConnect) {
        const bool remote = m_worker->isRemote();
        if (remote)
            QThread::msleep(100);
        // afterConnect runs on the main thread and is told whether the link is remote.
        runOnMain([this, remote] { m_ui.afterConnect(remote); });
    }
}

bool TDevVelmar::ReadLoopLevel(int &value)
{
    QString payload;
    if (!Request(QStringLiteral("+c1"), payload))
        return false;
    bool ok = false;
    // The level comes back in hex: "1A" gives 26. On any failure value and m_loopLevel are left
    // unchanged.
    const int v = payload.trimmed().toInt(&ok, 16);
    if (!ok)
        return false;
    value = m_loopLevel = v;
    return true;
}

void TDevVelmar::KeepAlive()
{
    if (UpdateRunning || id.FirmwareLine != 10 || !m_worker)
        return;
    // Input is drained on every tick, even when no ping is due.
    m_worker->DrainInput();
    if (stopping())
        return;
    const qint64 interval = qint64(KeepAliveInterval) * 1000;
    // Both timers are cut to whole seconds before comparing, and the ping also needs quiet on the
    // line, so a busy link is not pinged. If Timeouts::scaled returned 5000, an elapsed 5999 ms
    // would count as 5000 and not pass yet; 6000 ms would.
    if (m_lastKeepAlive.elapsed() / 1000 * 1000 > Timeouts::scaled(interval) &&
        m_worker->msSinceLastSend() / 1000 * 1000 > Timeouts::scaled(keepAliveSilenceMs)) {
        log(QStringLiteral("  Поддержка связи с ретранслятором"), false, true);
        QString payload;
        if (Request(QStringLiteral("+l"), payload, {.endMarker = "OK\r"})) {
            postMode(payload);
        } else {
            if (m_ui.disconnectButton)
                m_queue->PostClick(m_ui.disconnectButton);
            log(QStringLiteral("Панель не отвечает"));
        }
        // The timer restarts after a failed ping as well, so the panel is not asked again on every
        // tick.
        m_lastKeepAlive.restart();
    }
    const TPanelPage *page = currentPage();
    // Re-read only after more than two whole seconds: 2999 ms counts as 2 and waits. The timer
    // restarts only on success, so a failed read is retried on the next tick.
    if (page && page->pageCode() == PageCode::Loops && m_lastLoopRead.elapsed() / 1000 > 2) {
        int level = 0;
        if (ReadLoopLevel(level)) {
            if (m_ui.loopLevel)
                m_ui.loopLevel(level);
            m_lastLoopRead.restart();
        } else if (!stopping()) {
            log(QStringLiteral(" # !!! Ошибка при чтении данных с АЦП"));
        }
    }
    if (onlineListening) {
        QString text;
        // Waits up to 1000 ms for a line ending; the text is not used here.
        m_worker->WaitForMarker(text, 1000, QStringLiteral("\r"));
    }
}

void TDevVelmar::StartPanel()
{
    m_worker->WriteRaw(QStringLiteral("+qt\r"));
    log(QStringLiteral("com<-+qt"));
    QString answer;
    // Waits up to 600 ms for "OK" and logs whatever arrived; the result is not checked.
    m_worker->WaitForMarkerQuick(answer, 600, QStringLiteral("OK"));
    log(answer);
}

void TDevVelmar::StopPanel()
{
    // A remote link does nothing here.
    if (m_worker->isRemote())
        return;
    for (int i = 0; i < 3; ++i)
        m_worker->WriteRaw(QStringLiteral("[\r"));
    for (int round = 0; round < kMaxStopRepeats && !stopping(); ++round) {
        m_worker->WriteRaw(QStringLiteral("+sp\r"));
        log(QStringLiteral("+sp"));
        QString answer;
        m_worker->WaitForMarker(answer, 200, QStringLiteral("OK"));
        log(answer);
        // One echoed "+sp" and one "OK" are removed; anything left over means noise, so "+sp" is
        // sent again. "+sp\r\nOK\r" ends the loop, while "OKOK" leaves "OK" behind and repeats.
        QString rest = answer;
        for (const char *word : {"+sp", "OK"}) {
            const qsizetype at = rest.indexOf(QLatin1String(word));
            if (at >= 0)
                rest.remove(at, qsizetype(qstrlen(word)));
        }
        if (rest.trimmed().isEmpty())
            return;
    }
}

void TDevVelmar::RebootPanel()
{
    m_worker->DrainInput();
    QString reply;
    // One attempt over a remote link and three locally, 6000 ms each, waiting for "OK". The
    // outcome is not checked, and input is drained again afterwards.
    m_worker->Exchange(QStringLiteral("+rb\r"), reply, m_worker->isRemote() ? 1 : 3, 6000,
                       QStringLiteral("OK"), true, true);
    m_worker->DrainInput();
}

void TDevVelmar::LampTest()
{
    QString reply;
    // Three attempts of 500 ms with no end marker; the reply is ignored.
    m_worker->Exchange(QStringLiteral("+t"), reply, 3, 500, QString(), false, true);
}

void TDevVelmar::RunCommand(quint8 code)
{
    if (!m_worker)
        return;
    // A job the dead line ended says why; a connect says it in its own dialog.
    struct DeadLineNotice
    {
        TDevVelmar *d;
        quint8 code;
        bool before;
        ~DeadLineNotice()
        {
            // Posts only when the line died during this command: before holds whether it was
            // already dead when the command started.
            if (!before && code != WorkerCommand::Connect && d->m_worker->lineDead() && d->m_queue)
                d->m_queue->PostMessage(NoAnswerMessage);
        }
    } notice{this, code, m_worker->lineDead()};
    // Idle ticks do not announce a command start.
    if (code != WorkerCommand::Idle && commandStarting)
        commandStarting(code);
    switch (code) {
    // Idle and Connect return without finishCommand, Connect calling it itself. RebootPanel stops
    // the worker instead.
    case WorkerCommand::Idle:
        KeepAlive();
        return;
    case WorkerCommand::Connect:
        Connect();
        return;
    case WorkerCommand::ReadPage:
        ReadPage();
        break;
    case WorkerCommand::WritePage:
        WritePage();
        break;
    case WorkerCommand::ReadAll:
        ReadAll();
        break;
    case WorkerCommand::WriteAll:
        WriteAll();
        break;
    case WorkerCommand::StartPanel:
        StartPanel();
        break;
    case WorkerCommand::StopPanel:
        StopPanel();
        break;
    case WorkerCommand::RebootPanel:
        RebootPanel();
        m_worker->Stop();
        return;
    case WorkerCommand::LampTest:
        LampTest();
        break;
    default:
        // A code with no registered handler does nothing, but finishCommand is still called for
        // it.
        if (const auto handler = m_commands.value(code))
            handler();
        break;
    }
    m_worker->finishCommand(code);
}
