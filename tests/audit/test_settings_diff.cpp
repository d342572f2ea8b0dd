// What counts as a difference between the program's settings and the panel's,
// and how differences are written out.
#include "audit/SettingsDiff.h"
#include "link/PageRegistry.h"

#include <QTest>

// Registering SettingsDump as a metatype lets it serve as a QTest data column, since addColumn and
// QFETCH need the type known to QMetaType.
Q_DECLARE_METATYPE(SettingsDump)

namespace {
// Builds one setting for the tables below. The control name is read as Latin-1 and the value as
// UTF-8, so Cyrillic values survive. Active defaults to true, and shown and secret keep their
// defaults.
SettingValue v(int page, const char *control, const char *value, bool active = true)
{
    SettingValue s;
    s.page = page;
    s.control = QString::fromLatin1(control);
    s.value = QString::fromUtf8(value);
    s.active = active;
    return s;
}
} // namespace

class TestSettingsDiff : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the program's dump, the panel's dump and the expected differences. Each
    // difference is written as control:program:panel, in the order diffSettings returns them.
    void differences_data()
    {
        QTest::addColumn<SettingsDump>("program");
        QTest::addColumn<SettingsDump>("panel");
        QTest::addColumn<QStringList>("expected"); // control:program:panel

        QTest::newRow("same") << SettingsDump{v(16, "etO", "0050")}
                              << SettingsDump{v(16, "etO", "0050")} << QStringList{};
        // Values are compared as text, so "0051" against "0050" is one difference.
        QTest::newRow("value differs") << SettingsDump{v(16, "etO", "0051")}
                                       << SettingsDump{v(16, "etO", "0050")}
                                       << QStringList{"etO:0051:0050"};
        // The same control name on two pages is two settings.
        QTest::newRow("pages apart") << SettingsDump{v(16, "Edit1", "1"), v(17, "Edit1", "2")}
                                     << SettingsDump{v(17, "Edit1", "2"), v(16, "Edit1", "1")}
                                     << QStringList{};
        // A setting missing on one side shows "—" in that side's place.
        QTest::newRow("only in program")
            << SettingsDump{v(16, "etO", "0050"), v(16, "etKey", "7486")}
            << SettingsDump{v(16, "etO", "0050")} << QStringList{"etKey:7486:—"};
        QTest::newRow("only in panel") << SettingsDump{}
                                       << SettingsDump{v(14, "meMCode", "5829")}
                                       << QStringList{"meMCode:—:5829"};
        // A setting greyed out on either side is never reported, even though "1" and "0" differ.
        QTest::newRow("greyed in program") << SettingsDump{v(12, "cbR5", "1", false)}
                                           << SettingsDump{v(12, "cbR5", "0")} << QStringList{};
        QTest::newRow("greyed in panel") << SettingsDump{v(12, "cbR5", "1")}
                                         << SettingsDump{v(12, "cbR5", "0", false)}
                                         << QStringList{};
        // A greyed setting found only in the panel does not count as missing from the program.
        QTest::newRow("greyed, one side only") << SettingsDump{}
                                               << SettingsDump{v(12, "cbR5", "0", false)}
                                               << QStringList{};
        // Differences follow the program's dump order, here b, a, c. They are not sorted by page
        // or name, and they do not follow the panel's order.
        QTest::newRow("program order")
            << SettingsDump{v(1, "b", "1"), v(1, "a", "1"), v(16, "c", "1")}
            << SettingsDump{v(16, "c", "2"), v(1, "a", "2"), v(1, "b", "2")}
            << QStringList{"b:1:2", "a:1:2", "c:1:2"};
    }
    // Joining each difference into one string and comparing whole lists checks count, order and
    // all three fields at once.
    void differences()
    {
        QFETCH(SettingsDump, program);
        QFETCH(SettingsDump, panel);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const SettingDiff &d : diffSettings(program, panel))
            got << d.control + u':' + d.program + u':' + d.panel;
        QCOMPARE(got, expected);
    }

    // When a setting has shown text, the difference carries that text rather than the raw values
    // "1" and "0".
    void shownTextsAreWhatTheInstallerSees()
    {
        SettingValue program = v(16, "cbList", "1");
        program.shown = QStringLiteral("Замкнутое");
        SettingValue panel = v(16, "cbList", "0");
        panel.shown = QStringLiteral("Разомкнутое");
        const auto diffs = diffSettings({program}, {panel});
        QCOMPARE(diffs.size(), 1);
        QCOMPARE(diffs[0].program, QStringLiteral("Замкнутое"));
        QCOMPARE(diffs[0].panel, QStringLiteral("Разомкнутое"));
    }

    // Secret settings still count as different when their values differ, but both sides read
    // "****". The refusal text must not contain the real code. Two equal secrets give no
    // difference.
    void secretsDifferWithoutShowingThemselves()
    {
        SettingValue program = v(14, "meMCode", "5829");
        SettingValue panel = v(14, "meMCode", "2222");
        program.secret = panel.secret = true;
        const auto diffs = diffSettings({program}, {panel});
        QCOMPARE(diffs.size(), 1);
        QCOMPARE(diffs[0].program, QStringLiteral("****"));
        QCOMPARE(diffs[0].panel, QStringLiteral("****"));
        QVERIFY(!refusedText(diffs).contains(QStringLiteral("5829")));
        QCOMPARE(diffSettings({program}, {program}).size(), 0);
    }

    // The fields here are page, control, title, program value and panel value. differenceLine
    // joins the page caption, control, title and both values with tabs. A tab or line break inside
    // a field turns into a space, so "00\t51" becomes "00 51" and "0050\r\n" becomes "0050"
    // followed by two spaces.
    void tabSeparatedLine()
    {
        const SettingDiff d{PageCode::General, QStringLiteral("etO"),
                            QStringLiteral("Объект: Номер объекта"), QStringLiteral("00\t51"),
                            QStringLiteral("0050\r\n")};
        QCOMPARE(differenceLine(d), QStringLiteral("Общие настройки\tetO\tОбъект: Номер "
                                                   "объекта\t00 51\t0050  "));
    }

    // The refusal text starts with its heading and names each differing setting. Each entry gives
    // the page caption in guillemets, the title, the value written and the panel's value.
    void refusedNamesEverySetting()
    {
        QList<SettingDiff> diffs;
        for (int i = 0; i < 5; ++i)
            diffs.append({PageCode::Codes, QStringLiteral("c%1").arg(i),
                          QStringLiteral("Код %1").arg(i), QStringLiteral("1"), QStringLiteral("2")});
        const QString all = refusedText(diffs);
        QVERIFY(all.startsWith(QStringLiteral("Ошибка проверки записи!")));
        for (int i = 0; i < 5; ++i)
            QVERIFY(all.contains(QStringLiteral("«Коды», Код %1: записано «1», в панели «2»").arg(i)));
        // With a limit of 2, only Код 0 and Код 1 are named. The other 5 − 2 = 3 are counted in
        // the closing line, which points to the exchange log.
        const QString cut = refusedText(diffs, 2);
        QVERIFY(cut.contains(QStringLiteral("Код 1")));
        QVERIFY(!cut.contains(QStringLiteral("Код 2")));
        QVERIFY(cut.endsWith(QStringLiteral("… и ещё 3 (все названы в журнале обмена)")));
    }
};

QTEST_GUILESS_MAIN(TestSettingsDiff)
#include "test_settings_diff.moc"
