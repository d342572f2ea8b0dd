#include "LogMask.h"

#include <QRegularExpression>

namespace {

// Writes whose value is secret; the text after '=' is hidden.
bool isSecretWrite(const QString &cmd, qsizetype &valueStart)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\+id=|\\+Rk=|\\+FMW=|\\+fmw=|\\+GP=|\\+GI0=|\\+GI1=|\\+k[0-9]=)"));
    const auto m = re.match(cmd);
    if (!m.hasMatch())
        return false;
    valueStart = m.capturedLength();
    return true;
}

// Reads whose answer is secret.
bool isSecretRead(const QString &cmd)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\+FMR|\\+fmr|\\+Rk|\\+GP|\\+GI0|\\+GI1|\\+k[0-9])\\s*$"));
    return re.match(cmd).hasMatch();
}

} // namespace

namespace LogMask {

QString command(const QString &cmd)
{
    qsizetype start = 0;
    if (!isSecretWrite(cmd, start))
        return cmd;
    // Keep a trailing CR (the authorization line shows it) but hide the value.
    QString tail;
    qsizetype end = cmd.size();
    while (end > start && (cmd[end - 1] == QLatin1Char('\r') || cmd[end - 1] == QLatin1Char('\n')))
        --end;
    tail = cmd.mid(end);
    return cmd.left(start) + QLatin1String(Mask) + tail;
}

QString reply(const QString &cmd, const QString &reply)
{
    qsizetype start = 0;
    if (isSecretWrite(cmd, start)) {
        // The echo repeats the written value.
        QString r = reply;
        const QString value = cmd.mid(start).trimmed();
        if (!value.isEmpty())
            r.replace(value, QLatin1String(Mask));
        return r;
    }
    if (!isSecretRead(cmd))
        return reply;
    const QString echo = cmd.trimmed();
    qsizetype from = reply.indexOf(echo);
    from = from < 0 ? 0 : from + echo.size();
    qsizetype to = reply.indexOf(QLatin1String("OK"), from, Qt::CaseInsensitive);
    if (to < 0)
        to = reply.size();
    const QString middle = reply.mid(from, to - from);
    if (middle.trimmed().isEmpty())
        return reply;
    // Keep the line breaks around the value so the log reads the same.
    qsizetype a = 0;
    while (a < middle.size() && middle[a].isSpace())
        ++a;
    qsizetype b = middle.size();
    while (b > a && middle[b - 1].isSpace())
        --b;
    return reply.left(from) + middle.left(a) + QLatin1String(Mask) + middle.mid(b) + reply.mid(to);
}

} // namespace LogMask
