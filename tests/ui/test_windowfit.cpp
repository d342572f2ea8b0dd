// The main window's place on small screens: the first start fills the
// screen or opens maximised; a saved placement stays on the current screen.
#include "settings/WindowPlacement.h"
#include "ui/WindowFit.h"

#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

class TestWindowFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Traced rows: 1300x800 fits 1920x1040 and is centred at ((1920-1300)/2, (1040-800)/2) = (310,
    // 120); a natural size wider or taller than the area gives the area itself, keeping its left
    // offset of 64.
    void firstGeometry_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("large screen: natural size, centred")
            << QSize(1300, 800) << QRect(0, 0, 1920, 1040) << QRect(310, 120, 1300, 800);
        QTest::newRow("laptop: the available area")
            << QSize(1500, 800) << QRect(0, 0, 1366, 738) << QRect(0, 0, 1366, 738);
        QTest::newRow("panel on the left: taller than the area")
            << QSize(1200, 900) << QRect(64, 0, 1302, 768) << QRect(64, 0, 1302, 768);
    }
    void firstGeometry()
    {
        QFETCH(QSize, natural);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(WindowFit::firstGeometry(natural, available), expected);
    }

    // A window too wide or too tall for the area opens maximised: 1100x800 fits 1366 wide but not
    // 738 high; equal sizes, as in the last row, count as fitting.
    void opensMaximized_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<bool>("maximized");
        // The window's natural size is at least 1100×800.
        QTest::newRow("1024x768") << QSize(1100, 800) << QRect(0, 0, 1024, 738) << true;
        QTest::newRow("1280x720") << QSize(1100, 800) << QRect(0, 0, 1280, 690) << true;
        // As wide as the area but taller: sized to the area, its frame would
        // sit above the screen's top with the close button.
        QTest::newRow("1366x768") << QSize(1100, 800) << QRect(0, 0, 1366, 738) << true;
        QTest::newRow("1366x768, wide page") << QSize(1500, 800) << QRect(0, 0, 1366, 738) << true;
        QTest::newRow("1920x1080") << QSize(1300, 800) << QRect(0, 0, 1920, 1040) << false;
        QTest::newRow("fits exactly") << QSize(1300, 800) << QRect(0, 0, 1300, 800) << false;
    }
    void opensMaximized()
    {
        QFETCH(QSize, natural);
        QFETCH(QRect, available);
        QFETCH(bool, maximized);
        QCOMPARE(WindowFit::opensMaximized(natural, available), maximized);
    }

    // Against a 1366x738 area: a larger rectangle is cut to the area at its origin, one past the
    // right edge moves to x = 1366 - 800 = 566, and negative positions clamp to 0.
    void keepWithin_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("expected");
        const QRect inside(100, 50, 800, 600);
        QTest::newRow("inside: unchanged") << inside << inside;
        QTest::newRow("from a larger monitor: shrunk and moved in")
            << QRect(300, 200, 1900, 1050) << QRect(0, 0, 1366, 738);
        QTest::newRow("off to the right: moved in")
            << QRect(1800, 100, 800, 600) << QRect(566, 100, 800, 600);
        QTest::newRow("above and left: moved in")
            << QRect(-400, -300, 800, 600) << QRect(0, 0, 800, 600);
    }
    void keepWithin()
    {
        QFETCH(QRect, saved);
        QFETCH(QRect, expected);
        QCOMPARE(WindowFit::keepWithin(saved, QRect(0, 0, 1366, 738)), expected);
    }

    // On the test screen (smaller than 1366x768) the first start maximises;
    // a placement saved on a larger monitor comes back on this screen.
    void placeOnThisScreen()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ini = dir.filePath(QStringLiteral("windows.ini"));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        {
            // No ini exists yet, so place takes the first-start path with a 3000x2000 natural
            // size; the check below decides from this screen whether that means maximised or
            // filling the available area.
            QMainWindow w;
            w.setObjectName(QStringLiteral("Form1"));
            WindowFit::place(&w, ini, QSize(3000, 2000));
            if (WindowFit::opensMaximized(QSize(3000, 2000), available)) {
                QVERIFY(w.windowState() & Qt::WindowMaximized);
                QCOMPARE(w.geometry(), available);
            } else {
                QCOMPARE(w.geometry().size(), available.size());
            }
        }
        // Opening for writing truncates the file and sets a saved placement of 1900x1100 at (2500,
        // 1400), not maximised, in the [Form1] section that matches the window's object name.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Form1]\r\nxForm.Left=2500\r\nxForm.Top=1400\r\nxForm.Height=1100\r\n"
                "xForm.Width=1900\r\nxForm.WindowState=0\r\n");
        f.close();
        // The first window ended with its block, so this second window reads only the placement
        // written above.
        QMainWindow w;
        w.setObjectName(QStringLiteral("Form1"));
        WindowFit::place(&w, ini, QSize(1000, 700));
        QVERIFY(!(w.windowState() & Qt::WindowMaximized));
        // The saved rectangle lies beyond this screen, so place must move and shrink it into the
        // available area without maximising it; on failure, the message prints the geometry.
        QVERIFY2(available.contains(w.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(w.geometry().x())
                                                                  .arg(w.geometry().y())
                                                                  .arg(w.geometry().width())
                                                                  .arg(w.geometry().height())));
    }
};

QTEST_MAIN(TestWindowFit)
#include "test_windowfit.moc"
