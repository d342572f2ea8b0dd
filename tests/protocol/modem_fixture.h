#pragma once

#include "common/Rig.h"
#include "sim/ModemFront.h"

#include <QLineEdit>
#include <QStringList>

#include <memory>

// A remote worker that dials the simulated panel through the simulated GSM
// modem. The fixed waits of the link are shortened; the ones the exchanges
// themselves use stay real.
class ModemRig
{
public:
    static constexpr const char *Phone = "+79001234567";

    ModemRig();

    // Serves the queue until the progress line says the session is up, or the
    // worker has ended.
    bool connected(int timeoutMs);
    // Serves the queue until the worker has ended.
    bool finished(int timeoutMs);
    QString progressText() const { return progressTexts.value(progressTexts.size() - 1); }
    // How often the modem received this command line.
    int count(const QString &command) const;

    Rig rig;
    std::shared_ptr<sim::ModemFront> modem;
    // Every text the progress line showed, in order.
    QStringList progressTexts;

private:
    QLineEdit m_progress;
};
