#include "PanelModel.h"

namespace sim {

// Plain settings: one line each, name (case-sensitive, without "+"), factory
// value and what a write must look like, for example
//     m.registerSetting("o", "0050", Validation::hex(4));
static void registerKnownSettings(PanelModel &m)
{
    Q_UNUSED(m);
}

void installCommonCommands(PanelModel &m);       // CommonCommands.cpp
void installSystemEventsCommands(PanelModel &m); // SystemEventsCommands.cpp
void installFirmwareCommands(PanelModel &m);     // FirmwareCommands.cpp
void installHistoryCommands(PanelModel &m);      // HistoryCommands.cpp
void installRadioSystemCommands(PanelModel &m);  // RadioSystemCommands.cpp
void installChannelsCommands(PanelModel &m);     // ChannelsCommands.cpp
void installGprsCommands(PanelModel &m);         // GprsCommands.cpp
void installSmsCommands(PanelModel &m);          // SmsCommands.cpp
void installLoopsCommands(PanelModel &m);        // LoopsCommands.cpp
void installPartitionsCommands(PanelModel &m);   // PartitionsCommands.cpp
void installCodesCommands(PanelModel &m);        // CodesCommands.cpp
void installRelayCommands(PanelModel &m);        // RelayCommands.cpp
void installEnrolmentCommands(PanelModel &m);    // EnrolmentCommands.cpp
void installSensorCommands(PanelModel &m);       // SensorCommands.cpp
void installKeyFobCommands(PanelModel &m);       // KeyFobCommands.cpp
void installKeypadCommands(PanelModel &m);       // KeypadCommands.cpp
void installStatusMapCommands(PanelModel &m);    // StatusMapCommands.cpp
void installRangeCommands(PanelModel &m);        // RangeCommands.cpp

// Commands that are not a plain get/set: each page adds its install call here.
void installExtensions(PanelModel &model)
{
    registerKnownSettings(model);
    installCommonCommands(model);
    installSystemEventsCommands(model);
    installFirmwareCommands(model);
    installHistoryCommands(model);
    installRadioSystemCommands(model);
    installChannelsCommands(model);
    installGprsCommands(model);
    installSmsCommands(model);
    installLoopsCommands(model);
    installPartitionsCommands(model);
    installCodesCommands(model);
    installRelayCommands(model);
    installEnrolmentCommands(model);
    // After the radio system's device memory: these replace its plain "+z"/"+b".
    installSensorCommands(model);
    installKeyFobCommands(model);
    installKeypadCommands(model);
    installStatusMapCommands(model);
    installRangeCommands(model);
}

} // namespace sim
