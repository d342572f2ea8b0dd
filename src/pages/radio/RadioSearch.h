#pragma once

#include "RadioDevicePage.h"

#include <QChar>
#include <QString>

// What the panel is told to search for, and what its answers mean, for each
// kind of radio device. Pure functions: the worker loops feed them the text
// collected since the registration command and act on the verdict.
namespace RadioSearch {

// How many of the kind the panel holds: sensors 32, key fobs 16, keypads 6, relays 5.
int deviceCount(RadioDevice kind);

// Operating modes: the working one and the adding mode of each kind.
inline constexpr int WorkingMode = 0;
int addingMode(RadioDevice kind);
QString modeCommand(int mode);

// "+L" registration commands. Numbers as the pages show them (from 1).
// The sensor's delay is sent as the delay list's index times 5.
QString sensorCommand(int slot, int partitionIndex, int delayIndex);
QString fobCommand(int slot, quint8 partitionMask);
QString keypadCommand(int number);
QString relayCommand(int number);
// The custom alarm period of the next sensor: seconds 5..60 (other values
// are brought into that range) sent in half seconds.
QString periodCommand(int seconds);
// The period edit's text as seconds: empty or below 5 gives 5, above 60 gives 60.
int periodSeconds(const QString &text);

// What the searching loop waits for in each piece.
QString marker(RadioDevice kind, int number);

struct Verdict
{
    enum Kind {
        Searching, // nothing decisive yet
        NotFound,  // the panel heard nothing; it goes on listening
        Present,   // the device is already in the panel, under `number`
        Found,     // registered in `number`
        Failed,    // the panel refused or answered what cannot be read
    };
    Kind kind = Searching;
    int number = 0;  // as the pages show it (from 1)
    QChar typeCode;  // sensors: the type digit of the panel's record
    QString message; // for the search dialog

    bool ends() const { return kind == Present || kind == Found || kind == Failed; }
    bool operator==(const Verdict &) const = default;
};

// collected: everything the panel sent since the registration command.
Verdict sensor(int slot, const QString &collected);
Verdict fob(int slot, const QString &collected);
Verdict keypad(int number, const QString &collected);

// The radio relay answers its number first ("r01" for relay 1) and then,
// once the relay was heard, the number with the 36 characters it was sent.
inline constexpr int RelayAckLength = 3;
QString relayAck(int number);
// After the acknowledgement has been taken off the collected text.
Verdict relay(int number, const QString &collected);

// Failure texts of the dialog and the log.
QString addFailure(RadioDevice kind);
QString deleteFailure(RadioDevice kind);
QString searchingText(RadioDevice kind);

} // namespace RadioSearch
