/*
 * Tests saveWindowPlacement and restoreWindowPlacement against FixtureMainWindow, whose object
 * names become the key prefixes under its Form1 section. Saving writes the window's bounds and
 * state first, then sizes of named panes, and keeps other sections of windows.ini. Restoring reads
 * them back, centres or fits bounds the screen cannot show, ignores values that are not usable
 * numbers, and applies pane sizes whether the window is shown before or after the call. Each test
 * writes its own windows.ini in a temporary folder.
 */
#include "page_fixture.h"

#include "common/Files.h"
#include "settings/IniFile.h"
#include "settings/WindowPlacement.h"

#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The main window's shape: tool bar; a vertical splitter holding the tree
// and page area side by side above the log panel.
class FixtureMainWindow : public QMainWindow
{
public:
    FixtureMainWindow()
    {
        setObjectName(QStringLiteral("Form1"));
        toolBar = addToolBar(QStringLiteral("tools"));
        toolBar->setObjectName(QStringLiteral("ToolBar1"));
        toolBar->addAction(QStringLiteral("Подключиться"));
        auto *vertical = new QSplitter(Qt::Vertical, this);
        vertical->setObjectName(QStringLiteral("Splitter2"));
        split = new QSplitter(Qt::Horizontal, vertical);
        split->setObjectName(QStringLiteral("RzSplitter1"));
        tree = new QTreeWidget(split);
        tree->setObjectName(QStringLiteral("tv1"));
        auto *area = new QWidget(split);
        area->setObjectName(QStringLiteral("pageArea"));
        page = new FixturePage(QStringLiteral("formHistory"), PageFamily::Form);
        page->setParent(area);
        auto *grid = new QTableWidget(page);
        grid->setObjectName(QStringLiteral("sgHistory"));
        new QTreeWidget(area); // unnamed: not placed
        log = new QPlainTextEdit(vertical);
        log->setObjectName(QStringLiteral("RzPanel3"));
        log->setProperty("savePlacement", true);
        // The page area takes extra width and the top row takes extra height.
        split->setStretchFactor(1, 1);
        vertical->setStretchFactor(0, 1);
        setCentralWidget(vertical);
        // 400 by 300 is the size the restore rows expect when the file gives no usable width or
        // height.
        resize(400, 300);
    }
    QToolBar *toolBar;
    QSplitter *split;
    QTreeWidget *tree;
    FixturePage *page;
    QPlainTextEdit *log;
};

// The primary screen's area without task bars; the expected bounds are computed from it.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    return TestFiles::writeFile(dir, QStringLiteral("windows.ini"), bytes);
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void savedKeys();
    void restoreBounds_data();
    void restoreBounds();
    void restoreMaximized();
    void restorePanes_data();
    void restorePanes();
    void roundTrip();
};

void TestWindowPlacement::savedKeys()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFile(dir, "[Other]\r\nx=1\r\n");
    FixtureMainWindow w;
    w.setGeometry(50, 60, 640, 480);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString error;
    QVERIFY2(saveWindowPlacement(path, &w, &error), qPrintable(error));

    IniFile ini;
    QVERIFY(ini.load(path));
    // Form1 is appended after the existing Other section, which keeps its key.
    QCOMPARE(ini.sections(), (QStringList{"Other", "Form1"}));
    const QStringList keys = ini.keys(QStringLiteral("Form1"));
    // The five window keys come first in a fixed order; the pane keys are sorted because their
    // order is not checked. Splitter2, pageArea, sgHistory and the unnamed tree produce no keys.
    QCOMPARE(keys.mid(0, 5), (QStringList{"xForm.Left", "xForm.Top", "xForm.Height", "xForm.Width",
                                          "xForm.WindowState"}));
    QStringList parts = keys.mid(5);
    parts.sort();
    QCOMPARE(parts, (QStringList{"RzPanel3.Height", "RzPanel3.Width", "ToolBar1.Width",
                                 "tv1.Height", "tv1.Width"}));
    const QRect g = w.geometry();
    QCOMPARE(ini.intValue(QStringLiteral("Form1"), QStringLiteral("xForm.Left"), -1), g.x());
    QCOMPARE(ini.intValue(QStringLiteral("Form1"), QStringLiteral("xForm.Top"), -1), g.y());
    QCOMPARE(ini.intValue(QStringLiteral("Form1"), QStringLiteral("xForm.Width"), -1), 640);
    QCOMPARE(ini.intValue(QStringLiteral("Form1"), QStringLiteral("xForm.Height"), -1), 480);
    QCOMPARE(ini.value(QStringLiteral("Form1"), QStringLiteral("xForm.WindowState")),
             QStringLiteral("0"));
    QCOMPARE(ini.intValue(QStringLiteral("Form1"), QStringLiteral("tv1.Width"), -1),
             w.tree->width());
    QCOMPARE(ini.value(QStringLiteral("Other"), QStringLiteral("x")), QStringLiteral("1"));
}

void TestWindowPlacement::restoreBounds_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QRect>("expected");

    const QRect a = available();
    // For example, an area of 1920 by 1040 at 0,0 and a 400 by 300 window gives a left of
    // (1920-400)/2 = 760 and a top of (1040-300)/2 = 370.
    auto centred = [&](int w, int h) {
        return QRect(a.x() + (a.width() - w) / 2, a.y() + (a.height() - h) / 2, w, h);
    };
    QTest::newRow("no file: centred") << QByteArray() << centred(400, 300);
    QTest::newRow("all bounds")
        << QByteArray("[Form1]\r\nxForm.Left=10\r\nxForm.Top=20\r\nxForm.Height=250\r\n"
                      "xForm.Width=300\r\nxForm.WindowState=0\r\n")
        << QRect(10, 20, 300, 250);
    QTest::newRow("no left: centred in the file's size")
        << QByteArray("[Form1]\r\nxForm.Height=250\r\nxForm.Width=300\r\n") << centred(300, 250);
    // The section and key names match regardless of case. A left value that is not a number
    // centres the window across only, keeping the top of 20.
    QTest::newRow("left not a number: centred across, top kept")
        << QByteArray("[form1]\r\nXFORM.LEFT=abc\r\nxForm.Top=20\r\n")
        << QRect(centred(400, 300).x(), 20, 400, 300);
    QTest::newRow("width not a number: kept")
        << QByteArray("[Form1]\r\nxForm.Left=10\r\nxForm.Top=20\r\nxForm.Width=wide\r\n")
        << QRect(10, 20, 400, 300);
    QTest::newRow("on a monitor that is gone: centred")
        << QByteArray("[Form1]\r\nxForm.Left=-5000\r\nxForm.Top=4000\r\nxForm.Height=250\r\n"
                      "xForm.Width=300\r\n")
        << centred(300, 250);
    // An oversized window is fitted to the available width and height, at 0,0.
    QTest::newRow("larger than the screen: fitted")
        << QByteArray("[Form1]\r\nxForm.Left=0\r\nxForm.Top=0\r\nxForm.Height=99999999\r\n"
                      "xForm.Width=99999999\r\n")
        << QRect(0, 0, a.width(), a.height());
    // A height of -4 and a width of 0 are ignored, keeping the default size.
    QTest::newRow("negative size: kept")
        << QByteArray("[Form1]\r\nxForm.Left=10\r\nxForm.Top=20\r\nxForm.Height=-4\r\n"
                      "xForm.Width=0\r\n")
        << QRect(10, 20, 400, 300);
    QTest::newRow("broken file: centred")
        << QByteArray("\xFF\xFE[Form1\r\nxForm.Left=10\r\n\0\0", 24) << centred(400, 300);
}

void TestWindowPlacement::restoreBounds()
{
    QFETCH(QByteArray, file);
    QFETCH(QRect, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FixtureMainWindow w;
    restoreWindowPlacement(writeFile(dir, file), &w);
    QCOMPARE(w.geometry(), expected);
    // No row here asks for a maximized window.
    QVERIFY(!w.isMaximized());
}

void TestWindowPlacement::restoreMaximized()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path =
        writeFile(dir, "[Form1]\r\nxForm.Left=10\r\nxForm.Top=20\r\nxForm.Height=250\r\n"
                       "xForm.Width=300\r\nxForm.WindowState=1\r\n");
    FixtureMainWindow w;
    restoreWindowPlacement(path, &w);
    // The maximized state is applied before the window is shown.
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.isMaximized());

    // Saved maximized, the bounds to return to are the normal ones.
    QString error;
    QVERIFY2(saveWindowPlacement(path, &w, &error), qPrintable(error));
    IniFile ini;
    QVERIFY(ini.load(path));
    QCOMPARE(ini.value(QStringLiteral("Form1"), QStringLiteral("xForm.WindowState")),
             QStringLiteral("1"));
    // Saved while maximized, the width is the normal 300 from the file, not the maximized size.
    QCOMPARE(ini.intValue(QStringLiteral("Form1"), QStringLiteral("xForm.Width"), -1), 300);

    FixtureMainWindow normal;
    QVERIFY(normal.windowState() == Qt::WindowNoState);
    restoreWindowPlacement(writeFile(dir, "[Form1]\r\nxForm.WindowState=0\r\n"), &normal);
    QVERIFY(!(normal.windowState() & Qt::WindowMaximized));
}

void TestWindowPlacement::restorePanes_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<bool>("shownFirst");
    // -1 in either column means that pane is not checked.
    QTest::addColumn<int>("treeWidth"); // -1: not checked
    QTest::addColumn<int>("logHeight");

    QTest::newRow("before the window is shown")
        << QByteArray("tv1.Width=150\r\n") << false << 150 << -1;
    QTest::newRow("while it is shown") << QByteArray("tv1.Width=170\r\n") << true << 170 << -1;
    // A width that is not a number gives the tree 100, and the key name matches regardless of
    // case.
    QTest::newRow("not a number: 100") << QByteArray("TV1.WIDTH=abc\r\n") << false << 100 << -1;
    QTest::newRow("log panel height")
        << QByteArray("RzPanel3.Height=120\r\n") << false << -1 << 120;
    QTest::newRow("both") << QByteArray("RzPanel3.Height=90\r\ntv1.Width=200\r\n") << true << 200
                          << 90;
}

void TestWindowPlacement::restorePanes()
{
    QFETCH(QByteArray, keys);
    QFETCH(bool, shownFirst);
    QFETCH(int, treeWidth);
    QFETCH(int, logHeight);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFile(dir, "[Form1]\r\nxForm.Left=0\r\nxForm.Top=0\r\n"
                                        "xForm.Height=400\r\nxForm.Width=600\r\n" +
                                            keys);
    FixtureMainWindow w;
    if (shownFirst) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    restoreWindowPlacement(path, &w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The splitter sizes may settle only after layout events, so the check retries for up to two
    // seconds.
    if (treeWidth >= 0)
        QTRY_COMPARE_WITH_TIMEOUT(w.tree->width(), treeWidth, 2000);
    if (logHeight >= 0)
        QTRY_COMPARE_WITH_TIMEOUT(w.log->height(), logHeight, 2000);
    // The panes still fill their splitter.
    QCOMPARE(w.split->sizes().value(0) + w.split->sizes().value(1),
             w.split->width() - w.split->handleWidth());
}

void TestWindowPlacement::roundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("windows.ini"));
    {
        FixtureMainWindow w;
        w.setGeometry(30, 40, 620, 440);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // On a shown window, setSizes resizes the tree at once.
        w.split->setSizes({123, 400});
        QCOMPARE(w.tree->width(), 123);
        QVERIFY(saveWindowPlacement(path, &w));
    }
    FixtureMainWindow w;
    restoreWindowPlacement(path, &w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // After the round trip, the geometry matches exactly what was set before saving.
    QCOMPARE(w.geometry(), QRect(30, 40, 620, 440));
    QTRY_COMPARE_WITH_TIMEOUT(w.tree->width(), 123, 2000);
}

QTEST_MAIN(TestWindowPlacement)
#include "test_windowplacement.moc"
