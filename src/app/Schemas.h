#pragma once

#include "model/SettingSchema.h"

#include <QByteArray>
#include <QList>

// The pages whose settings are declared in a schema, one line a page.
QList<const PageSchema *> pageSchemas();
// "--settings-schema": every schema as JSON, page titles from the registry.
QByteArray settingsSchemaJson();
