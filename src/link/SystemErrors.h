#pragma once

#include <QFileDevice>
#include <QSerialPort>
#include <QString>

// Errors of the operating system as the installer reads them: our words
// first, the system's own text after in brackets, for example
// "Порт недоступен (Inappropriate ioctl for device)".
namespace SystemErrors {

QString portError(QSerialPort::SerialPortError error, const QString &system);
// Lower case, to follow "Не удалось записать файл X: ".
QString fileError(QFileDevice::FileError error, const QString &system);
// The system text alone, put into our words where we know it.
QString systemText(const QString &system);

} // namespace SystemErrors
