/*
 * Implements the multi-thumb slider. scale() maps values to pixels, and thumbAt finds the thumb a
 * press hits. The static dragged() function keeps the thumbs in order, on the step grid and apart,
 * and painting draws the zones, ticks, marker, thumbs and a value bubble. Mouse and key events go
 * through moveThumb, which calls dragged() and emits valuesEdited only when the values really
 * change. installQueueSink chains a handler into the output queue so worker-posted text reaches a
 * slider's thumbs or its markerPosted signal. m_drag is set by a press and cleared by a release or
 * focus loss, and painting reads it.
 */
#include "TTrislider.h"

#include "link/OutArray.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Pixel sizes for the layout: trackTop and minimumSizeHint stack the value bubble above the thumb,
// and the track sits centred within the thumb's height.
constexpr int kTrackHeight = 8;
constexpr int kThumbWidth = 11;
constexpr int kThumbHeight = 20;
constexpr int kBubbleHeight = 18;

// Snaps to the nearest grid point counted from minimum: with minimum 0 and step 5, value 7 gives
// 7/5 = 1.4, rounded to 1, so 5; value 8 gives 1.6, rounded to 2, so 10.
int roundedToStep(int value, int minimum, int step)
{
    return minimum + int(std::lround(double(value - minimum) / step)) * step;
}

} // namespace

TTrislider::TTrislider(QWidget *parent)
    : QWidget(parent)
    , m_label([](int v) { return QString::number(v); })
{
    // Keyboard moves need focus, so the slider takes it from both tab and click.
    setFocusPolicy(Qt::StrongFocus);
    // With tracking off, mouseMoveEvent only sees moves while a button is held, which is during a
    // drag.
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TTrislider::setRange(int minimum, int maximum)
{
    m_min = minimum;
    // Maximum is kept at least one above minimum so scale() never divides by zero: setRange(5, 5)
    // gives 5..6.
    m_max = qMax(minimum + 1, maximum);
    update();
}

void TTrislider::setMargin(int pixels)
{
    m_margin = qMax(0, pixels);
    update();
}

void TTrislider::setValues(const QList<int> &values)
{
    m_values = values;
    // Keeps the keyboard thumb index inside the new list; an empty list leaves it at 0, and
    // keyPressEvent checks for emptiness before indexing.
    m_focusThumb = qBound(0, m_focusThumb, qMax(0, int(m_values.size()) - 1));
    update();
}

void TTrislider::setValue(int thumb, int value)
{
    if (thumb < 0 || thumb >= m_values.size())
        return;
    // Unlike moveThumb, this does not go through dragged(), so a posted value is shown as given,
    // without order, step or distance checks.
    m_values[thumb] = value;
    update();
}

void TTrislider::setMarker(std::optional<int> value)
{
    m_marker = value;
    update();
}

void TTrislider::setZoneColors(const QList<QColor> &colors)
{
    m_colors = colors;
    update();
}

double TTrislider::scale() const
{
    // Width minus both margins over the range: a width of 400, margin 20 and range 0..255 give
    // 360/255 ≈ 1.41 px per unit. A widget narrower than two margins gives zero or less, which
    // minDistance and valueAt guard against.
    return double(width() - 2 * m_margin) / double(m_max - m_min);
}

int TTrislider::minDistance() const
{
    const double s = scale();
    // The pixel distance in value units: 10 px at 1.41 px per unit is 7.09, rounded to 7.
    return s > 0 ? int(std::lround(m_minDistancePx / s)) : 0;
}

int TTrislider::positionOf(int value) const
{
    // With the numbers above, value 100 lands at 20 + round(141.2) = 161.
    return m_margin + int(std::lround((value - m_min) * scale()));
}

int TTrislider::valueAt(int x) const
{
    const double s = scale();
    // The inverse of positionOf: x 161 gives round(141 / 1.41) = 100. The result is not clamped to
    // the range; dragged() does that.
    return s > 0 ? m_min + int(std::lround((x - m_margin) / s)) : m_min;
}

int TTrislider::thumbAt(int x) const
{
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < m_values.size(); ++i) {
        const int d = qAbs(positionOf(m_values[i]) - x);
        // On a tie the upper thumb wins, so thumbs pressed together at the
        // bottom end can still be pulled apart.
        if (best < 0 || d <= bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // A press counts only within half the minimum distance plus 2 px of the nearest thumb: with
    // the default 10 px, up to 7 px from its centre.
    return best >= 0 && bestDistance <= m_minDistancePx / 2 + 2 ? best : -1;
}

QList<int> TTrislider::dragged(QList<int> v, int thumb, int value, bool towardsLower, int minimum,
                               int maximum, int step, int minDistance)
{
    // A bad thumb index returns the values unchanged, so moveThumb sees no change and emits
    // nothing.
    if (thumb < 0 || thumb >= v.size())
        return v;
    const int n = int(v.size());
    v[thumb] = value;
    const auto downwards = [&] {
        // The downward pass clamps the top thumb to maximum, then walks down, snapping each thumb
        // and pushing its lower neighbour at least minDistance below it.
        v[n - 1] = qMin(v[n - 1], maximum);
        for (int i = n - 1; i > 0; --i) {
            v[i] = roundedToStep(v[i], minimum, step);
            v[i - 1] = qMin(v[i - 1], v[i] - minDistance);
        }
        v[0] = roundedToStep(v[0], minimum, step);
    };
    const auto upwards = [&] {
        v[0] = qMax(v[0], minimum);
        for (int i = 0; i < n - 1; ++i) {
            v[i] = roundedToStep(v[i], minimum, step);
            v[i + 1] = qMax(v[i + 1], v[i] + minDistance);
        }
        v[n - 1] = roundedToStep(v[n - 1], minimum, step);
    };
    // Example with min 0, step 1, distance 7, values [10, 50, 90], thumb 1 dragged to 5: the
    // downward pass gives [-2, 5, 90], and the upward pass lifts the bottom thumb to 0 and the
    // dragged one to 7, so the result is [0, 7, 90].
    if (towardsLower) {
        downwards();
        upwards();
    } else {
        upwards();
        downwards();
    }
    return v;
}

void TTrislider::moveThumb(int thumb, int value)
{
    // The direction comes from the thumb's current value; value() yields 0 for an index outside
    // the list.
    const bool lower = value < m_values.value(thumb);
    const QList<int> next =
        dragged(m_values, thumb, value, lower, m_min, m_max, m_step, minDistance());
    // Nothing is repainted or emitted when the rules leave the values as they were, e.g. a thumb
    // pushed further against an end.
    if (next == m_values)
        return;
    m_values = next;
    update();
    Q_EMIT valuesEdited(thumb);
}

void TTrislider::installQueueSink(TOutArray &queue)
{
    // Keeps the earlier slider sink so that objects which are not a TTrislider still reach it.
    auto previous = queue.sinks().slider;
    queue.sinks().slider = [previous](QObject *o, int number, const QString &text) {
        auto *slider = qobject_cast<TTrislider *>(o);
        if (!slider) {
            if (previous)
                previous(o, number, text);
            return;
        }
        bool ok = false;
        const int value = text.toInt(&ok);
        // Text that is not a number is dropped without notice.
        if (!ok)
            return;
        // A negative number is handed to the page through markerPosted, not setMarker; setValue
        // ignores any other index outside the list.
        if (number < 0)
            Q_EMIT slider->markerPosted(value);
        else
            slider->setValue(number, value);
    };
}

QSize TTrislider::sizeHint() const
{
    return {360, minimumSizeHint().height()};
}

QSize TTrislider::minimumSizeHint() const
{
    const int text = fontMetrics().height();
    // Height is bubble plus thumb plus one text line, plus 14 px for the ticks and gaps.
    return {2 * m_margin + 120, kBubbleHeight + kThumbHeight + text + 14};
}

int TTrislider::trackTop() const
{
    // Bubble height, a 4 px gap, then half of what the thumb exceeds the track by: 18 + 4 + 6 =
    // 28.
    return kBubbleHeight + 4 + (kThumbHeight - kTrackHeight) / 2;
}

void TTrislider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const int top = trackTop();
    const int left = m_margin;
    const int right = width() - m_margin;
    const QRectF track(left, top, right - left, kTrackHeight);

    // Track and coloured zones.
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(QPalette::Mid));
    p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), 4, 4);
    int from = left;
    // Runs one time more than there are thumbs: zone i ends at thumb i, and the last zone runs to
    // the right end. A short colour list falls back to the Button colour, and since from never
    // moves left, an out-of-order thumb draws no zone.
    for (int i = 0; i <= m_values.size(); ++i) {
        const int to = i < m_values.size() ? qBound(left, positionOf(m_values[i]), right) : right;
        QColor c = m_colors.value(i, pal.color(QPalette::Button));
        if (!isEnabled())
            c = QColor::fromHsv(c.hsvHue(), c.hsvSaturation() / 4, c.value());
        p.setBrush(c);
        if (to > from)
            p.drawRect(QRectF(from, top, to - from, kTrackHeight));
        from = qMax(from, to);
    }

    // Scale: a tick every tenth of the range.
    p.setPen(pal.color(QPalette::Dark));
    const int ticksTop = top + kThumbHeight / 2 + kTrackHeight / 2 + 2;
    for (int k = 0; k <= 10; ++k) {
        // Eleven ticks at tenths of the track; those at 0, 5 and 10 tenths are 6 px long, the rest
        // 3.
        const int x = left + (right - left) * k / 10;
        p.drawLine(x, ticksTop, x, ticksTop + (k % 5 == 0 ? 6 : 3));
    }
    const QFontMetrics fm = fontMetrics();
    p.setPen(pal.color(QPalette::WindowText));
    const int textBase = ticksTop + 8 + fm.ascent();
    const QString low = m_label(m_min);
    const QString high = m_label(m_max);
    // The end labels are centred under the track ends but kept inside the widget.
    p.drawText(qMax(0, left - fm.horizontalAdvance(low) / 2), textBase, low);
    p.drawText(qMin(width() - fm.horizontalAdvance(high), right - fm.horizontalAdvance(high) / 2),
               textBase, high);

    // Live marker.
    if (m_marker) {
        // A live value outside the range pins the marker at the nearer track end.
        const int x = qBound(left, positionOf(*m_marker), right);
        const QColor red(200, 0, 0);
        p.setPen(QPen(red, 2));
        p.drawLine(x, top - 6, x, top + kTrackHeight + 6);
        QPainterPath head;
        head.moveTo(x - 5, top - 11);
        head.lineTo(x + 5, top - 11);
        head.lineTo(x, top - 5);
        head.closeSubpath();
        p.fillPath(head, red);
    }

    // Thumbs: a grip with a point towards the track.
    for (int i = 0; i < m_values.size(); ++i) {
        const int x = qBound(left, positionOf(m_values[i]), right);
        const double y0 = top + kTrackHeight / 2.0 - kThumbHeight / 2.0;
        QPainterPath grip;
        grip.addRoundedRect(QRectF(x - kThumbWidth / 2.0, y0, kThumbWidth, kThumbHeight - 5), 3, 3);
        QPainterPath point;
        point.moveTo(x - kThumbWidth / 2.0, y0 + kThumbHeight - 7);
        point.lineTo(x + kThumbWidth / 2.0, y0 + kThumbHeight - 7);
        point.lineTo(x, y0 + kThumbHeight);
        point.closeSubpath();
        grip = grip.united(point);
        QLinearGradient fill(x, y0, x, y0 + kThumbHeight);
        // The dragged thumb is filled with the highlight colour; the keyboard thumb gets a 2 px
        // highlight outline only while the widget has focus.
        const QColor base =
            i == m_drag ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button);
        fill.setColorAt(0, base.lighter(125));
        fill.setColorAt(1, base.darker(115));
        p.setBrush(isEnabled() ? QBrush(fill) : pal.brush(QPalette::Disabled, QPalette::Button));
        const bool focused = hasFocus() && i == m_focusThumb;
        p.setPen(QPen(focused ? pal.color(QPalette::Highlight) : pal.color(QPalette::Shadow),
                      focused ? 2 : 1));
        p.drawPath(grip);
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(QPointF(x - 2, y0 + 4), QPointF(x - 2, y0 + kThumbHeight - 10));
        p.drawLine(QPointF(x + 2, y0 + 4), QPointF(x + 2, y0 + kThumbHeight - 10));
    }

    // The dragged thumb's value above it.
    if (m_drag >= 0 && m_drag < m_values.size()) {
        const QString text = m_label(m_values[m_drag]);
        const int w = fm.horizontalAdvance(text) + 10;
        // The bubble is centred over the thumb but kept within the widget's width.
        const int x = qBound(0, positionOf(m_values[m_drag]) - w / 2, width() - w);
        const QRectF bubble(x, 1, w, kBubbleHeight - 2);
        p.setPen(pal.color(QPalette::Shadow));
        p.setBrush(pal.color(QPalette::ToolTipBase));
        p.drawRoundedRect(bubble, 3, 3);
        p.setPen(pal.color(QPalette::ToolTipText));
        p.drawText(bubble, Qt::AlignCenter, text);
    }
}

void TTrislider::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    // A press away from every thumb leaves m_drag at -1, so the moves that follow pass to QWidget
    // and no thumb moves.
    m_drag = thumbAt(int(e->position().x()));
    if (m_drag >= 0)
        m_focusThumb = m_drag;
    update();
}

void TTrislider::mouseMoveEvent(QMouseEvent *e)
{
    if (m_drag < 0)
        return QWidget::mouseMoveEvent(e);
    moveThumb(m_drag, valueAt(int(e->position().x())));
}

void TTrislider::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    m_drag = -1;
    update();
}

void TTrislider::keyPressEvent(QKeyEvent *e)
{
    if (m_values.isEmpty())
        return QWidget::keyPressEvent(e);
    // The page keys move by a twentieth of the range, at least one step: 0..255 gives 12.
    const int big = qMax(m_step, (m_max - m_min) / 20);
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        // Arrows move the keyboard thumb by one step; dragged() then snaps it and pushes its
        // neighbours.
        moveThumb(m_focusThumb, m_values[m_focusThumb] - m_step);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        moveThumb(m_focusThumb, m_values[m_focusThumb] + m_step);
        break;
    case Qt::Key_PageDown:
        moveThumb(m_focusThumb, m_values[m_focusThumb] - big);
        break;
    case Qt::Key_PageUp:
        moveThumb(m_focusThumb, m_values[m_focusThumb] + big);
        break;
    case Qt::Key_Space:
        // Picks the next thumb.
        m_focusThumb = (m_focusThumb + 1) % int(m_values.size());
        update();
        break;
    default:
        return QWidget::keyPressEvent(e);
    }
}

void TTrislider::focusOutEvent(QFocusEvent *e)
{
    // The drag ends on focus loss so the bubble and highlight do not stay once the widget loses
    // focus.
    m_drag = -1;
    update();
    QWidget::focusOutEvent(e);
}
