#pragma once

#include <QChar>

class TDevVelmar;

// The kinds of radio device the panel holds.
enum class RadioDevice { Sensor, KeyFob, Keypad, Relay };

// A page that shows radio devices (sensors, key fobs, keypads, relays). The
// radio system reset and the device deletions tell it which slot the panel
// emptied, so it can show the slot empty without a new read.
class IRadioDevicePage
{
public:
    virtual ~IRadioDevicePage() = default;
    // Worker thread; the page changes its controls through the queue. number
    // is the slot (1..32 sensors, 1..16 fobs) or the panel's number (keypads
    // 0..6, relays 0..5).
    virtual void radioDeviceDeleted(TDevVelmar &dev, RadioDevice kind, int number) = 0;
    // Worker thread: a registration put a device in this slot (number as the
    // page shows it, 1-based). typeCode is the sensor's type digit from the
    // panel's answer ('\0' for other kinds and when the answer had none).
    virtual void radioDeviceAdded(TDevVelmar &dev, RadioDevice kind, int number, QChar typeCode)
    {
        Q_UNUSED(dev) Q_UNUSED(kind) Q_UNUSED(number) Q_UNUSED(typeCode)
    }
    // Worker thread: a registration found the device already in the panel
    // under this number. Nothing about it changed; by default as added.
    virtual void radioDevicePresent(TDevVelmar &dev, RadioDevice kind, int number)
    {
        radioDeviceAdded(dev, kind, number, QChar());
    }
};
