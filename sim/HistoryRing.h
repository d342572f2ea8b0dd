#pragma once

#include <QMap>
#include <QString>

namespace sim {

// The panel's event history: a ring of 65536 slots of 39-character records
// and the pointer one past the newest record.
struct HistoryRing
{
    quint16 pointer = 0;
    QMap<quint16, QString> records; // only the slots ever written
    // What a slot never written (or erased) reads as: time and date unset.
    QString erased = QStringLiteral("31:63:63 31/15/63 FFFF 0000000000000000");

    QString record(quint16 index) const { return records.value(index, erased); }
    // Writes at the pointer and moves it on.
    void append(const QString &record);
    void erase();
    // count made-up records ending just before the pointer (oldest first).
    void generate(int count);
    // A well-formed record for index i, with a correct check digit; codes,
    // groups and delivery flags vary with i.
    static QString sample(int i);
};

} // namespace sim
