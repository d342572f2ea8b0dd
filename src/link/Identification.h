#pragma once

#include <QStringView>

// The answers that identify a panel have a shape a sound line keeps: a
// version of fixed-width fields, the hardware word, a number, an IMEI. An
// answer out of shape may be the line's doing, so the session asks again.
namespace Identification {
// Whether payload (the trimmed text before "OK") has the shape the panel
// gives command; commands that identify nothing take any payload.
bool wellFormed(QStringView command, QStringView payload);
} // namespace Identification
