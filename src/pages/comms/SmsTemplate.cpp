/*
 * Reads and writes the SMS template text and builds the panel's SMS commands. parse splits each
 * line at its first '=' and then at '|', collecting TITLE lines as groups and the VALUE lines
 * after them as fields, and stops with a message and a 1-based line number at the first bad TITLE
 * or VALUE line; PANELID and PANELTEXT lines carry the panel's own texts. save writes the groups
 * back box by box in the order of boxes(), each line ended by CRLF, and can append the panel's
 * texts. A text number becomes "+SM" plus two upper-case hex digits; writeCommand trims the text
 * and adds one blank, while exactWriteCommand sends it exactly as given.
 */
#include "SmsTemplate.h"

#include "link/Cp1251.h"

namespace SmsTemplate {

namespace {

std::optional<int> decimal(const QString &text, int lo, int hi)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < lo || v > hi)
        return std::nullopt;
    return v;
}

// An absent minimum build is 0.
std::optional<int> minBuild(const QStringList &f, int at)
{
    // A column that is absent or blank counts as 0; any other value must be a number from 0 to
    // 9999. For example, "Value=a|b|3|0|c" has five columns, so the build at index 5 is 0.
    if (f.size() <= at || f[at].trimmed().isEmpty())
        return 0;
    return decimal(f[at], 0, 9999);
}

QString hex2(int number)
{
    // Numbers from 0 to MaxNumber always give exactly two digits: 10 gives "0A" and 255 gives
    // "FF".
    return QString::number(number, 16).toUpper().rightJustified(2, u'0');
}

} // namespace

const QStringList &boxes()
{
    // The order of this list is the order the SMS page walks the texts and the order save writes
    // the groups.
    static const QStringList names{"SystemBox",   "SensorBox",       "CharmBox",
                                   "SectionBox",  "KeyboardCodeBox", "LoopBox",
                                   "KeyboardBox", "RelayBox"};
    return names;
}

Parsed parse(const QString &text)
{
    Parsed out;
    // Splitting on LF and then chopping a trailing CR lets both LF and CRLF files parse the same
    // way.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only the first '=' separates the name, so a caption or text may itself contain '='.
        // Lines with no '=' are skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed().toUpper();
        QStringList f = line.mid(eq + 1).split(u'|');
        // Drops the empty column that a line's trailing '|' produces: "PanelText=3|abc|" splits
        // into "3", "abc" and "", so two columns remain.
        if (!f.isEmpty() && f.last().isEmpty())
            f.removeLast();
        if (name == u"PANELID") {
            // The identifier is the whole rest of the line, trimmed and not split at '|'.
            out.panelId = line.mid(eq + 1).trimmed();
            continue;
        }
        if (name == u"PANELTEXT") {
            // The program's own memo: one it cannot read is left out.
            if (const auto number = decimal(f.value(0), 0, MaxNumber);
                number && f.size() <= 2 && exactWriteCommand(*number, f.value(1)))
                out.panelTexts.insert(*number, f.value(1));
            continue;
        }
        // Lines with any other name are skipped without an error.
        if (name != u"TITLE" && name != u"VALUE")
            continue;
        // Records the error with its 1-based line number and returns out as it stands, so the
        // groups read before this line are kept.
        const auto stop = [&](const QString &why) {
            out.error = why;
            out.errorLine = i + 1;
            return out;
        };
        if (name == u"TITLE") {
            // A title needs a caption, a column count from 1 to 16 and a box that, once trimmed,
            // matches a name in boxes() exactly, with case counting. The caption itself is kept
            // untrimmed.
            if (f.size() < 3)
                return stop(QStringLiteral("в заголовке нет названия группы"));
            const auto columns = decimal(f[1], 1, 16);
            if (!columns)
                return stop(QStringLiteral("неверное число столбцов \"%1\"").arg(f[1]));
            const QString box = f[2].trimmed();
            if (!boxes().contains(box))
                return stop(QStringLiteral("нет группы \"%1\"").arg(box));
            const auto build = minBuild(f, 3);
            if (!build)
                return stop(QStringLiteral("неверная версия \"%1\"").arg(f[3]));
            // The group starts with no fields; the VALUE lines that follow are attached to the
            // last group.
            out.groups << Group{f[0], *columns, box, *build, {}};
        } else {
            if (out.groups.isEmpty())
                return stop(QStringLiteral("поле до первого заголовка"));
            if (f.size() < 3)
                return stop(QStringLiteral("у поля нет номера"));
            const auto number = decimal(f[2], 0, MaxNumber);
            if (!number)
                return stop(QStringLiteral("неверный номер поля \"%1\"").arg(f[2]));
            const auto build = minBuild(f, 5);
            if (!build)
                return stop(QStringLiteral("неверная версия \"%1\"").arg(f[5]));
            // Read-only is set only when column 4 trims to "1". Alignment becomes 'l' only for "l"
            // or "L"; any other value, 'r' included, leaves 'c'.
            Field field{f[0], f[1], *number, f.value(3).trimmed() == u"1", u'c', *build};
            if (f.value(4).trimmed().toLower() == u"l")
                field.align = u'l';
            out.groups.last().fields << field;
        }
    }
    return out;
}

QString decodeFile(const QByteArray &bytes)
{
    return Cp1251::decode(bytes);
}

QByteArray encodeFile(const QString &text)
{
    return Cp1251::encode(text);
}

QString save(const QList<Group> &groups)
{
    const QString bar = QStringLiteral("|");
    const QString end = QStringLiteral("\r\n");
    QString out;
    for (const QString &box : boxes()) {
        for (const Group &g : groups) {
            if (g.box != box)
                continue;
            // Names are written as "Title=" and "Value=", which parse accepts because it
            // upper-cases them. A group whose box is not in boxes() is not written.
            out += QStringLiteral("Title=") + g.caption + bar + QString::number(g.columns) + bar +
                   g.box + bar + QString::number(g.minBuild) + end;
            for (const Field &f : g.fields)
                out += QStringLiteral("Value=") + f.legend + bar + f.text + bar +
                       QString::number(f.number) + bar + (f.readOnly ? u'1' : u'0') + bar +
                       f.align + bar + QString::number(f.minBuild) + end;
        }
    }
    return out;
}

QString save(const QList<Group> &groups, const QMap<int, QString> &panelTexts,
             const QString &panelId)
{
    QString out = save(groups);
    // The identifier line is written only when there are panel texts and an identifier to go with
    // them.
    if (!panelTexts.isEmpty() && !panelId.isEmpty())
        out += QStringLiteral("PanelId=") + panelId + QStringLiteral("\r\n");
    for (auto it = panelTexts.cbegin(); it != panelTexts.cend(); ++it)
        if (exactWriteCommand(it.key(), it.value()) && !it.value().contains(u'|'))
            out += QStringLiteral("PanelText=") + QString::number(it.key()) + u'|' + it.value() +
                   QStringLiteral("|\r\n");
    return out;
}

QString readCommand(int number)
{
    return QStringLiteral("+SM") + hex2(number);
}

std::optional<QString> writeCommand(int number, const QString &text)
{
    // The check runs before trimming, so even a trailing tab or line break rejects the text.
    // writeCommand(26, " Fire ") gives "+SM1A=Fire ".
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    return QStringLiteral("+SM") + hex2(number) + QLatin1Char('=') + text.trimmed() +
           QLatin1Char(' ');
}

std::optional<QString> exactWriteCommand(int number, const QString &text)
{
    // Unlike writeCommand, this checks the number range and leaves the text untrimmed.
    if (number < 0 || number > MaxNumber)
        return std::nullopt;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    return QStringLiteral("+SM") + hex2(number) + QLatin1Char('=') + text;
}

QString shownText(const QString &panelText)
{
    qsizetype begin = 0;
    qsizetype end = panelText.size();
    // Strips every character with a code of 0x20 or below from both ends, control characters
    // included: "\x01 Door  " is shown as "Door", while a non-breaking space is kept.
    while (begin < end && panelText.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && panelText.at(end - 1).unicode() <= 0x20)
        --end;
    return panelText.mid(begin, end - begin);
}

} // namespace SmsTemplate
