// The partitions model the loops, codes, sensors and key fobs read follows
// the partitions page whichever way its boxes and edits change.
#include "link/DevVelmar.h"
#include "link/OutArray.h"
#include "pages/general/PartitionsModel.h"
#include "pages/general/PartitionsPage.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

using Change = std::function<void(PartitionsPage &)>;

// One letter a partition: F fire, S showcase (a showcase is 24-hour too),
// D 24-hour, . plain; then what codes and key fobs may be given (a showcase
// may, a plain 24-hour one may not), then the exit delays.
QString types(const PartitionsModel &m)
{
    QString out;
    for (int k = 0; k < PartitionsModel::Count; ++k)
        out += m.isFire(k) ? 'F' : m.isShowcase(k) ? 'S' : m.is24h(k) ? 'D' : '.';
    out += ' ';
    for (int k = 0; k < PartitionsModel::Count; ++k)
        out += m.assignable(k) ? '+' : '-';
    for (int k = 0; k < PartitionsModel::Count; ++k)
        out += ' ' + m.exitDelayText(k);
    return out;
}

void edit(PartitionsPage &p)
{
    p.cbFire[1]->setChecked(true);
    p.cb24h[3]->setChecked(true);
    p.meIN[0]->setText("045");
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestPartitionsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsThePage_data();
    void followsThePage();
    void listenersHearTheNewState();
};

void TestPartitionsModel::followsThePage_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("attachFirst");
    QTest::addColumn<QString>("expected");
    const Change nothing = [](PartitionsPage &) {};
    QTest::newRow("untouched") << nothing << true << "...... ++++++ 000 000 000 000 000 000";
    QTest::newRow("edited") << Change(edit) << true << ".F.D.. +++-++ 045 000 000 000 000 000";
    QTest::newRow("showcase") << Change([](PartitionsPage &p) { p.Showcase[4]->setChecked(true); })
                              << true << "....S. ++++++ 000 000 000 000 000 000";
    QTest::newRow("showcase moved") << Change([](PartitionsPage &p) {
        p.Showcase[4]->setChecked(true);
        p.Showcase[2]->setChecked(true);
    }) << true << "..S.D. ++++-+ 000 000 000 000 000 000";
    QTest::newRow("24-hour over a delay") << Change([](PartitionsPage &p) {
        p.meIN[5]->setText("030");
        p.cb24h[5]->setChecked(true);
    }) << true << ".....D +++++- 000 000 000 000 000 000";
    QTest::newRow("loaded") << Change([](PartitionsPage &p) {
        IniFile ini;
        ini.setValue("formRazd", "cbFire2", "1");
        ini.setValue("formRazd", "cb24h4", "1");
        ini.setValue("formRazd", "meIN1", "020");
        p.loadSettings(ini);
    }) << true << ".F.D.. +++-++ 020 000 000 000 000 000";
    QTest::newRow("cleared") << Change([](PartitionsPage &p) {
        edit(p);
        p.clearPage(0, 0);
    }) << true << "...... ++++++ 000 000 000 000 000 000";
    QTest::newRow("defaults") << Change([](PartitionsPage &p) {
        edit(p);
        p.defaults();
    }) << true << "...... ++++++ 000 000 000 000 000 000";
    // Edits before the page meets its device are in the device's model.
    QTest::newRow("edited, then attached") << Change(edit) << false
                                           << ".F.D.. +++-++ 045 000 000 000 000 000";
}

void TestPartitionsModel::followsThePage()
{
    QFETCH(Change, change);
    QFETCH(bool, attachFirst);
    TOutArray queue;
    TDevVelmar dev(&queue);
    PartitionsPage page;
    if (attachFirst)
        page.attachDevice(&dev);
    change(page);
    if (!attachFirst)
        page.attachDevice(&dev);
    PartitionsModel *model = dev.shared<PartitionsModel>();
    QCOMPARE(page.partitions(), model);
    QTEST(types(*model), "expected");
    // What the page shows, box for box.
    for (int k = 0; k < PartitionsModel::Count; ++k) {
        QCOMPARE(model->isFire(k), page.isFire(k));
        QCOMPARE(model->is24h(k), page.is24h(k));
        QCOMPARE(model->isShowcase(k), page.isShowcase(k));
        QCOMPARE(model->exitDelayText(k), page.exitDelayText(k));
    }
}

// A listener that reads the model from its signal sees the change already.
void TestPartitionsModel::listenersHearTheNewState()
{
    TOutArray queue;
    TDevVelmar dev(&queue);
    PartitionsPage page;
    page.attachDevice(&dev);
    PartitionsModel *model = dev.shared<PartitionsModel>();
    QStringList heard;
    connect(model, &PartitionsModel::changed, this,
            [&](int k) { heard << QString("changed %1 %2").arg(k).arg(model->assignable(k)); });
    connect(model, &PartitionsModel::typeApplied, this,
            [&](int k) { heard << QString("type %1 %2").arg(k).arg(model->is24h(k)); });
    connect(model, &PartitionsModel::exitDelayChanged, this,
            [&](int k) { heard << QString("delay %1 %2").arg(k).arg(model->exitDelayText(k)); });
    page.cb24h[2]->setChecked(true);
    QVERIFY(heard.contains("type 2 1"));
    QVERIFY(heard.contains("changed 2 0"));
    heard.clear();
    page.meIN[1]->setText("015");
    QCOMPARE(heard, QStringList{"delay 1 015"});
}

QTEST_MAIN(TestPartitionsModel)
#include "test_partitions_model.moc"
