#pragma once

#include "RadioDevicePage.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class IniFile;
class QWidget;
class TDevVelmar;
class SearchMessageDialog;

// Registration and deletion of radio devices: the search dialog, the panel's
// adding modes and the worker commands that run them. Device pages only call
// add/remove from their slot buttons and show what the worker tells them
// through IRadioDevicePage.
namespace RadioEnrolment {

struct Request
{
    RadioDevice kind = RadioDevice::Sensor;
    int number = 1; // as the page shows it: sensor 1..32, fob 1..16, keypad 1..6, relay 1..5
    int partitionIndex = 0; // sensor: index of its partition box
    int delayIndex = 0;     // sensor: index of its delay box
    quint8 fobMask = 0;     // key fob: bit i set when partition box i+1 is checked
};

// Once per device object: registers the worker commands of every kind.
void attach(TDevVelmar *dev);

// Main thread, from a slot's "Добавить" / "Удалить" button. Asks what has to be
// asked, shows the search dialog and posts the kind's worker command; does
// nothing without a session.
void add(TDevVelmar &dev, QWidget *page, const Request &request);
void remove(TDevVelmar &dev, QWidget *page, const Request &request);

// What the program's options and the tests set, after attach().
struct Settings
{
    // The program's "current.ini". Its "advanceAdd" of section "formMessage"
    // is read at every sensor add: a sensor's add first offers a custom alarm
    // period.
    const IniFile *config = nullptr;
    // Main thread: the operating mode the window shows; empty: the session's mode.
    std::function<QString()> shownMode;
    int foundPauseMs = 1500;   // the found message stays before the working mode returns
    int pieceMs = 500;         // the longest wait for one piece of the panel's answer
    int deadLineMs = 18000;    // a deletion that gets not even an echo back
    int relayTimeoutMs = 6000; // "+dl" per attempt
};
// Null before attach().
Settings *settings(TDevVelmar &dev);
// The search dialog; null until the first add.
SearchMessageDialog *dialog(TDevVelmar &dev);
// "true" or "1" in the start-up settings.
bool optionOn(const QString &value);

} // namespace RadioEnrolment
