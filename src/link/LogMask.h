#pragma once

#include <QString>

// The exchange log is shown on screen and saved to files, so the values of
// secrets (master key, programming code, user codes, GPRS passwords, the
// radio system key) never appear in it in either direction.
namespace LogMask {
inline constexpr const char *Mask = "****";

// "+id=7486" -> "+id=****"; other commands unchanged.
QString command(const QString &command);
// The reply to a command that reads a secret keeps its echo and "OK" but not the value.
QString reply(const QString &command, const QString &reply);
} // namespace LogMask
