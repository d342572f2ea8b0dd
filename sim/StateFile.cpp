#include "PanelSim.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>

// The panel's state as a JSON file, so a test or a person sets a panel up in
// one step:
// {"version": "14.010.053", "board": 1, "chip": "6722", "key": "7486",
//  "mode": 0, "imei": "...", "dk": 0, "loopLevel": 512, "settings": {"o": "0050"}}
// Every member is optional; a missing one keeps the current value.

namespace sim {

namespace {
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
    if (!doc.isObject()) {
        setError(path + QStringLiteral(": ") +
                 (parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                               : QStringLiteral("not an object")));
        return false;
    }
    const QJsonObject o = doc.object();

    // Everything is checked before anything changes: a bad file leaves the panel as it was.
    QMutexLocker lock(&m_mutex);
    PanelModel next = m_model;
    QString error;
    QString chip = PanelModel::chipText(next.chip);
    bool ok = readText(o, "version", next.versionText, error) &&
              readInt(o, "board", next.board, error) && readText(o, "chip", chip, error) &&
              readText(o, "key", next.masterKey, error) && readInt(o, "mode", next.mode, error) &&
              readText(o, "imei", next.imei, error) && readInt(o, "dk", next.dk, error) &&
              readInt(o, "loopLevel", next.loopLevel, error);
    if (ok && o.contains(QLatin1String("build"))) {
        int build = 0;
        ok = readInt(o, "build", build, error);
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
    }
    // Written aside and renamed, so a failed save never leaves half a file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(o).toJson()) < 0 || !f.commit()) {
        setError(path + QStringLiteral(": ") + f.errorString());
        return false;
    }
    return true;
}

} // namespace sim
