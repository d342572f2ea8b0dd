#pragma once

#include "HistoryRing.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <limits>
#include <optional>

namespace sim {

struct FirmwareReceiver;

// What the panel answers to one command line, before framing (see Framing.h).
struct Answer
{
    enum class Kind {
        Ok,      // echo, "OK"
        Payload, // echo, payload, "OK"
        Err,     // echo, "ERR"
        Raw,     // echo (optional), then text exactly as given
        None     // nothing at all
    };
    Kind kind = Kind::Ok;
    QString text; // the payload for Payload, the whole answer for Raw
    bool echo = true;
    int thinkMs = 0;   // pause between the echo and the rest, as a panel at work makes
    QString lead = {}; // sent at once after the echo, before that pause

    static Answer ok() { return {Kind::Ok, {}, true}; }
    static Answer payload(const QString &p) { return {Kind::Payload, p, true}; }
    static Answer err() { return {Kind::Err, {}, true}; }
    static Answer raw(const QString &t, bool withEcho = true) { return {Kind::Raw, t, withEcho}; }
    static Answer none() { return {Kind::None, {}, false}; }
};

// What a written value must look like for the panel to take it.
struct Validation
{
    enum class Digits { Any, Hex, Decimal };
    int width = 0;    // exact number of characters; 0: any
    int maxWidth = 0; // at most this many characters; 0: no limit
    Digits digits = Digits::Any;
    qint64 min = std::numeric_limits<qint64>::min();
    qint64 max = std::numeric_limits<qint64>::max();
    bool readOnly = false;

    // Upper-case hex digits of exactly that width (width 0: any width).
    static Validation hex(int width, qint64 lo = 0, qint64 hi = std::numeric_limits<qint64>::max());
    // Decimal digits of exactly that width (width 0: any width), within [lo, hi].
    static Validation decimal(int width, qint64 lo = 0,
                              qint64 hi = std::numeric_limits<qint64>::max());
    // Free text of at most maxLen characters (0: no limit).
    static Validation text(int maxLen = 0);
    static Validation readOnlyValue();

    bool accepts(const QString &value) const;
};

class PanelModel;
// A command that is not a plain get/set. Returns nothing to let the next
// handler (or the settings store) have the command. Runs with the simulator's
// lock held: it may use the model, never the PanelSim.
using Handler = std::function<std::optional<Answer>(PanelModel &model, const QString &command)>;

// The panel's state and how it answers one command line. Not thread-safe:
// PanelSim guards it with its mutex.
class PanelModel
{
public:
    enum class AuthMode { Normal, Silent };
    enum class Chip { Pic6722, Pic67k22 };

    PanelModel();

    // Answers one command (the line without its line end) and updates the state.
    Answer answer(const QString &command);

    // The extension points: one line per setting, one call per custom command.
    void registerSetting(const QString &name, const QString &defaultValue,
                         const Validation &validation = {});
    // A later registration of the same prefix replaces the earlier one; among
    // matching prefixes the longest is tried first.
    void registerHandler(const QString &prefix, Handler handler);
    bool isKnownSetting(const QString &name) const { return m_known.contains(name); }

    // Settings store, case-sensitive names. Names present here are served even
    // when not registered (tests and state files may add them).
    QString setting(const QString &name) const { return m_settings.value(name); }
    bool hasSetting(const QString &name) const { return m_settings.contains(name); }
    void setSetting(const QString &name, const QString &value) { m_settings[name] = value; }
    const QMap<QString, QString> &settings() const { return m_settings; }
    void replaceSettings(const QMap<QString, QString> &values);

    // Identity and session state.
    QString versionText = QStringLiteral("14.010.053");
    int board = 1; // 1 standard, 2 dry-contact variant
    Chip chip = Chip::Pic6722;
    QString masterKey = QStringLiteral("7486");
    AuthMode authMode = AuthMode::Normal;
    int mode = 0; // "+l": 0 working, 1 sensor enrolment, 3 key fob enrolment
    QString imei = QStringLiteral("356938035643809");
    int dk = 0;
    QString vdText = QStringLiteral("Velmar GSM 19.05.2021");
    int loopLevel = 0x0200;
    int loopDrift = 0;                          // each "+c1" moves the level by up to this much
    int lockoutMs = 60 * 1000;                  // "IGN" period after three wrong keys
    std::shared_ptr<FirmwareReceiver> firmware; // FirmwareCommands.cpp
    bool authorized = false;
    int wrongKeys = 0;
    QDeadlineTimer lockout{QDeadlineTimer::Forever};
    HistoryRing history;
    bool locked() const { return m_lockedOut && !lockout.hasExpired(); }

    void setBuild(int build);
    static QString chipText(Chip c) { return c == Chip::Pic67k22 ? "67k22" : "6722"; }
    static std::optional<Chip> chipFromText(const QString &text);
    QString vpPayload() const;

private:
    Answer answerCommand(const QString &command);
    std::optional<Answer> answerSession(const QString &command);
    std::optional<Answer> answerSetting(const QString &command);
    Answer authorize(const QString &key);
    QString nextLoopLevel();

    struct Known
    {
        QString defaultValue;
        Validation validation;
    };
    QHash<QString, Known> m_known;
    QMap<QString, QString> m_settings;
    QList<QPair<QString, Handler>> m_handlers; // longest prefix first
    bool m_lockedOut = false;
    quint32 m_driftState = 0x2545F491u;
};

// The table of known settings and the hooks of the pages' own commands; page
// work adds its lines there (SettingsTable.cpp).
void installExtensions(PanelModel &model);

} // namespace sim
