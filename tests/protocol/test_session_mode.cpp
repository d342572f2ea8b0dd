// The operating mode is one session value: set with the status bar's label,
// so pages read the value and never the label.
#include "common/Rig.h"

#include <QSignalSpy>
#include <QTest>

class SessionModeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void modeFollowsTheLabel_data();
    void modeFollowsTheLabel();
};

void SessionModeTest::modeFollowsTheLabel_data()
{
    QTest::addColumn<int>("panelMode");
    QTest::addColumn<QString>("shown");
    QTest::newRow("working") << 0 << "Рабочий";
    QTest::newRow("adding sensors") << 1 << "Добавления датчиков";
    QTest::newRow("adding key fobs") << 3 << "Добавления брелков";
}

void SessionModeTest::modeFollowsTheLabel()
{
    QFETCH(int, panelMode);
    QFETCH(QString, shown);
    Rig rig;
    rig.panel.setMode(panelMode);
    QSignalSpy changes(&rig.dev, &TDevVelmar::modeChanged);
    QVERIFY(rig.dev.mode().isEmpty());
    rig.startSession();
    QVERIFY(rig.sessionUp());
    QTRY_COMPARE(rig.status(4), shown);
    QCOMPARE(rig.dev.mode(), shown);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toString(), shown);
    rig.stopSession();
}

QTEST_MAIN(SessionModeTest)
#include "test_session_mode.moc"
