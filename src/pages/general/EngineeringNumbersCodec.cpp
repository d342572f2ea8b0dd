/*
 * Builds and checks the engineering numbers page's commands: the "+E" enable flag, each number
 * read by a hexadecimal index and written by a decimal one, and the text checks applied before a
 * number is sent.
 */
#include "EngineeringNumbersCodec.h"

namespace EngineeringNumbersCodec {

std::optional<bool> enabled(const QString &payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    return payload == QLatin1String("1");
}

QString enabledCommand(bool on)
{
    return on ? QStringLiteral("+E=1") : QStringLiteral("+E=0");
}

QString numberReadCommand(int n)
{
    // For n = 0..4 both bases give the same digit; for example, n = 3 gives "+j3" here and "+J3="
    // for the write.
    return QStringLiteral("+j") + QString::number(n, 16).toUpper();
}

QString numberWriteCommand(int n, const QString &number)
{
    return QStringLiteral("+J") + QString::number(n) + QLatin1Char('=') + number;
}

bool validNumber(const QString &number)
{
    if (number.size() > MaxNumberLength)
        return false;
    for (const QChar c : number)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('+'))
            return false;
    return true;
}

bool noNumbers(const QStringList &numbers)
{
    for (const QString &n : numbers)
        if (!n.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace EngineeringNumbersCodec
