#pragma once

#include <QString>

namespace sim {

class PanelModel;

// The radio devices the simulated panel holds: 32 sensor slots, 16 key fob
// slots, keypads 0..6 and radio relays 0..5. They live in the settings store
// under the names below, so a state file sets them up and every command
// handler (this page's deletions, the device pages' reads and writes) sees
// one memory:
//   "z01".."z20"  sensor record of 7 hex digits; slot + "FFFFF" is empty
//   "b01".."b10"  key fob record of 4 hex digits; fob + "FF" is empty
//   "L0".."L6"    keypad state digit; "6" is absent
//   "dl0".."dl5"  relay presence, "1" or "0"
namespace RadioDevices {

inline constexpr int Sensors = 32;
inline constexpr int KeyFobs = 16;
inline constexpr int Keypads = 7;
inline constexpr int Relays = 6;

QString sensorName(int slot); // 1..32
QString fobName(int slot);    // 1..16
QString keypadName(int number);
QString relayName(int number);

QString emptySensor(int slot);
QString emptyFob(int slot);

// An empty slot is one that was never set or holds the empty record.
QString sensor(const PanelModel &m, int slot);
QString fob(const PanelModel &m, int slot);
bool sensorPresent(const PanelModel &m, int slot);
bool fobPresent(const PanelModel &m, int slot);
bool keypadPresent(const PanelModel &m, int number);
bool relayPresent(const PanelModel &m, int number);
// Counts over all slots, for tests and state dumps.
int presentDevices(const PanelModel &m);

void setSensor(PanelModel &m, int slot, const QString &record);
void setFob(PanelModel &m, int slot, const QString &record);
void setKeypad(PanelModel &m, int number, bool present);
void setRelay(PanelModel &m, int number, bool present);

// The panel's device commands: "+z" / "+b" slot reads and writes, "+L" n
// "=?" / "=" state, "+dl" n relay deletion.
void install(PanelModel &m);

} // namespace RadioDevices
} // namespace sim
