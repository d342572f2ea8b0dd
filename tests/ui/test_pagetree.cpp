// The page tree: the shipped shape, the adaptation to a panel's build, the
// relay toggle and the refusal of relay nodes the overview does not list.
#include "link/PageRegistry.h"
#include "ui/PageTree.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The node codes buildShipped yields, in the order codes() lists them: the relay group 500 to 505
// and the ranges node 76 are present, while 33 and 45 are not.
const QList<int> kShipped = {16,  20,  2,  13, 12, 1,  8,  500, 501, 502, 503,
                             504, 505, 14, 10, 17, 21, 22, 15,  76,  29};
}

class TestPageTree : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The shipped tree nests relay 501 under node 500 and gives the general and ranges pages their
    // captions.
    void shippedTree()
    {
        TPageTree tree;
        tree.buildShipped();
        QCOMPARE(tree.codes(), kShipped);
        QCOMPARE(tree.item(501)->parent(), tree.item(500));
        QCOMPARE(tree.item(16)->text(0), QStringLiteral("Общие настройки"));
        QCOMPARE(tree.item(76)->text(0), QStringLiteral("Диапазоны"));
        QVERIFY(!tree.hasPage(33));
        QVERIFY(!tree.hasPage(45));
    }

    // Each row traces one step up: build 18 has neither the relay group 500 to 505 nor 76, build
    // 30 adds 33 after 22, build 33 adds 45 after 8, build 38 restores the relays after 45, and
    // build 54 restores 76 after 15.
    void adaptToBuild_data()
    {
        QTest::addColumn<int>("build");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("build 18: no map, no keypads, no relays")
            << 18 << QList<int>{16, 20, 2, 13, 12, 1, 8, 14, 10, 17, 21, 22, 15, 29};
        QTest::newRow("build 30: map, no keypads, no relays")
            << 30 << QList<int>{16, 20, 2, 13, 12, 1, 8, 14, 10, 17, 21, 22, 33, 15, 29};
        QTest::newRow("build 33: keypads after key fobs")
            << 33 << QList<int>{16, 20, 2, 13, 12, 1, 8, 45, 14, 10, 17, 21, 22, 33, 15, 29};
        QTest::newRow("build 38: relays before codes")
            << 38 << QList<int>{16,  20,  2,   13, 12, 1,  8,  45, 500, 501, 502,
                                503, 504, 505, 14, 10, 17, 21, 22, 33,  15,  29};
        QTest::newRow("build 54: ranges before the online log")
            << 54 << QList<int>{16,  20,  2,  13, 12, 1,  8,  45, 500, 501, 502, 503,
                                504, 505, 14, 10, 17, 21, 22, 33, 15,  76,  29};
    }
    // Each row starts from the shipped tree, so adaptation must both remove shipped nodes and
    // insert new ones.
    void adaptToBuild()
    {
        QFETCH(int, build);
        QFETCH(QList<int>, codes);
        TPageTree tree;
        tree.buildShipped();
        tree.adaptToBuild(build);
        QCOMPARE(tree.codes(), codes);
        // A second adaptation to the same panel changes nothing.
        tree.adaptToBuild(build);
        QCOMPARE(tree.codes(), codes);
    }

    // Adapting to 30 first removes 76, so the later adaptation to 60 inserts it anew; the inserted
    // node's caption is checked apart from the shipped one, together with the captions of the
    // inserted 33 and 45.
    void insertedRangesUseTheirOwnCaption()
    {
        TPageTree tree;
        tree.buildShipped();
        tree.adaptToBuild(30);
        tree.adaptToBuild(60);
        QCOMPARE(tree.item(76)->text(0), QStringLiteral("Диапзоны"));
        QCOMPARE(tree.item(33)->text(0), QStringLiteral("Карта состояния датчиков"));
        QCOMPARE(tree.item(45)->text(0), QStringLiteral("Настройки радиоклавиатур"));
    }

    // Going from 60 down to 30 must take away 76, the relay group with its children such as 503,
    // and 45, but keep 33, which build 30 still has.
    void lowerBuildRemovesWhatAHigherOneAdded()
    {
        TPageTree tree;
        tree.buildShipped();
        tree.adaptToBuild(60);
        QVERIFY(tree.hasPage(76) && tree.hasPage(500) && tree.hasPage(45));
        tree.adaptToBuild(30);
        QVERIFY(!tree.hasPage(76));
        QVERIFY(!tree.hasPage(500));
        QVERIFY(!tree.hasPage(503));
        QVERIFY(!tree.hasPage(45));
        QVERIFY(tree.hasPage(33));
    }

    void ctrlAltRTwiceRestoresTheTree_data()
    {
        QTest::addColumn<int>("build");
        QTest::newRow("relays shown") << 54;
        QTest::newRow("relays hidden") << 30;
    }
    // Build 54 shows the relays, so the first toggle hides 500 and 505; build 30 hides them, so
    // the first toggle shows them; either way, the second toggle must restore the exact code list,
    // order included.
    void ctrlAltRTwiceRestoresTheTree()
    {
        QFETCH(int, build);
        TPageTree tree;
        tree.buildShipped();
        tree.adaptToBuild(build);
        const QList<int> before = tree.codes();
        tree.toggleRelays();
        QCOMPARE(tree.hasPage(500), !before.contains(500));
        QCOMPARE(tree.hasPage(505), !before.contains(505));
        tree.toggleRelays();
        QCOMPARE(tree.codes(), before);
    }

    // The guard refuses only 503; setting it current must leave 8 as the current code without a
    // second pageSelected signal, while 502 passes and is emitted with its code.
    void refusedRelayKeepsTheSelection()
    {
        TPageTree tree;
        tree.buildShipped();
        tree.setSelectionGuard([](int code) { return code != 503; });
        QSignalSpy selected(&tree, &TPageTree::pageSelected);
        QVERIFY(tree.selectPage(8));
        QCOMPARE(selected.count(), 1);
        tree.setCurrentItem(tree.item(503));
        QCOMPARE(tree.currentCode(), 8);
        QCOMPARE(selected.count(), 1);
        // The deferred fix-up keeps the highlight on the old node too.
        QTRY_COMPARE_WITH_TIMEOUT(tree.selectedItems(), QList<QTreeWidgetItem *>{tree.item(8)},
                                  1000);
        tree.setCurrentItem(tree.item(502));
        QCOMPARE(tree.currentCode(), 502);
        QCOMPARE(selected.last().at(0).toInt(), 502);
    }

    // The tree is shown so visualItemRect gives real rectangles; a click on the refused 503 keeps
    // 16 current, and a click on 14 moves to it.
    void refusedRelayIgnoresTheMouse()
    {
        TPageTree tree;
        tree.buildShipped();
        tree.resize(300, 600);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.setSelectionGuard([](int code) { return code != 503; });
        tree.selectPage(16);
        const QRect r = tree.visualItemRect(tree.item(503));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(tree.currentCode(), 16);
        const QRect ok = tree.visualItemRect(tree.item(14));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, ok.center());
        QCOMPARE(tree.currentCode(), 14);
    }

    // With 501 to 505 refused, Down from 500 passes over them to 14, the node after 505 in the
    // shipped order, and Up goes back to 500.
    void keyboardStepsOverRefusedNodes()
    {
        TPageTree tree;
        tree.buildShipped();
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.setSelectionGuard([](int code) { return code < 501 || code > 505; });
        tree.selectPage(500);
        tree.setFocus();
        QTest::keyClick(&tree, Qt::Key_Down);
        QCOMPARE(tree.currentCode(), 14);
        QTest::keyClick(&tree, Qt::Key_Up);
        QCOMPARE(tree.currentCode(), 500);
    }

    // Each code in the four orders must resolve in PageRegistry, and creationOrder must be exactly
    // as long as the registry's full list.
    void orders()
    {
        // Every page of the orders exists in the registry, and 45/500 are in read-all only.
        for (int code : PageRegistry::readAllOrder() + PageRegistry::writeAllOrder() +
                            PageRegistry::allDefaultsOrder() + PageRegistry::creationOrder())
            QVERIFY2(PageRegistry::find(code), qPrintable(QString::number(code)));
        QVERIFY(!PageRegistry::writeAllOrder().contains(45));
        QVERIFY(!PageRegistry::writeAllOrder().contains(500));
        QCOMPARE(PageRegistry::creationOrder().size(), PageRegistry::all().size());
        // The orders the worker walks, as the ranks give them.
        QCOMPARE(PageRegistry::readAllOrder(),
                 QList<int>({16, 20, 2, 13, 12, 1, 8, 45, 500, 14, 10, 17, 21, 22, 15}));
        QCOMPARE(PageRegistry::writeAllOrder(),
                 QList<int>({16, 20, 17, 2, 12, 8, 1, 13, 10, 22, 14, 21}));
        QCOMPARE(PageRegistry::allDefaultsOrder(),
                 QList<int>({20, 14, 10, 13, 12, 1, 16, 17, 21, 15, 2, 8, 22}));
        QCOMPARE(PageRegistry::creationOrder(),
                 QList<int>({15, 14, 10, 13, 12, 1, 17, 20, 21, 16, 22, 8, 2, 29, 33, 45, 500,
                             501, 502, 503, 504, 505, 76}));
    }
};

QTEST_MAIN(TestPageTree)
#include "test_pagetree.moc"
