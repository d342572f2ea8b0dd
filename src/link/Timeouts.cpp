/*
 * Keeps one process-wide timeout factor in an atomic. The factor is seeded from the environment on
 * first use and can be replaced by setScale. Both scaled overloads multiply milliseconds by it.
 */
#include "Timeouts.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cmath>

namespace {
// Bounds keep a typing error from making every wait endless or instant.
constexpr double kMinScale = 0.001;
constexpr double kMaxScale = 100.0;

// Unparsable, infinite, zero or negative text falls back to 1.0. Anything else is clamped, so
// "0.00001" gives 0.001 and "500" gives 100.
double fromEnvironment()
{
    bool ok = false;
    const double f = qEnvironmentVariable("VELMAR_TIMEOUT_SCALE").trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(f) || f <= 0)
        return 1.0;
    return qBound(kMinScale, f, kMaxScale);
}

std::atomic<double> &factor()
{
    static std::atomic<double> f{fromEnvironment()};
    return f;
}
} // namespace

double Timeouts::scale()
{
    return factor().load();
}

void Timeouts::setScale(double f)
{
    factor() = (std::isfinite(f) && f > 0) ? qBound(kMinScale, f, kMaxScale) : 1.0;
}

long long Timeouts::scaled(long long ms)
{
    if (ms <= 0)
        return ms;
    const double s = scale();
    if (s == 1.0)
        return ms;
    // Rounded result, never below 1. For example, 10 ms at 0.001 gives 0.01, which rounds to 0 and
    // is raised to 1, so a positive wait never becomes zero.
    return qMax(1LL, qRound64(double(ms) * s));
}

int Timeouts::scaled(int ms)
{
    return int(scaled(static_cast<long long>(ms)));
}
