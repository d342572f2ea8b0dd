#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class TOutArray;

// A slider with several thumbs on one track, drawn by itself: the zones
// between the thumbs are coloured, a marker shows a live value. A thumb is
// dragged with the mouse (the nearest one to the press) or moved with the
// arrow keys once picked; the thumbs keep their order and a minimum distance.
class TTrislider : public QWidget
{
    Q_OBJECT
public:
    explicit TTrislider(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    void setStep(int step) { m_step = qMax(1, step); }
    // Neighbouring thumbs stay this many pixels apart.
    void setMinDistance(int pixels) { m_minDistancePx = qMax(0, pixels); }
    // Empty track at both ends, in pixels.
    void setMargin(int pixels);
    int margin() const { return m_margin; }

    void setValues(const QList<int> &values);
    QList<int> values() const { return m_values; }
    void setValue(int thumb, int value);
    int value(int thumb) const { return m_values.value(thumb); }

    // The live value (nothing: no marker).
    void setMarker(std::optional<int> value);
    std::optional<int> marker() const { return m_marker; }
    // Colours of the zones below each thumb and above the last one.
    void setZoneColors(const QList<QColor> &colors);
    // Text under each thumb (the values by default).
    void setLabelFunction(std::function<QString(int value)> label) { m_label = std::move(label); }

    // Pixels per value unit and the minimum distance in value units.
    double scale() const;
    int minDistance() const;
    int positionOf(int value) const;
    int valueAt(int x) const;
    // The thumb the press at x would drag, or -1 when none is close enough.
    int thumbAt(int x) const;
    int draggedThumb() const { return m_drag; }

    // One drag step on plain values: thumb moves to value, then the order and
    // the distances are restored in two passes, the one towards the move last.
    static QList<int> dragged(QList<int> values, int thumb, int value, bool towardsLower,
                              int minimum, int maximum, int step, int minDistance);

    // Lets the worker move thumbs and the marker through the UI queue
    // (PostSlider: number = thumb index, -1 a live value handed on through
    // markerPosted; text = the value).
    static void installQueueSink(TOutArray &queue);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A drag or a key moved thumbs; thumb is the one moved.
    void valuesEdited(int thumb);
    // The worker posted a live value for the marker (the page decides what
    // the marker shows).
    void markerPosted(int value);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    void moveThumb(int thumb, int value);
    int trackTop() const;

    int m_min = 0;
    int m_max = 255;
    int m_step = 1;
    int m_minDistancePx = 10;
    int m_margin = 20;
    QList<int> m_values;
    std::optional<int> m_marker;
    QList<QColor> m_colors;
    std::function<QString(int)> m_label;
    int m_drag = -1;
    int m_focusThumb = 0;
};
