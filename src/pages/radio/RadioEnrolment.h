#pragma once

#include "RadioDevicePage.h"

#include <QtGlobal>

class QWidget;
class TDevVelmar;

// Registration and deletion of radio devices: the search dialog, the panel's
// adding modes and the worker commands that run them. Device pages only call
// add/remove from their slot buttons and show what the worker tells them
// through IRadioDevicePage.
namespace RadioEnrolment {

struct Request
{
    RadioDevice kind = RadioDevice::Sensor;
    int number = 1;        // as the page shows it: sensor 1..32, fob 1..16, keypad 1..6, relay 1..5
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

} // namespace RadioEnrolment
