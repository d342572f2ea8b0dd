#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

// The sensor status map: what the panel's "+sz1".."+sz4" and "+dr" answers
// mean for the cells of the 12 x 17 grid. Sensors 1..16 fill columns 0..5,
// sensors 17..32 columns 6..11; row 0 is the header.
namespace StatusMapCodec {

inline constexpr int Sensors = 32;
inline constexpr int Half = 16;
inline constexpr int Columns = 12;
inline constexpr int Rows = 17;
inline constexpr int MinItems = 10;

// Cell colours; Normal is the grid's own drawing.
inline constexpr QRgb Normal = 0;
inline constexpr QRgb Green = qRgb(0, 255, 0);
inline constexpr QRgb Red = qRgb(255, 0, 0);
inline constexpr QRgb Orange = qRgb(255, 128, 0);
inline constexpr QRgb Grey = qRgb(128, 128, 128);
inline constexpr QRgb White = qRgb(255, 255, 255);

// Columns of one half, relative to its first column.
enum Column { Number = 0, Main = 1, Tamper = 2, Loop = 3, Charge = 4, Attenuation = 5 };

// Grid place of a sensor's cell.
int column(int sensor, Column c);
int row(int sensor);

// The sensors one refresh covers: all after a restart of the cycle, then
// the halves in turn.
struct Range
{
    int first = 1;
    int last = Sensors;
};
Range refreshRange(int counter);

// An answer split at blanks.
QStringList items(const QString &payload);
// Whether an answer begins with a digit (the second half's answers must).
bool startsWithDigit(const QString &payload);

// The state byte of a "+sz1"/"+sz2" item: hex from the third character.
// Empty with error filled when it is not one.
std::optional<quint8> stateByte(const QString &item, QString *error = nullptr);
// The attenuation of a "+sz3"/"+sz4" item: decimal from the third
// character, above 110 reduced by 100.
std::optional<int> attenuation(const QString &item);

struct SensorCells
{
    QString number;
    QRgb main = Normal, tamper = Normal, loop = Normal;
    QRgb attenuation = White;
    QString attenuationText = QStringLiteral(" ");
};
// One sensor from its two items; an absent item is a sensor without data.
// error is filled when the state item could not be read (flags taken as 0).
SensorCells sensorCells(int sensor, const std::optional<QString> &stateItem,
                        const std::optional<QString> &attenuationItem, QString *error = nullptr);

// The charge cell from the sensor's "+dr" character (0 when the answer is
// too short) and its attenuation cell's colour.
QRgb chargeColour(QChar flag, QRgb attenuationColour);

} // namespace StatusMapCodec
