#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The SMS template file: lines "TITLE=caption|columns|group|min build" and
// "VALUE=legend|text|number|read-only|alignment|min build" (names in any
// case, other lines ignored), read into groups of fields and written back.
namespace SmsTemplate {

inline constexpr int MaxNumber = 255;

struct Field
{
    QString legend;
    QString text;
    int number = 0;
    bool readOnly = false;
    QChar align = u'c'; // 'l', 'c' or 'r'
    int minBuild = 0;
    bool operator==(const Field &) const = default;
};

// One title with the fields after it.
struct Group
{
    QString caption;
    int columns = 1;
    QString box; // the page group that shows it, for example "SensorBox"
    int minBuild = 0;
    QList<Field> fields;
    bool operator==(const Group &) const = default;
};

struct Parsed
{
    QList<Group> groups;
    // Empty when every line was read; else why reading stopped, and at which
    // line (from 1). The groups hold what came before that line.
    QString error;
    int errorLine = 0;
    // "PANELTEXT=number|text|" lines (the working template's own): a text as
    // the panel keeps it, blanks included, by the panel's number.
    QMap<int, QString> panelTexts;
    // "PANELID=imei": the panel those texts were read from (empty: one
    // without an IMEI, or a file from before the line existed).
    QString panelId;
};

// The page groups, in the order the page reads, writes and saves them.
const QStringList &boxes();

// Reads a template's text. Reading stops at the first line that cannot be
// read (a bad number, a title naming no group, a field before any title).
Parsed parse(const QString &text);
// The file's bytes (Windows-1251) to text.
QString decodeFile(const QByteArray &bytes);
QByteArray encodeFile(const QString &text);

// The template form of the groups, box by box in the page's order.
QString save(const QList<Group> &groups);
// The same followed by the panel's "PanelId=" line (when it has one) and one
// "PanelText=" line per text that panel keeps.
QString save(const QList<Group> &groups, const QMap<int, QString> &panelTexts,
             const QString &panelId = {});

QString readCommand(int number);
// The text trimmed and followed by one blank; nothing for a text that would
// break the command (line breaks and other control characters).
std::optional<QString> writeCommand(int number, const QString &text);
// A text the panel keeps, sent back exactly as read (its blanks included).
std::optional<QString> exactWriteCommand(int number, const QString &text);
// What the page shows of a text the panel keeps: blanks around it removed.
QString shownText(const QString &panelText);

} // namespace SmsTemplate
