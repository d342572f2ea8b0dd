// Secrets never reach the exchange log, in either direction.
#include "link/LogMask.h"

#include <QTest>

// Table-driven checks of LogMask. command() masks the value of a command sent to the panel.
// reply() masks the data line of the panel's answer. In both, the command name alone decides
// whether the value is secret.
class LogMaskTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commands_data();
    void commands();
    void replies_data();
    void replies();
};

void LogMaskTest::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("logged");
    // A masked value always logs as exactly four asterisks, whatever its length, and the trailing
    // carriage return is kept.
    QTest::newRow("master key on connect") << "+id=7486\r"
                                           << "+id=****\r";
    QTest::newRow("master key write") << "+FMW=1234"
                                      << "+FMW=****";
    // Both the upper- and the lower-case spelling of the write command are expected to be masked,
    // each checked as its own row.
    QTest::newRow("programming code write") << "+fmw=5678"
                                            << "+fmw=****";
    // A seven-character user code after +k3= still logs as ****, so the log does not show how long
    // the code was.
    QTest::newRow("user code write") << "+k3=1234FF0"
                                     << "+k3=****";
    QTest::newRow("GPRS password") << "+GP=secret"
                                   << "+GP=****";
    QTest::newRow("GPRS ident 0") << "+GI0=ViraMolk"
                                  << "+GI0=****";
    QTest::newRow("GPRS ident 1") << "+GI1=ViraMolk"
                                  << "+GI1=****";
    QTest::newRow("radio system key write") << "+Rk=0123ABCD"
                                            << "+Rk=****";
    // Rk is masked but Rc is not, so the mask depends on the full command name, not on its first
    // letter.
    QTest::newRow("radio channel is no secret") << "+Rc=03"
                                                << "+Rc=03";
    // A bare +k is left alone, as is +kb. Together with the +k3 row, this shows that only k
    // followed by a digit counts as a user code.
    QTest::newRow("code count is no secret") << "+k"
                                             << "+k";
    QTest::newRow("plain setting") << "+o=0050"
                                   << "+o=0050";
    QTest::newRow("other command starting with k") << "+kb=12"
                                                   << "+kb=12";
}

void LogMaskTest::commands()
{
    QFETCH(QString, command);
    QFETCH(QString, logged);
    // The whole logged string is compared, so a change anywhere outside the masked value also
    // fails the row.
    QCOMPARE(LogMask::command(command), logged);
}

void LogMaskTest::replies_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("logged");
    // A reply is the echoed command, CR LF, the data line, CR LF, then OK and CR. Only the data
    // line is replaced.
    QTest::newRow("master key read") << "+FMR"
                                     << "+FMR\r\n7486\r\nOK\r"
                                     << "+FMR\r\n****\r\nOK\r";
    QTest::newRow("programming code read") << "+fmr"
                                           << "+fmr\r\n1234\r\nOK\r"
                                           << "+fmr\r\n****\r\nOK\r";
    QTest::newRow("user code read") << "+k0"
                                    << "+k0\r\n1234030\r\nOK\r"
                                    << "+k0\r\n****\r\nOK\r";
    // The radio key comes back as spaced byte groups, yet it still collapses to ****.
    QTest::newRow("radio system key read") << "+Rk"
                                           << "+Rk\r\n01 23 AB CD\r\nOK\r"
                                           << "+Rk\r\n****\r\nOK\r";
    // When the command itself carried the secret, the echo inside the reply is masked exactly as
    // command() masks it.
    QTest::newRow("echo of the written radio key") << "+Rk=0123ABCD"
                                                   << "+Rk=0123ABCD\r\nOK\r"
                                                   << "+Rk=****\r\nOK\r";
    // This reply has no echo and starts with CR LF. The data line must still be found and masked,
    // so finding the secret cannot depend on the echo.
    QTest::newRow("GPRS password read") << "+GP"
                                        << "\r\npass\r\nOK\r"
                                        << "\r\n****\r\nOK\r";
    QTest::newRow("GPRS ident password read") << "+GI0"
                                              << "+GI0\r\nViraMolk\r\nOK\r"
                                              << "+GI0\r\n****\r\nOK\r";
    // The GPRS server command is not a secret, so its data line passes through unchanged.
    QTest::newRow("GPRS server address is no secret") << "+GS0"
                                                      << "+GS0\r\n10.0.0.1\r\nOK\r"
                                                      << "+GS0\r\n10.0.0.1\r\nOK\r";
    QTest::newRow("echo of a written secret") << "+GP=pass"
                                              << "+GP=pass\r\nOK\r"
                                              << "+GP=****\r\nOK\r";
    // With no data line between the echo and OK there is nothing to mask, and no **** may be
    // inserted.
    QTest::newRow("empty secret stays empty") << "+GP"
                                              << "+GP\r\nOK\r"
                                              << "+GP\r\nOK\r";
    QTest::newRow("ordinary read untouched") << "+e"
                                             << "+e\r\n57\r\nOK\r"
                                             << "+e\r\n57\r\nOK\r";
}

void LogMaskTest::replies()
{
    QFETCH(QString, command);
    QFETCH(QString, reply);
    QFETCH(QString, logged);
    // reply() takes the command apart from the reply text. The command decides whether the data
    // line is secret, even when the reply carries no echo.
    QCOMPARE(LogMask::reply(command, reply), logged);
}

QTEST_GUILESS_MAIN(LogMaskTest)
#include "test_logmask.moc"
