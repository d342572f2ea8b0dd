#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// A time as the panel or the log wrote it: the clock's reading in no time
// zone. Exports take it as it stands; a local QDateTime costs a zone lookup
// per row, which tells over a ring of 65,535 records.
struct WallTime
{
    QDate date;
    QTime time;

    QDateTime local() const { return QDateTime(date, time); }
};
