/*
 * Loads and saves the simulator's panel state as JSON. loadState reads the file and copies the
 * current model under the mutex. It applies each member present to the copy through the read
 * helpers, which leave a target as it is when its key is absent and set the error on a wrong type.
 * The copy replaces the model only when every check passes. saveState snapshots the model into a
 * JSON object under the mutex and writes it through QSaveFile outside the lock. It stores history
 * records as an object keyed by four uppercase hex digits, a form loadState reads back.
 */
#include "PanelSim.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>

// The panel's state as a JSON file, so a test or a person sets a panel up in
// one step:
// {"version": "14.010.053", "board": 1, "chip": "6722", "key": "7486",
//  "mode": 0, "imei": "...", "dk": 0, "loopLevel": 512, "settings": {"o": "0050"},
//  "history": {"pointer": 3, "generate": 0, "records": ["...", "...", "..."]}}
// Every member is optional; a missing one keeps the current value. The
// history's "records" is a list laid just before the pointer (or from
// "first"), or an object of four-hex-digit indexes; "generate" makes that many
// sample records first; "erased" is what unwritten slots read as.

namespace sim {

namespace {
// An absent key succeeds and leaves out as it is. A fraction such as 2.5 fails because toInt gives
// 2.
bool readInt(const QJsonObject &o, const char *key, int &out, QString &error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isDouble() || v.toDouble() != double(v.toInt())) {
        error = QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(key));
        return false;
    }
    out = v.toInt();
    return true;
}

// A present value that is not a string, JSON null included, is an error.
bool readText(const QJsonObject &o, const char *key, QString &out, QString &error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isString()) {
        error = QStringLiteral("\"%1\" must be a string").arg(QLatin1String(key));
        return false;
    }
    out = v.toString();
    return true;
}

// A record may be malformed on purpose, but never longer than a reply can be.
bool readRecord(const QJsonValue &v, QString &out, QString &error)
{
    if (!v.isString() || v.toString().size() > 64) {
        error = QStringLiteral("history records must be strings of at most 64 characters");
        return false;
    }
    out = v.toString();
    return true;
}

bool readHistory(const QJsonObject &o, HistoryRing &ring, QString &error)
{
    // Without "pointer" the ring keeps its current pointer.
    int pointer = ring.pointer;
    int generate = 0;
    if (!readInt(o, "pointer", pointer, error) || !readInt(o, "generate", generate, error) ||
        !readText(o, "erased", ring.erased, error))
        return false;
    // A "generate" of 0x10000 covers the whole 16-bit index space.
    if (pointer < 0 || pointer > 0xFFFF || generate < 0 || generate > 0x10000) {
        error = QStringLiteral("history \"pointer\" must be 0..65535, \"generate\" 0..65536");
        return false;
    }
    ring.pointer = quint16(pointer);
    // Existing records are dropped, so a "history" member replaces the history instead of merging
    // into it. Listed records then overwrite generated ones that have the same index.
    ring.records.clear();
    ring.generate(generate);
    const QJsonValue records = o.value(QLatin1String("records"));
    if (records.isArray()) {
        const QJsonArray list = records.toArray();
        // By default the list ends just before the pointer. Pointer 3 with three records fills 0,
        // 1 and 2, while pointer 1 with three records starts at -2, and quint16 wraps this to
        // 65534, 65535 and 0.
        int first = pointer - int(list.size());
        if (!readInt(o, "first", first, error))
            return false;
        for (int i = 0; i < list.size(); ++i) {
            QString r;
            if (!readRecord(list.at(i), r, error))
                return false;
            // A later record with the same index overwrites the earlier one.
            ring.records.insert(quint16(first + i), r);
        }
    } else if (records.isObject()) {
        const QJsonObject map = records.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            bool ok = false;
            // Key "00A3" goes to slot 0xA3, while "A3" fails the length test.
            const uint index = it.key().toUInt(&ok, 16);
            QString r;
            if (!ok || it.key().size() != 4) {
                error = QStringLiteral("history index \"%1\" is not four hex digits").arg(it.key());
                return false;
            }
            if (!readRecord(it.value(), r, error))
                return false;
            ring.records.insert(quint16(index), r);
        }
    } else if (!records.isUndefined()) {
        error = QStringLiteral("history \"records\" must be a list or an object");
        return false;
    }
    return true;
}
} // namespace

bool PanelSim::loadState(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(path + QStringLiteral(": ") + f.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
    // Broken JSON reports the parser's message, and valid JSON that is not an object, such as
    // "[]", reports "not an object".
    if (!doc.isObject()) {
        setError(path + QStringLiteral(": ") +
                 (parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                               : QStringLiteral("not an object")));
        return false;
    }
    const QJsonObject o = doc.object();

    // Everything is checked before anything changes: a bad file leaves the panel as it was.
    QMutexLocker lock(&m_mutex);
    // All changes go to this copy, so any failure below leaves m_model untouched.
    PanelModel next = m_model;
    QString error;
    // The chip goes through its text form so that readText can overwrite it; it is parsed back
    // after the chain.
    QString chip = PanelModel::chipText(next.chip);
    // The && chain stops at the first failure, so error names only the first bad member.
    bool ok = readText(o, "version", next.versionText, error) &&
              readInt(o, "board", next.board, error) && readText(o, "chip", chip, error) &&
              readText(o, "key", next.masterKey, error) && readInt(o, "mode", next.mode, error) &&
              readText(o, "imei", next.imei, error) && readInt(o, "dk", next.dk, error) &&
              readInt(o, "loopLevel", next.loopLevel, error);
    if (ok && o.contains(QLatin1String("build"))) {
        int build = 0;
        ok = readInt(o, "build", build, error);
        // When both are given, "build" must still be an integer but is ignored in favour of
        // "version".
        if (ok && !o.contains(QLatin1String("version")))
            next.setBuild(build);
    }
    if (ok && next.board != 1 && next.board != 2) {
        error = QStringLiteral("\"board\" must be 1 or 2");
        ok = false;
    }
    if (ok) {
        const auto c = PanelModel::chipFromText(chip);
        if (c)
            next.chip = *c;
        else {
            error = QStringLiteral("\"chip\" must be \"6722\" or \"67k22\"");
            ok = false;
        }
    }
    if (ok && o.contains(QLatin1String("settings"))) {
        const QJsonValue sv = o.value(QLatin1String("settings"));
        if (!sv.isObject()) {
            error = QStringLiteral("\"settings\" must be an object");
            ok = false;
        } else {
            QMap<QString, QString> values;
            const QJsonObject so = sv.toObject();
            // The ok test stops the loop after the first non-string value, and the map collected
            // so far is then discarded.
            for (auto it = so.begin(); ok && it != so.end(); ++it) {
                if (!it.value().isString()) {
                    error = QStringLiteral("setting \"%1\" must be a string").arg(it.key());
                    ok = false;
                }
                values.insert(it.key(), it.value().toString());
            }
            if (ok)
                next.replaceSettings(values);
        }
    }
    if (ok && o.contains(QLatin1String("history"))) {
        const QJsonValue hv = o.value(QLatin1String("history"));
        if (!hv.isObject()) {
            error = QStringLiteral("\"history\" must be an object");
            ok = false;
        } else {
            ok = readHistory(hv.toObject(), next.history, error);
        }
    }
    // The message is prefixed with the path, as with the read errors above.
    if (!ok) {
        m_error = path + QStringLiteral(": ") + error;
        return false;
    }
    m_model = std::move(next);
    return true;
}

bool PanelSim::saveState(const QString &path) const
{
    QJsonObject o;
    {
        // The lock covers only the snapshot, so file writing does not hold the mutex.
        QMutexLocker lock(&m_mutex);
        o.insert(QStringLiteral("version"), m_model.versionText);
        o.insert(QStringLiteral("board"), m_model.board);
        o.insert(QStringLiteral("chip"), PanelModel::chipText(m_model.chip));
        o.insert(QStringLiteral("key"), m_model.masterKey);
        o.insert(QStringLiteral("mode"), m_model.mode);
        o.insert(QStringLiteral("imei"), m_model.imei);
        o.insert(QStringLiteral("dk"), m_model.dk);
        o.insert(QStringLiteral("loopLevel"), m_model.loopLevel);
        QJsonObject settings;
        for (auto it = m_model.settings().cbegin(); it != m_model.settings().cend(); ++it)
            settings.insert(it.key(), it.value());
        o.insert(QStringLiteral("settings"), settings);
        QJsonObject history;
        history.insert(QStringLiteral("pointer"), m_model.history.pointer);
        history.insert(QStringLiteral("erased"), m_model.history.erased);
        QJsonObject records;
        for (auto it = m_model.history.records.cbegin(); it != m_model.history.records.cend(); ++it)
            records.insert(QStringLiteral("%1").arg(it.key(), 4, 16, QLatin1Char('0')).toUpper(),
                           it.value());
        history.insert(QStringLiteral("records"), records);
        o.insert(QStringLiteral("history"), history);
    }
    // Written aside and renamed, so a failed save never leaves half a file.
    QSaveFile f(path);
    // The target is replaced only if open, write and commit all succeed; otherwise the earlier
    // file stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(o).toJson()) < 0 || !f.commit()) {
        setError(path + QStringLiteral(": ") + f.errorString());
        return false;
    }
    return true;
}

} // namespace sim
