/*
 * Describes the device number ranges and their panel commands. rows() is a fixed table: each row
 * gives the edit names, caption, default start and span. decode splits the "+Order" answer into
 * hex starts. writeCommand and endFor look up a row by its index.
 */
#include "RangeCodec.h"

namespace RangeCodec {

namespace {

std::optional<int> number(const QString &text)
{
    const QString t = text.trimmed();
    // Up to nine decimal digits, so toInt cannot overflow; signs and inner blanks are rejected.
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return t.toInt();
}

} // namespace

const std::array<Row, Count> &rows()
{
    static const std::array<Row, Count> table{{
        {"EdLoopBeg", "EdLoopFin", "Шлейфы", 101, 1},
        {"EdSensBeg", "EdSensFin", "Датчики", 1, 31},
        {"EdFobBeg", "EdFobFin", "Брелоки", 101, 15},
        {"EdKeysBeg", "EdKeysFin", "Клавиатуры", 70, 5},
        {"EdRelBeg", "EdRelFin", "Реле", 65, 4},
        {"EdUserBeg", "EdUserFin", "Коды пользователя", 1, 9},
        {"EdRemote", nullptr, "Удаленная постановка", 0, 0},
    }};
    return table;
}

QString labelName(int i)
{
    return QStringLiteral("lbRange%1").arg(i);
}

QString readCommand()
{
    return QStringLiteral("+Order");
}

std::optional<QList<int>> decode(const QString &payload)
{
    const QStringList parts = payload.split(QLatin1Char(','));
    // Extra parts are ignored.
    if (parts.size() < Count)
        return std::nullopt;
    QList<int> out;
    for (int i = 0; i < Count; ++i) {
        const QString p = parts[i].trimmed();
        bool ok = false;
        const uint v = p.toUInt(&ok, 16);
        // '+' is rejected because toUInt would accept it.
        if (!ok || p.isEmpty() || p.size() > 4 || p.startsWith(QLatin1Char('+')))
            return std::nullopt;
        out << int(v);
    }
    return out;
}

QString writeCommand(int index, const QString &startText)
{
    // For example, index 1 with "300" gives "+Order1=012C".
    int v = number(startText).value_or(rows()[index].defaultStart);
    if (v > Highest)
        v = Highest;
    return QStringLiteral("+Order%1=").arg(index) +
           QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

std::optional<int> endFor(int index, const QString &startText)
{
    const auto v = number(startText);
    // The last row has no end edit, so it gets nothing; for example, a sensor start of 1 ends at
    // 32.
    if (!v || !rows()[index].end)
        return std::nullopt;
    return *v + rows()[index].span;
}

} // namespace RangeCodec
