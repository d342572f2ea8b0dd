#pragma once

#include "model/SettingSchema.h"

#include <QByteArray>
#include <QList>

#include <functional>

// The schema as JSON for integrators: one object per setting (id, page code
// and title, kind, commands, default, caption, limits, build gate, secret,
// file key) and per record command.
QByteArray schemaJson(const QList<const PageSchema *> &schemas,
                      const std::function<QString(int pageCode)> &pageTitle);
