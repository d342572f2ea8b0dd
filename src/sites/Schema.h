#pragma once

#include "sites/RegisterUrl.h"

#include <QStringList>

// The register's tables, one text for both engines; the engine only changes
// the id and byte column types. Version 1 lacked the sites' contact, panel
// and connection fields and their revision, and let an event in twice.
// The sites' search text is the program's case folding (SiteRegister fills it).
namespace Schema {

inline constexpr int Current = 2;
inline constexpr const char *AppMark = "velmar-sites";

// The statements that create the current schema in an empty database.
QStringList create(RegisterUrl::Engine engine);
// The statements that take a database of version from to from + 1.
QStringList migrate(RegisterUrl::Engine engine, int from);
// The engine's words for the placeholders {ID} and {BLOB}.
QString adapt(QString sql, RegisterUrl::Engine engine);

} // namespace Schema
