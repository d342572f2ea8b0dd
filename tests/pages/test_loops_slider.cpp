// The multi-thumb slider: the drag rule on plain values, and dragging with
// the mouse on the widget as the loops page sets it up.
#include "link/OutArray.h"
#include "pages/general/TTrislider.h"

#include <QSignalSpy>
#include <QTest>

using IntList = QList<int>;

// Each _data slot below fills the table that its namesake without _data reads row by row through
// QFETCH, so one test body runs once per newRow.
class TestLoopsSlider : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dragRule_data();
    void dragRule();
    void mouseDrag_data();
    void mouseDrag();
    void pressFarFromEveryThumb();
    void keysMoveThePickedThumb();
    void queueMovesThumbsAndHandsOnTheLevel();
};

void TestLoopsSlider::dragRule_data()
{
    QTest::addColumn<IntList>("values");
    QTest::addColumn<int>("thumb");
    QTest::addColumn<int>("to");
    QTest::addColumn<IntList>("after");
    // Range 0..936, minimum distance 10 units.
    const IntList start{10, 163, 265, 468, 936};
    // Moving thumb 1 from 163 to 200 keeps 35 units below 265, so no other thumb moves.
    QTest::newRow("free move") << start << 1 << 200 << IntList{10, 200, 265, 468, 936};
    // Thumb 1 at 470 forces thumb 2 up to at least 480 and thumb 3 to 490; 936 already lies more
    // than 10 above them, so the last thumb stays.
    QTest::newRow("pushes the upper neighbours")
        << start << 1 << 470 << IntList{10, 470, 480, 490, 936};
    // Thumb 3 sent to 5 still needs three thumbs below it 10 apart from 0, so it stops at 30 with
    // 0, 10, 20 under it.
    QTest::newRow("pushes the lower neighbours down")
        << start << 3 << 5 << IntList{0, 10, 20, 30, 936};
    // 2000 is clamped to the maximum 936, where the last thumb already sits, so nothing changes.
    QTest::newRow("clamped to the maximum, neighbours make room")
        << start << 4 << 2000 << IntList{10, 163, 265, 468, 936};
    // Thumb 4 at 100 caps thumb 3 at 90, thumb 2 at 80 and thumb 1 at 70; thumb 0 at 10 already
    // fits.
    QTest::newRow("last thumb pulled down pushes all")
        << start << 4 << 100 << IntList{10, 70, 80, 90, 100};
    QTest::newRow("first thumb below the minimum")
        << start << 0 << -50 << IntList{0, 163, 265, 468, 936};
    // Four thumbs above thumb 0 need 40 units below the maximum, so it stops at 936 - 40 = 896.
    QTest::newRow("first thumb pushed up to the top")
        << start << 0 << 936 << IntList{896, 906, 916, 926, 936};
}

void TestLoopsSlider::dragRule()
{
    QFETCH(IntList, values);
    QFETCH(int, thumb);
    QFETCH(int, to);
    QFETCH(IntList, after);
    // The direction passed to dragged is derived from the target against the thumb's current
    // value, not stored in the table.
    const bool lower = to < values[thumb];
    const IntList out = TTrislider::dragged(values, thumb, to, lower, 0, 936, 1, 10);
    QCOMPARE(out, after);
    // This checks the spacing rule on every adjacent pair, apart from the expected list.
    for (int i = 1; i < out.size(); ++i)
        QVERIFY(out[i] - out[i - 1] >= 10);
}

namespace {

// The slider of the five-level view: 0..936, 8 px apart, 17 px margins.
struct Slider
{
    TTrislider w;
    Slider()
    {
        w.setRange(0, 936);
        w.setMinDistance(8);
        w.setMargin(17);
        // A width of 970 leaves 936 px between the two 17 px margins, one pixel per unit, which is
        // why scale() must be exactly 1.0.
        w.resize(17 * 2 + 936, 80); // one pixel per unit
        w.setValues({10, 163, 265, 468, 936});
        w.show();
    }
    // The move goes through a midpoint, so the widget gets move events between the press and the
    // release.
    void drag(int fromX, int toX)
    {
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(fromX, 30));
        QTest::mouseMove(&w, QPoint((fromX + toX) / 2, 30));
        QTest::mouseMove(&w, QPoint(toX, 30));
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(toX, 30));
    }
};

} // namespace

void TestLoopsSlider::mouseDrag_data()
{
    QTest::addColumn<int>("pressAt"); // a value
    QTest::addColumn<int>("dropAt");
    QTest::addColumn<int>("picked");
    QTest::addColumn<IntList>("after");
    QTest::newRow("second thumb, a little off")
        << 166 << 120 << 1 << IntList{10, 120, 265, 468, 936};
    // Thumb 2 at 600 pushes thumb 3 to 608, the 8-unit minimum above it.
    QTest::newRow("third thumb up into the fourth")
        << 264 << 600 << 2 << IntList{10, 163, 600, 608, 936};
    // Pressing at 470 picks thumb 3 at 468; dropped at 100 it pushes thumb 2 to 92 and thumb 1 to
    // 84, while thumb 0 at 10 fits.
    QTest::newRow("fourth thumb down through two")
        << 470 << 100 << 3 << IntList{10, 84, 92, 100, 936};
    QTest::newRow("last thumb off the end") << 934 << 1200 << 4 << IntList{10, 163, 265, 468, 936};
}

void TestLoopsSlider::mouseDrag()
{
    QFETCH(int, pressAt);
    QFETCH(int, dropAt);
    QFETCH(int, picked);
    QFETCH(IntList, after);
    Slider s;
    QCOMPARE(s.w.scale(), 1.0);
    QCOMPARE(s.w.minDistance(), 8);
    // The press point must pick the expected thumb before the drag, e.g. 166 is 3 px from 163.
    QCOMPARE(s.w.thumbAt(s.w.positionOf(pressAt)), picked);
    QSignalSpy edited(&s.w, &TTrislider::valuesEdited);
    s.drag(s.w.positionOf(pressAt), s.w.positionOf(dropAt));
    QCOMPARE(s.w.values(), after);
    QCOMPARE(s.w.draggedThumb(), -1);
    // Unchanged values need no signal check; otherwise the last valuesEdited must carry the index
    // of the dragged thumb.
    if (after != IntList{10, 163, 265, 468, 936}) {
        QVERIFY(!edited.isEmpty());
        QCOMPARE(edited.last().at(0).toInt(), picked);
    }
}

void TestLoopsSlider::pressFarFromEveryThumb()
{
    Slider s;
    // Half the minimum distance plus 2 pixels is the reach of a thumb.
    QCOMPARE(s.w.thumbAt(s.w.positionOf(163) + 6), 1);
    QCOMPARE(s.w.thumbAt(s.w.positionOf(163) + 7), -1);
    QSignalSpy edited(&s.w, &TTrislider::valuesEdited);
    // 700 lies 232 px from 468 and 236 from 936, so the press picks no thumb and the drag must
    // change nothing.
    s.drag(s.w.positionOf(700), s.w.positionOf(300));
    QCOMPARE(s.w.values(), IntList({10, 163, 265, 468, 936}));
    QVERIFY(edited.isEmpty());
}

void TestLoopsSlider::keysMoveThePickedThumb()
{
    Slider s;
    s.w.setFocus();
    QTest::mouseClick(&s.w, Qt::LeftButton, {}, QPoint(s.w.positionOf(265), 30));
    QTest::keyClick(&s.w, Qt::Key_Right);
    QCOMPARE(s.w.value(2), 266);
    // The expected list sets PageDown's step on thumb 3 at 46 units, 468 down to 422.
    QTest::keyClick(&s.w, Qt::Key_Space); // the next thumb
    QTest::keyClick(&s.w, Qt::Key_PageDown);
    QCOMPARE(s.w.values(), IntList({10, 163, 266, 422, 936}));
}

void TestLoopsSlider::queueMovesThumbsAndHandsOnTheLevel()
{
    TOutArray queue;
    // The queue is handed to TTrislider before the slider exists and before anything is posted.
    TTrislider::installQueueSink(queue);
    Slider s;
    QSignalSpy posted(&s.w, &TTrislider::markerPosted);
    queue.PostSlider(&s.w, 1, "200");
    queue.PostSlider(&s.w, -1, "512");
    queue.PostSlider(&s.w, 2, "garbage");
    // Posts take effect only when the queue is drained: index -1 emits markerPosted with 512
    // without moving a thumb, and the unparsable text leaves thumb 2 at 265.
    queue.DrainQueue();
    QCOMPARE(s.w.value(1), 200);
    QCOMPARE(s.w.value(2), 265);
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.first().at(0).toInt(), 512);
}

QTEST_MAIN(TestLoopsSlider)
#include "test_loops_slider.moc"
