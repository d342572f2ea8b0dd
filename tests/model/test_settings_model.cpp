// Where a value came from and what the panel holds, as operations follow
// one another.
#include "model/SettingsModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Origin = SettingsModel::Origin;

// Two rows with no defaults: a text row "apn" and a checkbox "on".
PageSchema twoSettings()
{
    PageSchema s;
    s.rows = {{.id = "apn", .command = "GN", .limits = {.maxLength = 32}},
              {.id = "on", .kind = ValueKind::CheckBox, .command = "P"}};
    return s;
}

} // namespace

class TestSettingsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void operations_data();
    void operations();
    void unknownIdIsIgnored();
    void changesFromScopeNests();
    void setAllFollowsSchemaOrder();
};

// Each operation: "read V", "type V", "load V", "default V", "written",
// "refused"; then the state of "apn".
void TestSettingsModel::operations_data()
{
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("confirmed"); // "-": none
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("unconfirmed");
    QTest::newRow("fresh") << QStringList{} << ""
                           << "none"
                           << "-" << false << true;
    QTest::newRow("read") << QStringList{"read a"} << "a"
                          << "panel"
                          << "a" << false << false;
    QTest::newRow("read, typed") << QStringList{"read a", "type b"} << "b"
                                 << "typed"
                                 << "a" << false << true;
    // Typing the panel's value back clears unconfirmed even though the origin stays typed.
    QTest::newRow("typed back to the panel's") << QStringList{"read a", "type b", "type a"} << "a"
                                               << "typed"
                                               << "a" << false << false;
    QTest::newRow("typed, written") << QStringList{"read a", "type b", "written"} << "b"
                                    << "typed"
                                    << "b" << false << false;
    QTest::newRow("typed, refused") << QStringList{"read a", "type b", "refused"} << "b"
                                    << "typed"
                                    << "a" << true << true;
    // A new read from the panel clears an earlier refusal and makes the panel the origin.
    QTest::newRow("refused, read again") << QStringList{"type b", "refused", "read a"} << "a"
                                         << "panel"
                                         << "a" << false << false;
    // Confirming after a refusal clears the refusal and makes the typed value the confirmed one.
    QTest::newRow("refused, written") << QStringList{"type b", "refused", "written"} << "b"
                                      << "typed"
                                      << "b" << false << false;
    QTest::newRow("loaded") << QStringList{"read a", "load c"} << "c"
                            << "file"
                            << "a" << false << true;
    // Neither load nor default tells what the panel holds, so nothing is confirmed.
    QTest::newRow("defaults") << QStringList{"load c", "default d"} << "d"
                              << "default"
                              << "-" << false << true;
}

void TestSettingsModel::operations()
{
    QFETCH(QStringList, ops);
    QFETCH(QString, value);
    QFETCH(QString, origin);
    QFETCH(QString, confirmed);
    QFETCH(bool, refused);
    QFETCH(bool, unconfirmed);
    SettingsModel m(twoSettings());
    // Confirming "on" first keeps it out of unconfirmed(), so only apn's state decides that list.
    m.set("on", "false", Origin::Panel);
    for (const QString &op : ops) {
        // section(' ', 1) keeps everything after the first space, so "written" and "refused" get
        // an empty value; unknown verbs are skipped.
        const QString verb = op.section(' ', 0, 0), v = op.section(' ', 1);
        if (verb == "read")
            m.set("apn", v, Origin::Panel);
        else if (verb == "type")
            m.set("apn", v, Origin::Typed);
        else if (verb == "load")
            m.set("apn", v, Origin::File);
        else if (verb == "default")
            m.set("apn", v, Origin::Default);
        else if (verb == "written")
            m.confirm("apn");
        else if (verb == "refused")
            m.refuse("apn");
    }
    QCOMPARE(m.value("apn"), value);
    QCOMPARE(SettingsModel::originName(m.origin("apn")), origin);
    // A missing confirmed value becomes "-", the marker used by the data column.
    QCOMPARE(m.confirmed("apn").value_or("-"), confirmed);
    QCOMPARE(m.refused("apn"), refused);
    QCOMPARE(m.unconfirmed(), unconfirmed ? QStringList{"apn"} : QStringList{});
}

void TestSettingsModel::unknownIdIsIgnored()
{
    SettingsModel m(twoSettings());
    QSignalSpy changed(&m, &SettingsModel::valueChanged);
    // Setting or confirming an id with no row does nothing: no signal, no new entry, and values()
    // keeps its two ids.
    m.set("nothing", "x", Origin::Typed);
    m.confirm("nothing");
    QVERIFY(!m.has("nothing"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m.values().keys().size(), 2);
}

void TestSettingsModel::changesFromScopeNests()
{
    SettingsModel m(twoSettings());
    // Outside any scope, changes count as typed.
    QCOMPARE(m.changesFrom(), Origin::Typed);
    {
        SettingsModel::ChangesFrom file(m, Origin::File);
        {
            // Each ChangesFrom sets the origin for its lifetime and restores the one before it
            // when it ends, so nested scopes unwind in reverse order.
            SettingsModel::ChangesFrom clear(m, Origin::None);
            QCOMPARE(m.changesFrom(), Origin::None);
        }
        QCOMPARE(m.changesFrom(), Origin::File);
    }
    QCOMPARE(m.changesFrom(), Origin::Typed);
}

void TestSettingsModel::setAllFollowsSchemaOrder()
{
    SettingsModel m(twoSettings());
    QSignalSpy changed(&m, &SettingsModel::valueChanged);
    // setAll emits valueChanged in schema row order, apn then on, whatever order the values are
    // given in, and drops "stray", which has no row.
    m.setAll({{"on", "true"}, {"apn", "x"}, {"stray", "y"}}, Origin::File);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toString(), "apn");
    QCOMPARE(changed.at(1).at(0).toString(), "on");
    // The same value again is no change, only its origin is.
    QSignalSpy state(&m, &SettingsModel::stateChanged);
    // Setting the value apn already holds, with a new origin, emits no valueChanged but exactly
    // one stateChanged.
    m.set("apn", "x", Origin::Typed);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(state.count(), 1);
}

QTEST_APPLESS_MAIN(TestSettingsModel)
#include "test_settings_model.moc"
