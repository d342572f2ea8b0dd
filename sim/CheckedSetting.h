#pragma once

#include <QString>

namespace sim {

class PanelModel;

// The build the panel reports: NN of "14.010.0NN".
int buildOf(const PanelModel &m);

// A setting the store serves; writes must match pattern, and panels older
// than minBuild do not know the command at all ("ERR").
void registerChecked(PanelModel &m, const QString &name, const QString &factory,
                     const QString &pattern, int minBuild = 0);

} // namespace sim
