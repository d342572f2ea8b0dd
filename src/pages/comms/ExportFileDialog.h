#pragma once

#include <QString>

class QWidget;

// The save dialog of the event tables' exports: .xls, .xlsx or .csv, the
// suffix following the chosen form. Empty when the installer cancels.
QString askExportFile(QWidget *parent, const QString &caption);
