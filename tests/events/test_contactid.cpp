// The Contact ID message of a history record and the delivery flags word.
#include "events/ContactID.h"
#include "events/DeliveryFlags.h"

#include <QTest>

// Checks two things: how TContactID reads a sixteen-character message, with account, message type,
// qualifier, event, group, zone and check digit at fixed places, and how DeliveryFlags reads a
// four-digit hex word.
class TestContactId : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void message_data();
    void message();
    void fields();
    void flags_data();
    void flags();
};

void TestContactId::message_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<bool>("blank");
    QTest::addColumn<bool>("checksum");

    // By these rows the checksum adds all sixteen characters, with 0 counting ten and letters
    // their hex value, and wants a multiple of 15. Here 5+6+7+8+1+8+1+1+3+10+10+1+10+10+1+8 = 90.
    QTest::newRow("alarm 130, account 5678") << "5678181130010018" << true << false << true;
    QTest::newRow("alarm 130, wrong check digit") << "5678181130010019" << true << false << false;
    QTest::newRow("published example 1234 18 1 137") << "1234181137010152" << true << false << true;
    QTest::newRow("published example 1234 18 1 131") << "1234181131010158" << true << false << true;
    QTest::newRow("open 402") << "1234181402010017" << true << false << true;
    // r = 5: the sum asks for ten, written "A" here and "0" by the published rule.
    QTest::newRow("check ten as A") << "123418113001019A" << true << false << true;
    // The check digit is compared lower-cased: a panel that sends it so is well-formed.
    QTest::newRow("check ten as a") << "123418113001019a" << true << false << true;
    QTest::newRow("check ten as 0") << "1234181130010190" << true << false << true;
    QTest::newRow("check ten as 1") << "1234181130010191" << true << false << false;
    // The first fifteen characters sum to 60, a multiple of 15, so r = 0 and only F (15) completes
    // the sum; a 0 would add ten.
    QTest::newRow("r = 0 asks for F") << "123418113001014F" << true << false << true;
    QTest::newRow("r = 0, 0 is not F") << "1234181130010140" << true << false << false;
    QTest::newRow("r = 4 asks for B") << "123418113001018B" << true << false << true;
    QTest::newRow("blank (its sum happens to pass)") << "FFFFFFFFFFFFFFFF" << true << true << true;
    // These signs count as well-formed although they are not hex digits; only their sum fails.
    QTest::newRow("signs are well-formed") << "+,/:>01234567ABC" << true << false << false;
    QTest::newRow("lower-case check digit") << "567818113001001f" << true << false << false;
    // Form and checksum are judged apart: the a counts ten like the 0 it replaces, so the sum
    // still passes while the lower-case letter makes the text ill-formed.
    QTest::newRow("lower-case letter before the check digit")
        << "5678181130010a18" << false << false << true;
    QTest::newRow("letter G") << "56781811300G0018" << false << false << false;
    QTest::newRow("blank inside") << "5678 81130010018" << false << false << false;
    QTest::newRow("fifteen characters") << "567818113001001" << false << false << false;
    // The checksum still passes on this text even though its length makes it ill-formed.
    QTest::newRow("seventeen characters") << "56781811300100180" << false << false << true;
    QTest::newRow("empty") << "" << false << false << false;
}

void TestContactId::message()
{
    QFETCH(QString, text);
    QFETCH(bool, wellFormed);
    QFETCH(bool, blank);
    QFETCH(bool, checksum);
    const TContactID m{text};
    QCOMPARE(m.isWellFormed(), wellFormed);
    QCOMPARE(m.isBlank(), blank);
    QCOMPARE(m.checksumOk(), checksum);
}

void TestContactId::fields()
{
    const TContactID m{QStringLiteral("5678181130010018")};
    QCOMPARE(m.account(), QStringLiteral("5678"));
    QCOMPARE(m.messageType(), QStringLiteral("18"));
    QCOMPARE(m.qualifier(), QStringLiteral("1"));
    QCOMPARE(m.qualifierText(), QStringLiteral("Тревога"));
    QCOMPARE(m.eventCode(), QStringLiteral("130"));
    QCOMPARE(m.group(), QStringLiteral("01"));
    QCOMPARE(m.zone(), QStringLiteral("001"));
    QCOMPARE(m.checkDigit(), QChar(u'8'));
    QCOMPARE(TContactID{QStringLiteral("5678183130010016")}.qualifierText(),
             QStringLiteral("Восстановление"));
    // Qualifier 6 has no text, so qualifierText gives an empty string.
    QCOMPARE(TContactID{QStringLiteral("5678186130010013")}.qualifierText(), QString());
}

void TestContactId::flags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<QString>("channels");

    // Read together, these rows show cleared bits marking what happened. 7F against FF marks
    // delivery, FE against FF marks GPRS online, and the low byte FA clears bits 0 and 2, listing
    // channels 1 and 3.
    QTest::newRow("7F00: delivered, every channel, no GPRS online")
        << "7F00" << true << true
        << "1:GSM цифр.; 2:GPRS; 3:SMS; 4:Голос; 5:GSM цифр.; 6:GPRS; 7:SMS; 8:Голос; ";
    QTest::newRow("FFFF: nothing went out") << "FFFF" << true << false << "";
    QTest::newRow("GPRS online and channels 1, 3")
        << "FEFA" << true << false << "GPRS online SIM; 1:GSM цифр.; 3:SMS; ";
    QTest::newRow("lower-case hex") << "7eff" << true << true << "GPRS online SIM; ";
    QTest::newRow("not hex") << "7G00" << false << false << "";
    QTest::newRow("three digits") << "7F0" << false << false << "";
    QTest::newRow("blank inside") << "7F 0" << false << false << "";
}

void TestContactId::flags()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, delivered);
    QFETCH(QString, channels);
    // Eight names, one per channel in order; channels 5 to 8 repeat the first four.
    const ChannelTypeNames types{"GSM цифр.", "GPRS", "SMS", "Голос",
                                 "GSM цифр.", "GPRS", "SMS", "Голос"};
    const DeliveryFlags f = DeliveryFlags::parse(text);
    QCOMPARE(f.valid, valid);
    // For an invalid word only valid is pinned down.
    if (!valid)
        return;
    QCOMPARE(f.delivered(), delivered);
    QCOMPARE(f.channelList(types, QStringLiteral("GPRS online SIM; ")), channels);
}

// No QApplication is made, since nothing here needs an event loop or widgets.
QTEST_APPLESS_MAIN(TestContactId)
#include "test_contactid.moc"
