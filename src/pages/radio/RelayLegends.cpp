/*
 * Draws the relay legend images with QPainter into 38×18 transparent pixmaps, caches one per
 * legend, and defines the button that shows them. A TRelayButton keeps its legend in the dynamic
 * "tag" property. Its event handler redraws the icon, tooltip and accessible name whenever that
 * property changes, so setLegend and a direct setProperty("tag") take the same path.
 */
#include "RelayLegends.h"

#include "RelayCodec.h"

#include "link/ControlKind.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace RelayLegends {

namespace {

// A square wave of n periods across the image: the switching legends.
void wave(QPainter &p, const QRectF &r, double periods)
{
    QPainterPath path;
    // w is half a period. With 2 periods the width splits into 4 runs that alternate between top
    // and bottom.
    const double w = r.width() / (2 * periods);
    double x = r.left();
    path.moveTo(x, r.bottom());
    bool high = false;
    // The loop stops once x is within half a pixel of the right edge, and std::min clamps the last
    // run to that edge.
    while (x < r.right() - 0.5) {
        const double next = std::min(x + w, r.right());
        // Each step flips the level, draws the vertical edge at x, then the flat run to next. The
        // first run is therefore high.
        high = !high;
        path.lineTo(x, high ? r.top() : r.bottom());
        path.lineTo(next, high ? r.top() : r.bottom());
        x = next;
    }
    p.drawPath(path);
}

// One pulse of the given width with the duration written beside it.
void pulse(QPainter &p, const QRectF &r, double width, const QString &text)
{
    QPainterPath path;
    // The shape is a 2 px lead on the baseline, a rise, a top `width` long, a fall, and the
    // baseline on to the right edge. A wider pulse stands for a longer duration.
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left() + 2, r.bottom());
    path.lineTo(r.left() + 2, r.top());
    path.lineTo(r.left() + 2 + width, r.top());
    path.lineTo(r.left() + 2 + width, r.bottom());
    path.lineTo(r.right(), r.bottom());
    p.drawPath(path);
    // The short pulse passes no text, so the font is left alone.
    if (!text.isEmpty()) {
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        // The text box starts 2 px after the fall and is right-aligned, so the label sits against
        // the right edge.
        const double left = r.left() + width + 4;
        p.drawText(QRectF(left, r.top() - 2, r.right() - left + 1, r.height() + 4),
                   Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

QPixmap draw(int legend)
{
    QPixmap pm(ImageSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset puts the 1 px antialiased border on whole pixels.
    const QRectF box(0.5, 0.5, ImageSize.width() - 1, ImageSize.height() - 1);
    const QRectF inner = box.adjusted(3, 3, -3, -3);
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(legend == RelayCodec::NoReaction ? QColor(235, 235, 235) : QColor(255, 255, 240));
    p.drawRoundedRect(box, 3, 3);
    p.setBrush(Qt::NoBrush);
    const QPen line(QColor(0, 90, 200), 1.6);
    p.setPen(line);
    // Cases follow kLegends. 2, 3 and 4 are 1 Hz, 2 Hz and 0.5 Hz, drawn with 2, 4 and 1 periods.
    // 5..8 are the short and second pulses, and 9..11 the minute pulses in purple. image() turns
    // any out-of-range index into 0, so default only ever draws 12.
    switch (legend) {
    case 0: { // off: a dark lamp
        p.setPen(QPen(QColor(80, 80, 80), 1.4));
        p.setBrush(QColor(70, 70, 70));
        p.drawEllipse(box.center(), 5, 5);
        break;
    }
    case 1: // on: a lit lamp
        p.setPen(QPen(QColor(0, 110, 0), 1.4));
        p.setBrush(QColor(40, 220, 40));
        p.drawEllipse(box.center(), 5.5, 5.5);
        break;
    case 2:
        wave(p, inner, 2);
        break;
    case 3:
        wave(p, inner, 4);
        break;
    case 4:
        wave(p, inner, 1);
        break;
    case 5: // short pulse
        p.setPen(QPen(QColor(200, 90, 0), 1.6));
        pulse(p, inner.adjusted(6, 0, -6, 0), 2, {});
        break;
    case 6:
        pulse(p, inner, 3, QStringLiteral("1с"));
        break;
    case 7:
        pulse(p, inner, 5, QStringLiteral("5с"));
        break;
    case 8:
        pulse(p, inner, 7, QStringLiteral("10с"));
        break;
    case 9:
        p.setPen(QPen(QColor(120, 0, 160), 1.6));
        pulse(p, inner, 3, QStringLiteral("1м"));
        break;
    case 10:
        p.setPen(QPen(QColor(120, 0, 160), 1.6));
        pulse(p, inner, 5, QStringLiteral("5м"));
        break;
    case 11:
        p.setPen(QPen(QColor(120, 0, 160), 1.6));
        pulse(p, inner, 7, QStringLiteral("10м"));
        break;
    default: // no reaction: a dash
        p.setPen(QPen(QColor(150, 150, 150), 2));
        p.drawLine(QPointF(box.center().x() - 6, box.center().y()),
                   QPointF(box.center().x() + 6, box.center().y()));
        break;
    }
    return pm;
}

} // namespace

QPixmap image(int legend)
{
    // The cache is filled lazily, so each legend is drawn only on first use and every caller
    // shares that pixmap.
    static QHash<int, QPixmap> cache;
    // An index outside 0..12 shows the image of legend 0.
    if (!RelayCodec::validReaction(legend))
        legend = 0;
    auto it = cache.find(legend);
    if (it == cache.end())
        it = cache.insert(legend, draw(legend));
    return *it;
}

} // namespace RelayLegends

TRelayButton::TRelayButton(QWidget *parent, const QString &name, int legend)
    : QToolButton(parent)
{
    setObjectName(name);
    ControlKind::setKind(this, "speed");
    setAutoRaise(false);
    setIconSize(RelayLegends::ImageSize);
    setFocusPolicy(Qt::TabFocus);
    setLegend(legend);
}

int TRelayButton::legend() const
{
    // A button whose tag was never set reads as legend 0.
    return property("tag").toInt();
}

void TRelayButton::setLegend(int legend)
{
    setProperty("tag", legend);
}

bool TRelayButton::event(QEvent *e)
{
    // The "tag" check follows any change of that property, whoever makes it. The event is still
    // passed on to QToolButton.
    if (e->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName() == "tag")
        showLegend();
    return QToolButton::event(e);
}

void TRelayButton::showLegend()
{
    // For an index outside 0..12 the caption is empty, while the icon falls back to legend 0.
    const int l = legend();
    setIcon(RelayLegends::image(l));
    const QString caption = RelayCodec::legendCaption(l);
    setToolTip(caption);
    setAccessibleName(caption);
}
