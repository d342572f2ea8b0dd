// The shape of the answers that identify a panel: what a sound line brings
// is taken, what a bad line may have made of it is asked again.
#include "link/Identification.h"

#include <QTest>

class IdentificationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shapes_data();
    void shapes();
};

// Identification::wellFormed judges a payload only by its shape for the command that asked for it,
// so another version with the same pattern passes. For +v the rows accept dot-separated groups
// like 14.010.053 and 1.001.050. They reject a lost digit, a lost dot, a letter, a byte above
// ASCII, a trailing control byte, a command echo left in front, and empty text.
void IdentificationTest::shapes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("wellFormed");

    QTest::newRow("version") << "+v"
                             << "14.010.053" << true;
    QTest::newRow("old version line") << "+v"
                                      << "1.001.050" << true;
    QTest::newRow("version of another line is well-formed") << "+v"
                                                            << "14.011.053" << true;
    QTest::newRow("version: digit lost") << "+v"
                                         << "14.01.053" << false;
    QTest::newRow("version: first digit lost") << "+v"
                                               << "4.010.053" << false;
    QTest::newRow("version: dot lost") << "+v"
                                       << "14010.053" << false;
    QTest::newRow("version: digit flipped to a letter") << "+v"
                                                        << "14.0p0.053" << false;
    QTest::newRow("version: high byte") << "+v" << QString::fromLatin1("14.010.05\xb3") << false;
    QTest::newRow("version: corrupted echo kept") << "+v"
                                                  << "+w\r\n14.010.053" << false;
    QTest::newRow("version: text") << "+v"
                                   << "VELMAR" << false;
    QTest::newRow("version: empty") << "+v"
                                    << "" << false;
    QTest::newRow("version: trailing byte") << "+v"
                                            << "14.010.053\x01" << false;

    // The hardware word accepts eight or six characters; five characters, a control byte or a
    // lower-case letter fail it.
    QTest::newRow("hardware word") << "+vp"
                                   << "00001100" << true;
    QTest::newRow("hardware word, six characters") << "+vp"
                                                   << "000011" << true;
    QTest::newRow("hardware: too short for the variant") << "+vp"
                                                         << "00001" << false;
    QTest::newRow("hardware: flipped to a control byte") << "+vp"
                                                         << "0000\x11"
                                                            "100"
                                                         << false;
    QTest::newRow("hardware: lower case") << "+vp"
                                          << "0000a100" << false;

    // +dk takes a single 0 or 1 in these rows; a letter, nothing or a sign fails.
    QTest::newRow("dk zero") << "+dk"
                             << "0" << true;
    QTest::newRow("dk one") << "+dk"
                            << "1" << true;
    QTest::newRow("dk: letter") << "+dk"
                                << "q" << false;
    QTest::newRow("dk: empty") << "+dk"
                               << "" << false;
    QTest::newRow("dk: sign") << "+dk"
                              << "-1" << false;

    // An IMEI must be exactly 15 digits, so 14, 16 or a letter among them fail.
    QTest::newRow("IMEI") << "+IMEI"
                          << "356938035643809" << true;
    QTest::newRow("IMEI: digit lost") << "+IMEI"
                                      << "35693803564380" << false;
    QTest::newRow("IMEI: letter") << "+IMEI"
                                  << "3569380356438p9" << false;
    QTest::newRow("IMEI: one too many") << "+IMEI"
                                        << "3569380356438099" << false;

    // A command with no shape of its own accepts any payload, even one holding a control byte.
    QTest::newRow("a command that identifies nothing") << "+vd"
                                                       << "\x01?" << true;
}

void IdentificationTest::shapes()
{
    QFETCH(QString, command);
    QFETCH(QString, payload);
    QFETCH(bool, wellFormed);
    QCOMPARE(Identification::wellFormed(command, payload), wellFormed);
}

QTEST_MAIN(IdentificationTest)
#include "test_identification.moc"
