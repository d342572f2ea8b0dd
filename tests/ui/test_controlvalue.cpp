// One reader and writer of control values and one walk of a page's controls:
// every kind, on the page itself, on a tab page and inside a scroll area.
#include "link/ControlKind.h"
#include "link/ControlValue.h"
#include "ui/PageBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using ControlValue::Kind;

namespace {

// Builds one page, FixturePage, that holds one control of each kind in three holders, and checks
// ControlValue against it. Holders gives the suffix each holder adds to its control names.
// everyKind runs fifteen rows for each holder, plus three edge rows. For each row it finds the
// control by name, checks its kind and that the walk lists it, writes and reads a value, sets an
// optional default mark, applies defaults, clears the page and reads after each step.
// walkOrderAndBounds checks the order and limits of ControlValue::controls, and
// onlyMarkedControlsTakeDefaults checks that unmarked controls keep what was written.
const char *const Holders[] = {"Top", "Tab", "Scroll"};

// A page with one control of every kind in each of three places: straight on
// the page, on the second page of a tab widget, and inside a scroll area.
class FixturePage : public TPageBase
{
public:
    // The holders go into the page's vertical layout in the order top, tab, scroll, which is the
    // order walkOrderAndBounds expects the walk to follow.
    FixturePage()
        : TPageBase(16)
    {
        auto *layout = new QVBoxLayout(this);
        auto *top = new QWidget(this);
        top->setObjectName(QStringLiteral("holderTop"));
        layout->addWidget(top);
        fill(top, "Top");

        // The controls sit on the second tab, so the first, empty tab stays current and the walk
        // must reach a tab page that is not shown.
        auto *tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("PageControl1"));
        tabs->addTab(new QWidget, QStringLiteral("Первая"));
        auto *tab = new QWidget;
        tab->setObjectName(QStringLiteral("TabSheet2"));
        tabs->addTab(tab, QStringLiteral("Вторая"));
        layout->addWidget(tabs);
        fill(tab, "Tab");

        // setWidget hands inner to the area, which puts it inside Qt's own viewport widget, so the
        // walk has to pass that viewport to reach ScrollInner.
        auto *area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("ScrollBox"));
        auto *inner = new QWidget;
        inner->setObjectName(QStringLiteral("ScrollInner"));
        area->setWidget(inner);
        layout->addWidget(area);
        fill(inner, "Scroll");

        // A dialog the page owns keeps its own values.
        auto *dialog = new QDialog(this);
        // The edit carries both a default mark and a text, so walkOrderAndBounds can show that
        // neither the clear nor the defaults change it.
        auto *foreign = new QLineEdit(dialog);
        foreign->setObjectName(QStringLiteral("etDialog"));
        ControlKind::setDefaultMark(foreign, QStringLiteral("dialog"));
        foreign->setText(QStringLiteral("kept"));
    }

    // Joins stem and holder into the object name the tests look controls up by: n("etText", "Tab")
    // gives "etTextTab".
    static QString n(const char *stem, const char *holder)
    {
        return QString::fromLatin1(stem) + QString::fromLatin1(holder);
    }

    // The parent must already have a layout, because the new widget is added to parent->layout().
    template <typename W> W *add(QWidget *parent, const char *stem, const char *holder)
    {
        auto *w = new W(parent);
        w->setObjectName(n(stem, holder));
        parent->layout()->addWidget(w);
        return w;
    }

    void fill(QWidget *parent, const char *h)
    {
        // This layout must exist before the first add call below uses it.
        new QVBoxLayout(parent);
        add<QLabel>(parent, "lbCaption", h)->setText(QStringLiteral("Подпись"));
        ControlKind::setKind(add<QLabel>(parent, "lbValue", h), "extLabel");
        ControlKind::setKind(add<QLabel>(parent, "StatusPanel", h), "panel");
        add<QLineEdit>(parent, "etText", h);
        ControlKind::setKind(add<QLineEdit>(parent, "meMask", h), "mask");
        // The range 0 to 255 covers every value the table writes or marks for this box: 42, 30 and
        // 7.
        add<QSpinBox>(parent, "seDelay", h)->setRange(0, 255);
        add<QCheckBox>(parent, "cbFlag", h);
        // Two buttons of one group: unchecking one must be possible.
        add<QRadioButton>(parent, "rbOn", h);
        // rbOn and rbOff share a parent and so act as one exclusive pair; the rbOff row writes
        // true and then applies the mark "false", which must leave it unchecked.
        add<QRadioButton>(parent, "rbOff", h);
        // Here the item texts equal their positions, so a written "2" fits either reading;
        // RzComboBox below tells the two apart.
        add<QComboBox>(parent, "cbList", h)->addItems({"0", "1", "2"});
        auto *ext = add<QComboBox>(parent, "RzComboBox", h);
        // No item text is "2", so the table's "2" for this list can only read back as a position.
        ext->addItems({"1 мин", "5 мин", "11 мин"});
        ControlKind::setKind(ext, "extCombo");
        auto *group = add<QGroupBox>(parent, "SensorTypeGroup", h);
        ControlKind::setKind(group, "radioGroup");
        auto *groupLayout = new QVBoxLayout(group);
        // The group gets two radios, made B then A, so 0 and 1 are the group values in range; the
        // walk must list the group before them.
        for (const char *stem : {"rbTypeB", "rbTypeA"}) {
            auto *r = new QRadioButton(group);
            r->setObjectName(n(stem, h));
            groupLayout->addWidget(r);
        }
        add<QPushButton>(parent, "btnAdd", h)->setText(QStringLiteral("Добавить"));
        add<QToolButton>(parent, "R1R1S1", h)->setProperty("tag", 12);
        add<QProgressBar>(parent, "PSignal", h)->setRange(0, 100);
    }
};

} // namespace

class TestControlValue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyKind_data();
    void everyKind();
    void walkOrderAndBounds();
    void onlyMarkedControlsTakeDefaults();
};

void TestControlValue::everyKind_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");    // written
    QTest::addColumn<QString>("readBack"); // then read
    QTest::addColumn<QString>("mark");     // default mark ("-": none)
    QTest::addColumn<QString>("byDefault");
    QTest::addColumn<QString>("cleared"); // after the clear before a read

    struct Row
    {
        const char *stem;
        Kind kind;
        const char *value, *readBack, *mark, *byDefault, *cleared;
    };
    // Read down the last column: the clear empties edits and mask edits and unchecks check boxes,
    // while labels, buttons, spin boxes, radios, lists and progress bars keep their value. Every
    // row marked "-" also keeps its written value through applyDefaults.
    const Row rows[] = {
        {"lbCaption", Kind::Label, "Готово", "Готово", "-", "Готово", "Готово"},
        {"lbValue", Kind::ExtLabel, "868 МГц", "868 МГц", "-", "868 МГц", "868 МГц"},
        {"StatusPanel", Kind::Panel, "Рабочий", "Рабочий", "-", "Рабочий", "Рабочий"},
        {"etText", Kind::Edit, "0123", "0123", "0050", "0050", ""},
        {"meMask", Kind::MaskEdit, "12:30", "12:30", "00:00", "00:00", ""},
        {"seDelay", Kind::SpinEdit, "42", "42", "30", "30", "30"},
        {"cbFlag", Kind::CheckBox, "true", "true", "false", "false", "false"},
        {"rbOn", Kind::RadioButton, "true", "true", "1", "true", "true"},
        {"rbOff", Kind::RadioButton, "true", "true", "false", "false", "false"},
        {"cbList", Kind::List, "2", "2", "1", "1", "1"},
        {"RzComboBox", Kind::ExtList, "2", "2", "0", "0", "0"},
        {"SensorTypeGroup", Kind::RadioGroup, "1", "1", "0", "0", "0"},
        {"btnAdd", Kind::Button, "Удалить", "Удалить", "-", "Удалить", "Удалить"},
        {"R1R1S1", Kind::Legend, "7", "7", "-", "7", "7"},
        {"PSignal", Kind::Progress, "40", "40", "-", "40", "40"},
    };
    // Each row is repeated for each holder under a name such as "Tab seDelay", giving 45 rows. In
    // the spin box row after them, "x" leaves the box at its minimum 0, and the mark 7 then sets
    // it.
    for (const char *h : Holders)
        for (const Row &r : rows)
            QTest::addRow("%s %s", h, r.stem)
                << QString::fromLatin1(h) << QString::fromLatin1(r.stem) << int(r.kind)
                << QString::fromUtf8(r.value) << QString::fromUtf8(r.readBack)
                << QString::fromUtf8(r.mark) << QString::fromUtf8(r.byDefault)
                << QString::fromUtf8(r.cleared);
    // Values a control cannot take leave it as it was.
    QTest::newRow("spin box refuses a non-number") << "Tab"
                                                   << "seDelay" << int(Kind::SpinEdit) << "x"
                                                   << "0"
                                                   << "7"
                                                   << "7"
                                                   << "7";
    // 9 is past the last index 2, so the list ends with no selection and reads "-1"; the mark 5 is
    // out of range too, so the defaults also leave "-1".
    QTest::newRow("list index out of range: no selection") << "Scroll"
                                                           << "cbList" << int(Kind::List) << "9"
                                                           << "-1"
                                                           << "5"
                                                           << "-1"
                                                           << "-1";
    // A mark of "-2" counts as checked, so a non-zero number turns the box on, while the clear
    // still unchecks it.
    QTest::newRow("check box mark: a non-zero number") << "Scroll"
                                                       << "cbFlag" << int(Kind::CheckBox) << "false"
                                                       << "false"
                                                       << "-2"
                                                       << "true"
                                                       << "false";
}

// Each row runs on a fresh page, so no row sees another row's writes.
void TestControlValue::everyKind()
{
    QFETCH(QString, holder);
    QFETCH(QString, stem);
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QString, readBack);
    QFETCH(QString, mark);
    QFETCH(QString, byDefault);
    QFETCH(QString, cleared);

    FixturePage page;
    // The name is stem plus holder, e.g. "seDelay" + "Tab".
    QWidget *w = page.findChild<QWidget *>(stem + holder);
    QVERIFY(w);
    QCOMPARE(int(ControlValue::kindOf(w)), kind);
    // The walk must list the control wherever its holder puts it, including on a hidden tab and
    // inside the scroll area.
    QVERIFY(ControlValue::controls(&page).contains(w));

    ControlValue::write(w, value);
    QCOMPARE(ControlValue::read(w), readBack);

    // Only a row whose mark is not "-" marks the control, and hasDefault must match exactly that.
    if (mark != QLatin1String("-"))
        ControlKind::setDefaultMark(w, mark);
    QCOMPARE(ControlValue::hasDefault(w), mark != QLatin1String("-"));
    // applyDefaults works on the whole page, but only this control's value is checked.
    ControlValue::applyDefaults(&page);
    QCOMPARE(ControlValue::read(w), byDefault);

    // The clear runs after the defaults, so the last column shows what the clear changes on a
    // control that already has its default.
    TPageBase::clearControls(&page, true);
    QCOMPARE(ControlValue::read(w), cleared);
}

void TestControlValue::walkOrderAndBounds()
{
    FixturePage page;
    const QList<QWidget *> controls = ControlValue::controls(&page);
    QStringList names;
    for (QWidget *w : controls)
        names << w->objectName();
    // Page order: the holders in creation order, the tab page and the scroll
    // area's content reached through Qt's own helpers.
    const qsizetype top = names.indexOf("etTextTop");
    const qsizetype tab = names.indexOf("etTextTab");
    const qsizetype scroll = names.indexOf("etTextScroll");
    // The etText control of each holder fixes the holders' order: top before tab before scroll.
    QVERIFY(top >= 0 && tab > top && scroll > tab);
    // Containers are listed ahead of what they hold: the tab page and the scroll area's inner
    // widget both come before their controls.
    QVERIFY(names.indexOf("TabSheet2") < tab);
    QVERIFY(names.indexOf("ScrollInner") < scroll);
    // The radio group comes before its own radio buttons.
    QVERIFY(names.indexOf("rbTypeBTop") > names.indexOf("SensorTypeGroupTop"));
    // Qt's helpers, the parts of lists and spin boxes, and the page's dialog
    // are not the page's controls.
    for (const QString &name : names)
        QVERIFY2(!name.startsWith(QLatin1String("qt_")) && !name.isEmpty(), qPrintable(name));
    QVERIFY(!names.contains("etDialog"));
    // Children of combo boxes and spin boxes, such as their inner line edits, must not be walked
    // as controls of their own.
    for (QWidget *w : controls)
        QVERIFY(!qobject_cast<QComboBox *>(w->parentWidget()) &&
                !qobject_cast<QAbstractSpinBox *>(w->parentWidget()));
    // The spin box appears once, not again through one of its parts.
    QCOMPARE(names.count("seDelayTab"), 1);

    // Neither the clear nor the defaults reach into the dialog.
    auto *dialogEdit = page.findChild<QLineEdit *>("etDialog");
    // The dialog's edit must still read "kept" after both a clear and the defaults, even though it
    // carries a default mark.
    TPageBase::clearControls(&page, true);
    ControlValue::applyDefaults(&page);
    QCOMPARE(dialogEdit->text(), QStringLiteral("kept"));
}

// FixturePage gives a default mark to no control except the dialog's edit, so applyDefaults must
// leave every value written here unchanged in all three holders.
void TestControlValue::onlyMarkedControlsTakeDefaults()
{
    FixturePage page;
    for (const char *h : Holders) {
        ControlValue::write(page.findChild<QWidget *>(FixturePage::n("etText", h)), "1234");
        ControlValue::write(page.findChild<QWidget *>(FixturePage::n("cbFlag", h)), "true");
        ControlValue::write(page.findChild<QWidget *>(FixturePage::n("cbList", h)), "2");
    }
    ControlValue::applyDefaults(&page);
    for (const char *h : Holders) {
        QCOMPARE(ControlValue::read(page.findChild<QWidget *>(FixturePage::n("etText", h))),
                 "1234");
        QCOMPARE(ControlValue::read(page.findChild<QWidget *>(FixturePage::n("cbFlag", h))),
                 "true");
        QCOMPARE(ControlValue::read(page.findChild<QWidget *>(FixturePage::n("cbList", h))), "2");
    }
}

QTEST_MAIN(TestControlValue)
#include "test_controlvalue.moc"
