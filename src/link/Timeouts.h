#pragma once

// Every timeout of the link and the session goes through scaled(): one factor
// shortens them all at once for runs against the simulator. The factor comes
// from the environment variable VELMAR_TIMEOUT_SCALE (default 1, the real
// values); it is read once.
namespace Timeouts {

// A live panel echoes every command at once: this long without a single byte
// after a command means the line is dead.
inline constexpr int DeadLineMs = 18000;

double scale();
// For tests that run the link in-process; any thread, before the waits start.
void setScale(double factor);
// ms times the factor, at least 1 ms for a positive ms.
int scaled(int ms);
long long scaled(long long ms);

} // namespace Timeouts
