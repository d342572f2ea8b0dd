#pragma once

#include <QtGlobal>

// Worker command codes: the main thread posts one with TModem::SetCommand and
// the device object's dispatcher runs it. Codes the session does not handle
// itself are registered by the page that owns them, once each.
namespace WorkerCommand {
enum Code : quint8 {
    Idle = 0,
    Connect = 1,
    ReadPage = 3,
    WritePage = 4,
    ReadAll = 5,
    HistoryFromStart = 6,
    OwnNumber = 7,
    WriteAll = 8,
    SetClock = 9,
    HistoryBack = 10,
    HistoryForward = 13,
    HistoryFrom = 14,
    StartPanel = 15,
    AddKeyFob = 17,
    DeleteKeyFob = 18,
    AddSensor = 19,
    DeleteSensor = 20,
    StopPanel = 22,
    ClearHistory = 23,
    RebootPanel = 25,
    LampTest = 26,
    NewRadioSystem = 27,
    AddRelay = 30,
    DeleteRelay = 31,
    AddKeypad = 37,
    DeleteKeypad = 38,
    WriteFrequency = 39,
    RefreshStatusMap = 40,
    ClearRelays = 42,
    CompareWithPanel = 44, // the settings audit's shadow read
    SendFirmwareImage = 50, // the update window's transfer
    SendFirmwareFile = 51,  // a firmware file's transfer
};
} // namespace WorkerCommand
