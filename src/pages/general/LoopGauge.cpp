/*
 * Draws the live reading of a loop input against a set of zone thresholds. The current zone's name
 * appears in large bold type in the zone's colour, with the resistance beneath it and a scale of
 * coloured zone bands carrying a needle at the level. Each setter only stores its value and calls
 * update(). The zone is worked out again on every paint, so the picture follows the latest names,
 * colours, bounds and level.
 */
#include "LoopGauge.h"

#include "LoopsCodec.h"

#include "link/Encodings.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The scale covers levels 64 to 1000; a level outside that range is drawn at the nearer end.
constexpr int kLow = LoopsCodec::LevelOffset;
constexpr int kHigh = LoopsCodec::LevelOffset + LoopsCodec::SliderMax;
} // namespace

LoopGauge::LoopGauge(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LoopGauge::setZones(const QStringList &names, const QList<QColor> &colors)
{
    m_names = names;
    m_colors = colors;
    update();
}

void LoopGauge::setThresholds(const QList<int> &levels)
{
    m_levels = levels;
    update();
}

void LoopGauge::setLevel(std::optional<int> level)
{
    m_level = level;
    update();
}

int LoopGauge::zoneOf(int level, const QList<int> &bounds)
{
    // Bounds are taken as ascending. With {100, 200, 300}, level 100 is zone 0, 150 is zone 1 and
    // 400 is zone 3, one past the last bound. With no bounds, every level is zone 0.
    for (int i = 0; i < bounds.size(); ++i)
        if (level <= bounds[i])
            return i;
    return int(bounds.size());
}

QString LoopGauge::zoneText() const
{
    if (!m_level)
        return {};
    // A zone without a name, such as one past the end of the names list, gives an empty text.
    return m_names.value(zoneOf(*m_level, m_levels));
}

QSize LoopGauge::sizeHint() const
{
    return {260, minimumSizeHint().height()};
}

QSize LoopGauge::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    // Leaves room for the large name line, the resistance line and the scale.
    return {180, fm.height() * 3 + 30};
}

void LoopGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const QFontMetrics fm = fontMetrics();
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(pal.color(QPalette::Mid));
    p.setBrush(pal.color(QPalette::Base));
    p.drawRoundedRect(frame, 5, 5);

    // The zone in large type, coloured as the zone, and the resistance below.
    const int zone = m_level ? zoneOf(*m_level, m_levels) : -1;
    // With no reading the zone is -1, so the colour falls back to the window text colour.
    const QColor zoneColor = m_colors.value(zone, pal.color(QPalette::WindowText));
    QFont big = font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.15);
    const QFontMetrics bigMetrics(big);
    p.setFont(big);
    const QRectF nameRect(8, 4, width() - 16, bigMetrics.height() + 2);
    const QString name = m_level ? zoneText() : QStringLiteral("нет данных");
    p.setPen(m_level ? zoneColor.darker(160) : pal.color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
               bigMetrics.elidedText(name, Qt::ElideRight, int(nameRect.width())));
    p.setFont(font());
    const QRectF valueRect(8, nameRect.bottom(), width() - 16, fm.height() + 2);
    if (m_level) {
        // The text "обрыв" is shown on its own, without the kОм unit.
        const QString ohms = LoopLevelToText(*m_level, false);
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(valueRect, Qt::AlignLeft | Qt::AlignVCenter,
                   ohms == QStringLiteral("обрыв")
                       ? QStringLiteral("Сопротивление: обрыв")
                       : QStringLiteral("Сопротивление: %1 кОм").arg(ohms));
    }
    const QRectF textRect = valueRect;

    // The scale of zones with the needle.
    const double left = 8;
    const double right = width() - 8;
    const double top = textRect.bottom() + 6;
    const double height = qMax(8.0, this->height() - top - 8);
    const auto xOf = [&](int level) {
        // A linear map from level to x. At width 276 the scale runs from 8 to 268, and level 532,
        // halfway from 64 to 1000, lands at 138.
        return left + (right - left) * double(qBound(kLow, level, kHigh) - kLow) / (kHigh - kLow);
    };
    double from = left;
    for (int i = 0; i <= m_levels.size(); ++i) {
        // There is one band more than there are bounds, and the last band reaches the right edge.
        // qMax keeps a band from running backwards when the bounds are out of order.
        const double to = i < m_levels.size() ? qMax(from, xOf(m_levels[i])) : right;
        QColor c = m_colors.value(i, pal.color(QPalette::Button));
        // Bands other than the current zone are lightened; without a reading, every band keeps its
        // full colour.
        if (i != zone && zone >= 0)
            c = c.lighter(135);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(from, top, to - from, height));
        from = to;
    }
    p.setPen(pal.color(QPalette::Mid));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(left, top, right - left, height));
    if (m_level) {
        const double x = xOf(*m_level);
        // A white stroke drawn over a wider black one keeps the needle visible on any band colour.
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(QPointF(x, top - 3), QPointF(x, top + height + 3));
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(QPointF(x, top - 2), QPointF(x, top + height + 2));
    }
}
