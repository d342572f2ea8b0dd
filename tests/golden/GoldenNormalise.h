#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

// The one place where a recorded output is made independent of the run.
// Only what legitimately differs from one run to the next is replaced, each
// by a fixed word:
//   <port>   the simulator's pty, such as /dev/pts/7;
//   <dir>    the run's temporary settings folder;
//   <clock>  a clock text "HH:mm:ss dd/MM/yy": the PC's time the program
//            sends ("+AS=") and the panel's running clock read back;
//   <hhmmss> the PC's time the own-number request carries ("+GETPH=N,HHmmss");
//   <stamp>  the time in a snapshot's file name (yyyyMMdd-HHmmss-zzz).
// Anything else that moves is a difference, and the test says so.
namespace Golden {

struct Varying
{
    QString port;
    QString dir;
};

inline QByteArray normalise(const QByteArray &bytes, const Varying &v)
{
    // Latin-1 maps each byte to one character and back: the other bytes stay as they are.
    QString s = QString::fromLatin1(bytes);
    if (!v.dir.isEmpty())
        s.replace(v.dir, QStringLiteral("<dir>"));
    if (!v.port.isEmpty())
        s.replace(QRegularExpression(QRegularExpression::escape(v.port) + QStringLiteral("(?!\\d)")),
                  QStringLiteral("<port>"));
    static const QRegularExpression clock(
        QStringLiteral("\\b\\d\\d:\\d\\d:\\d\\d \\d\\d/\\d\\d/\\d\\d\\b"));
    s.replace(clock, QStringLiteral("<clock>"));
    static const QRegularExpression ownNumber(QStringLiteral("^(\\+GETPH=[^,\\n]*,)\\d{6}$"),
                                              QRegularExpression::MultilineOption);
    s.replace(ownNumber, QStringLiteral("\\1<hhmmss>"));
    static const QRegularExpression stamp(QStringLiteral("_\\d{8}-\\d{6}-\\d{3}\\.ini\\b"));
    s.replace(stamp, QStringLiteral("_<stamp>.ini"));
    return s.toLatin1();
}

} // namespace Golden
