#include "EventLines.h"

#include <QStringList>

namespace EventLines {

namespace {

struct Line
{
    qsizetype start = 0; // where the line begins in the text
    QString text;
    bool ended = false; // its CR, LF or CR LF has arrived
};

QList<Line> linesOf(const QString &text)
{
    QList<Line> lines;
    Line cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            cur.ended = true;
            lines << cur;
            cur = Line{i + 1, {}, false};
        } else {
            cur.text += c;
        }
    }
    if (!cur.text.isEmpty())
        lines << cur;
    return lines;
}

// A line begun with the start of "Get:" that the end of a read cut off.
bool mayBecomeEvent(const QString &unfinished)
{
    return !unfinished.isEmpty() && QStringLiteral("Get:").startsWith(unfinished);
}

} // namespace

Split split(const QString &text)
{
    Split out;
    const QList<Line> lines = linesOf(text);
    if (!text.contains(QLatin1String("Get:"))) {
        // Nothing to take: the text stays as it came, but for a last line
        // that may be a reception's beginning.
        if (!lines.isEmpty() && !lines.last().ended && mayBecomeEvent(lines.last().text)) {
            out.rest = text.left(lines.last().start);
            out.held = text.mid(lines.last().start);
        } else {
            out.rest = text;
        }
        return out;
    }
    qsizetype heldFrom = -1;
    QStringList rest;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        const qsizetype at = line.text.toUpper().indexOf(QLatin1String("GET"));
        if (at < 0) {
            if (!line.ended && mayBecomeEvent(line.text)) {
                heldFrom = line.start;
                break;
            }
            rest << line.text;
            continue;
        }
        // The level is the next line, so it must have arrived whole too.
        const bool whole = line.ended && i + 1 < lines.size() && lines.at(i + 1).ended;
        if (!whole) {
            heldFrom = line.start;
            break;
        }
        Reception r{line.text.mid(at + 4, 255), QStringLiteral("0")};
        const QString &next = lines.at(i + 1).text;
        if (next.contains(u'-')) {
            r.level = next == u"-" ? QStringLiteral("0") : next;
            ++i;
        }
        out.receptions << r;
    }
    for (qsizetype k = 0; k < rest.size(); ++k) {
        out.rest += rest.at(k);
        // An unfinished last line gets no line end it never had.
        const bool last = k + 1 == rest.size();
        if (!last || heldFrom >= 0 || lines.isEmpty() || lines.last().ended)
            out.rest += u'\r';
    }
    if (heldFrom >= 0)
        out.held = text.mid(heldFrom);
    return out;
}

} // namespace EventLines
