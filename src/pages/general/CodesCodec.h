#pragma once

#include <QList>
#include <QString>

#include <optional>

// Payloads of the codes page and the commands that write them: the code
// count "+k", the programming code "+fmr"/"+fmw=", the code records "+k"n.
// Pure functions.
namespace CodesCodec {

inline constexpr int Rows = 10;
inline constexpr int Partitions = 6;
// What a free row is sent as.
inline const QString FreeCode = QStringLiteral("3062");

// One code row: used when it serves at least one partition.
struct CodeRecord
{
    QString code = FreeCode; // four digits
    unsigned mask = 0;       // bit 0 = partition 1 ... bit 5 = partition 6
    bool duress = false;
    bool used() const { return mask != 0; }
    bool partition(int p) const { return mask & (1u << p); }
    bool operator==(const CodeRecord &) const = default;
};

// The field rule of a code edit: blanks count as "0", four digits, a text
// that is not a number becomes "0000".
QString fieldText(const QString &typed);

// "+k": the number of codes stored, hexadecimal, at most Rows.
std::optional<int> decodeCount(const QString &payload);
// "+fmr": its first four characters, which must be digits.
std::optional<QString> decodeProgrammingCode(const QString &payload);
// "+k"n: code (4 digits), one character not looked at, the partition mask
// (2 hexadecimal digits), "1" for duress. Characters after the eighth are
// not looked at.
std::optional<CodeRecord> decodeRecord(const QString &payload);
// The written record: code, mask as two upper-case hexadecimal digits, "1"/"0".
QString encodeRecord(const CodeRecord &record);

QString recordReadCommand(int index); // index 0..9
QString recordWriteCommand(int index, const CodeRecord &record);
QString countCommand(int count);
QString programmingCodeCommand(const QString &code);

// A row as the page collects it: a free row is the free code with nothing else.
CodeRecord collected(const QString &codeText, unsigned mask, bool duress);
// Any row, used or free, carries the programming code.
bool clashes(const QList<CodeRecord> &rows, const QString &programmingCode);
// Later used rows with the code of an earlier used row are freed, then the
// used rows move up in their order; the free rows follow.
QList<CodeRecord> arranged(const QList<CodeRecord> &rows);
int usedCount(const QList<CodeRecord> &rows);
// A row given the showcase partition (index) together with another partition
// or the duress mark: a panel may hold it, the page only makes it by hand.
bool breaksShowcase(const CodeRecord &row, int showcase);

} // namespace CodesCodec
