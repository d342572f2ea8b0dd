// The page base: clear page, reset marks and defaults over a page's controls.
#include "common/Colours.h"
#include "link/ControlKind.h"
#include "link/ControlValue.h"
#include "link/OutArray.h"
#include "ui/PlaceholderPage.h"
#include "ui/GenericSettingsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

namespace {
// A small page standing for a real one: one control of each kind.
class FixturePage : public GenericSettingsPage
{
public:
    // Builds one child for each control kind under page code 16, each with the object name and
    // default mark the tests below look up; meTO1 and StatusPanel are tagged with the mask and
    // panel kinds so they are handled apart from a plain edit and a plain label.
    FixturePage()
        : GenericSettingsPage(16)
    {
        auto *layout = new QVBoxLayout(this);
        lbO = add<QLabel>("lbO", "Номер объекта");
        etO = add<QLineEdit>("etO", "0050");
        meTO1 = add<QLineEdit>("meTO1", "12");
        ControlKind::setKind(meTO1, "mask");
        seDelay = add<QSpinBox>("seDelay", "30");
        seDelay->setRange(0, 255);
        cbSyr = add<QCheckBox>("cbSyr", "TRUE");
        cbMark = add<QCheckBox>("cbMark", "0");
        cbMark->setText(QStringLiteral("!"));
        rbAuto = add<QRadioButton>("rbAuto", "1");
        // Auto-exclusivity is off so rbAuto and rbBang, siblings under one parent, can both be
        // checked; otherwise checking one would uncheck the other and upset the radio checks
        // below.
        rbAuto->setAutoExclusive(false);
        rbBang = add<QRadioButton>("rbBang", "");
        rbBang->setAutoExclusive(false);
        rbBang->setText(QStringLiteral("!"));
        cmbType = add<QComboBox>("cmbType", "1"); // "Охранный"
        cmbType->addItems({QStringLiteral("Пожарный"), QStringLiteral("Охранный")});
        spinNoMark = add<QSpinBox>("spinNoMark", "");
        statusPanel = add<QLabel>("StatusPanel", "");
        ControlKind::setKind(statusPanel, "panel");
        // Every control was created by add() as a direct child, so this puts each into the layout
        // in the order it was created.
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            layout->addWidget(w);
    }

    // Creates a control as a child of the page and names it; an empty mark string sets no default
    // mark at all, which is how rbBang, spinNoMark and StatusPanel end up without one.
    template <typename W> W *add(const char *name, const char *mark)
    {
        auto *w = new W(this);
        w->setObjectName(QString::fromLatin1(name));
        if (*mark)
            ControlKind::setDefaultMark(w, QString::fromUtf8(mark));
        return w;
    }

    QLabel *lbO, *statusPanel;
    QLineEdit *etO, *meTO1;
    QSpinBox *seDelay, *spinNoMark;
    QCheckBox *cbSyr, *cbMark;
    QRadioButton *rbAuto, *rbBang;
    QComboBox *cmbType;
};

// Bolds a control through a copy of its font, since QWidget::font returns a value; bold stands for
// a mark that clearPage and resetMarks must both take away.
void makeBold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

} // namespace

class TestPageBase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs the same check once through clearPage and once through resetMarks; both must drop
    // colour, bold and "!" captions, but only clearPage empties edits and unchecks boxes.
    void clearPageEmptiesAndResets_data()
    {
        QTest::addColumn<bool>("clear"); // clearPage, or else resetMarks
        QTest::newRow("clear page") << true;
        QTest::newRow("reset marks") << false;
    }
    void clearPageEmptiesAndResets()
    {
        QFETCH(bool, clear);
        FixturePage page;
        // The label's colour is taken before it is turned red, so the reset can be compared with
        // the page's own colour.
        const QColor normal = TestColours::text(page.lbO);
        TOutArray::applyColor(page.lbO, QColor(255, 0, 0));
        QCOMPARE(TestColours::text(page.lbO), QColor(255, 0, 0));
        page.statusPanel->setText(QStringLiteral("Рабочий"));
        page.etO->setText(QStringLiteral("1234"));
        page.cbSyr->setChecked(true);
        page.rbBang->setChecked(true);
        for (QWidget *w : {static_cast<QWidget *>(page.lbO), static_cast<QWidget *>(page.etO),
                           static_cast<QWidget *>(page.seDelay), static_cast<QWidget *>(page.cbSyr),
                           static_cast<QWidget *>(page.rbAuto)})
            makeBold(w);

        if (clear)
            page.clearPage(0, 0);
        else
            page.resetMarks();

        QCOMPARE(TestColours::text(page.lbO), normal);
        QVERIFY(!page.lbO->font().bold());
        QVERIFY(!page.etO->font().bold());
        QVERIFY(!page.seDelay->font().bold());
        QVERIFY(!page.cbSyr->font().bold());
        QVERIFY(!page.rbAuto->font().bold());
        // After clearPage, etO is empty and cbSyr unchecked; after resetMarks, both keep the
        // values set above.
        QCOMPARE(page.etO->text(), clear ? QString() : QStringLiteral("1234"));
        QCOMPARE(page.cbSyr->isChecked(), !clear);
        // "!" captions go in both; radio buttons keep their state.
        QCOMPARE(page.cbMark->text(), QString());
        QCOMPARE(page.rbBang->text(), QString());
        QVERIFY(page.rbBang->isChecked());
        // A panel is not a label: its caption stays.
        QCOMPARE(page.statusPanel->text(), QStringLiteral("Рабочий"));
    }

    // Each control with a mark takes it: "0050" and "12" as edit text, "30" as the spin box value,
    // "TRUE" and "0" as check states, and "1" as the checked radio button and the combo's item
    // index, which is why cmbType shows its second item.
    void defaultsTakeTheMarks()
    {
        FixturePage page;
        page.etO->setText(QStringLiteral("9999"));
        page.meTO1->clear();
        page.seDelay->setValue(7);
        page.spinNoMark->setValue(5);
        page.cbMark->setChecked(true);
        page.cmbType->setCurrentIndex(0);
        page.defaults();
        QCOMPARE(page.etO->text(), QStringLiteral("0050"));
        QCOMPARE(page.meTO1->text(), QStringLiteral("12"));
        QCOMPARE(page.seDelay->value(), 30);
        QCOMPARE(page.spinNoMark->value(), 5); // no mark: left as it was
        QVERIFY(page.cbSyr->isChecked());
        QVERIFY(!page.cbMark->isChecked());
        QVERIFY(page.rbAuto->isChecked());
        QCOMPARE(page.cmbType->currentText(), QStringLiteral("Охранный"));
    }

    // Rows trace how a check box mark is read: "TRUE" in any case or a non-zero number checks it;
    // "0", "False" or text that is no boolean unchecks it; and an empty mark leaves the state as
    // it was.
    void checkMarks_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("TRUE") << "TRUE" << false << true;
        QTest::newRow("true, any case") << "true" << false << true;
        QTest::newRow("non-zero number") << "-3" << false << true;
        QTest::newRow("zero") << "0" << true << false;
        QTest::newRow("FALSE") << "False" << true << false;
        QTest::newRow("not a boolean: unchecked") << "abc" << true << false;
        QTest::newRow("empty: unchanged") << "" << false << false;
    }
    void checkMarks()
    {
        QFETCH(QString, mark);
        QFETCH(bool, before);
        QFETCH(bool, after);
        FixturePage page;
        // Replaces the fixture's "TRUE" mark for this row only.
        ControlKind::setDefaultMark(page.cbSyr, mark);
        page.cbSyr->setChecked(before);
        page.defaults();
        QCOMPARE(page.cbSyr->isChecked(), after);
    }

    // The combo has two items, so "0" selects the first, while "7" names no index and a text is
    // not matched against the items; both leave the index 1 set below.
    void comboMarkIsTheItemIndex_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<int>("after");
        QTest::newRow("an item") << "0" << 0;
        QTest::newRow("no item: unchanged") << "7" << 1;
        QTest::newRow("an item's text: unchanged") << "Пожарный" << 1;
    }
    void comboMarkIsTheItemIndex()
    {
        QFETCH(QString, mark);
        QFETCH(int, after);
        FixturePage page;
        ControlKind::setDefaultMark(page.cmbType, mark);
        page.cmbType->setCurrentIndex(1);
        page.defaults();
        QCOMPARE(page.cmbType->currentIndex(), after);
    }

    // ControlValue::controls must list only the page's own controls, not inner widgets whose names
    // start with qt_, and must start with lbO, the first child created.
    void innerPartsOfCompoundControlsAreSkipped()
    {
        FixturePage page;
        const QList<QWidget *> controls = ControlValue::controls(&page);
        for (QWidget *w : controls)
            QVERIFY2(!w->objectName().startsWith(QLatin1String("qt_")),
                     qPrintable(w->objectName()));
        QCOMPARE(controls.first(), page.lbO);
        QVERIFY(controls.contains(page.cmbType));
        page.seDelay->setValue(42);
        page.clearPage(0, 0);
        QCOMPARE(page.seDelay->value(), 42); // the spin box's own edit is not emptied
    }

    // Code 16 maps to the formCommon section in the Incl family, with that section as the object
    // name and a caption label; code 20 falls in the Form family, and code 500 has no section and
    // reports no child page 503.
    void placeholderPages()
    {
        TPlaceholderPage general(16);
        QCOMPARE(general.settingsSection(), QStringLiteral("formCommon"));
        QCOMPARE(general.settingsFamily(), PageFamily::Incl);
        QCOMPARE(general.objectName(), QStringLiteral("formCommon"));
        QVERIFY(general.findChild<QLabel *>()->text() == QStringLiteral("Общие настройки"));
        TPlaceholderPage events(20);
        QCOMPARE(events.settingsFamily(), PageFamily::Form);
        TPlaceholderPage overview(500);
        QVERIFY(overview.settingsSection().isEmpty());
        QVERIFY(!overview.childPagePresent(503));
    }
};

QTEST_MAIN(TestPageBase)
#include "test_pagebase.moc"
