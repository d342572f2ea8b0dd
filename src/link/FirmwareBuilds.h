#pragma once

// Firmware builds of the panel and what each brought. Every decision about
// what a panel can do compares its build with one of these; a value stands
// once for each thing it brought, so a gate reads as what it guards.

// "+dw": the arming delay.
inline constexpr int FirstArmingDelayBuild = 28;
// "+vp": the chip and board probe at connect.
inline constexpr int FirstHardwareProbeBuild = 30;
// Fire partitions, the fire siren columns and "+dn".
inline constexpr int FirstFireBuild = 30;
// Sensor type 2 is a smoke detector (no zone type).
inline constexpr int FirstSmokeSensorBuild = 30;
// The buzzer group of the general page.
inline constexpr int FirstBuzzerBuild = 30;
// "+dp": events on loops.
inline constexpr int FirstLoopEventsBuild = 30;
// The "+vp" answer tells the second board apart.
inline constexpr int FirstBoardVariantBuild = 33;
// Radio keypads: their page, and the radio reset deletes them.
inline constexpr int FirstKeypadBuild = 33;
// The low battery note of the system events page.
inline constexpr int FirstBatteryNoteBuild = 35;
// "+dk": the probe at connect.
inline constexpr int FirstDkProbeBuild = 36;
// Radio relays: their pages, and the radio reset deletes them.
inline constexpr int FirstRelayBuild = 38;
// "+du": the battery report of the radio system.
inline constexpr int FirstBatteryReportBuild = 42;
// "+dr": charge flags on the sensor status map.
inline constexpr int FirstChargeBuild = 42;
// The additional auto-test in hours and minutes, and the panel tamper event.
inline constexpr int FirstDeltaTestBuild = 44;
// "+di": the type of the sensors in use.
inline constexpr int FirstSensorTypeBuild = 47;
// "+IMEI" at connect, the IMEI ident protocol and "tell your number".
inline constexpr int FirstImeiBuild = 49;
// Showcase partitions ("+dx"); codes and fobs of a showcase keep to it.
inline constexpr int FirstShowcaseBuild = 50;
// "+dy": tamper events of radio devices.
inline constexpr int FirstTamperBuild = 50;
// "+vd": asked at connect, only logged.
inline constexpr int FirstVdProbeBuild = 50;
// The wait for the server on the GPRS page.
inline constexpr int FirstServerWaitBuild = 52;
// Frequency ranges: their page.
inline constexpr int FirstRangesBuild = 54;
// A dry-contact loop as a panic button.
inline constexpr int FirstKtsBuild = 54;
// The fire-possibility column of the partitions page.
inline constexpr int FirstFirePossibleColumnBuild = 54;
// Arming without a link on direction 1.
inline constexpr int FirstNoLinkArmingBuild = 54;

// A build apart: no status map, no "OK2" partition flag, no firmware update.
inline constexpr int LimitedBuild = 18;
// What a "1.001" version counts as (with line 3, which is refused).
inline constexpr int OldVersionBuild = 39;
// The program-wide build before any panel: every gate open.
inline constexpr int NoPanelBuild = 999;
