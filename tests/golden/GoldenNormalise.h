#pragma once

#include "GoldenOutput.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

// The one place where a recorded output is made independent of the run.
// Only what legitimately differs from one run to the next is touched:
//   <port>   the simulator's pty, such as /dev/pts/7;
//   <dir>    the run's temporary folder;
//   <clock>  a clock text "HH:mm:ss dd/MM/yy": the PC's time the program
//            sends ("+AS=") and the panel's running clock read back;
//   <hhmmss> the PC's time the own-number request carries ("+GETPH=N,HHmmss");
//   <stamp>  the time in a snapshot's file name (yyyyMMdd-HHmmss-zzz);
//   <level>  the loop level the loops page shows (etKOMtsn1, etKOMts2n1);
//   "+c1"    left out of the commands: while the loops page is shown the
//            session polls the loop level every few seconds, so how many
//            polls a run holds depends on how long it took.
// Anything else that moves is a difference, and the test says so.
namespace Golden {

struct Varying
{
    QString port;
    QString dir;
};

inline QByteArray normaliseText(const QByteArray &bytes, const Varying &v)
{
    // Latin-1 maps each byte to one character and back: the other bytes stay as they are.
    QString s = QString::fromLatin1(bytes);
    if (!v.dir.isEmpty())
        s.replace(v.dir, QStringLiteral("<dir>"));
    if (!v.port.isEmpty())
        s.replace(
            QRegularExpression(QRegularExpression::escape(v.port) + QStringLiteral("(?!\\d)")),
            QStringLiteral("<port>"));
    static const QRegularExpression clock(
        QStringLiteral("\\b\\d\\d:\\d\\d:\\d\\d \\d\\d/\\d\\d/\\d\\d\\b"));
    s.replace(clock, QStringLiteral("<clock>"));
    static const QRegularExpression ownNumber(QStringLiteral("^(\\+GETPH=[^,\\r\\n]*,)\\d{6}$"),
                                              QRegularExpression::MultilineOption);
    s.replace(ownNumber, QStringLiteral("\\1<hhmmss>"));
    static const QRegularExpression stamp(QStringLiteral("_\\d{8}-\\d{6}-\\d{3}\\.ini\\b"));
    s.replace(stamp, QStringLiteral("_<stamp>.ini"));
    static const QRegularExpression level(QStringLiteral("^(etKOMts2?n1)=[^\\r\\n]*"),
                                          QRegularExpression::MultilineOption);
    s.replace(level, QStringLiteral("\\1=<level>"));
    return s.toLatin1();
}

inline Output normalise(const Output &raw, const Varying &v)
{
    Output o;
    o.exitCode = raw.exitCode;
    o.out = normaliseText(raw.out, v);
    for (const QByteArray &c : raw.commands)
        if (c != "+c1")
            o.commands << normaliseText(c, v);
    for (const SavedFile &f : raw.files)
        o.files.append(
            {QString::fromLatin1(normaliseText(f.name.toLatin1(), v)), normaliseText(f.bytes, v)});
    return o;
}

} // namespace Golden
