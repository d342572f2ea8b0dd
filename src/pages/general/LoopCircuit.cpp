/*
 * Paints a fixed-height schematic of a loop input. Two round terminals sit at the left, with a
 * return wire along the bottom and up the right edge. Along the top there are either three
 * sections (switches Д1 and Д2, each over a parallel resistor, then the bare resistor R3) or two
 * bare switch contacts. Only the mode flag is kept, and the drawing stretches with the width.
 */
#include "LoopCircuit.h"

#include <QPainter>

LoopCircuit::LoopCircuit(bool resistive, QWidget *parent)
    : QWidget(parent)
    , m_resistive(resistive)
{
    setMinimumSize(300, 78);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LoopCircuit::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::WindowText);
    p.setPen(QPen(ink, 1.5));
    const int y = 40;
    const int w = width();
    // Terminals.
    p.setBrush(palette().color(QPalette::Base));
    p.drawEllipse(QPointF(8, y), 4, 4);
    p.drawEllipse(QPointF(8, y + 30), 4, 4);
    p.drawLine(12, y + 30, w - 10, y + 30);
    p.drawLine(w - 10, y, w - 10, y + 30);
    const int parts = m_resistive ? 3 : 2;
    // The top wire is split evenly: at width 300 with resistors the span is 90, so the section
    // centres fall at 57, 147 and 237.
    const int span = (w - 30) / parts;
    int x = 12;
    p.setFont(font());
    for (int k = 0; k < parts; ++k) {
        const int cx = x + span / 2;
        p.drawLine(x, y, cx - 22, y);
        p.drawLine(cx + 22, y, x + span, y);
        const bool hasSwitch = k < 2;
        if (hasSwitch) {
            // The switch above, its resistor (if any) below in parallel.
            const int sy = m_resistive ? y - 18 : y;
            if (m_resistive) {
                p.drawLine(cx - 22, y, cx - 22, sy);
                p.drawLine(cx + 22, y, cx + 22, sy);
            }
            p.drawLine(cx - 22, sy, cx - 10, sy);
            // An open contact: a slanted blade rises from the left stub and stops short of the
            // right stub.
            p.drawLine(cx - 10, sy, cx + 9, sy - 9);
            p.drawLine(cx + 10, sy, cx + 22, sy);
            p.drawText(QRectF(cx - 30, sy - 24, 60, 14), Qt::AlignCenter,
                       QStringLiteral("Д%1").arg(k + 1));
        }
        if (m_resistive) {
            p.drawLine(cx - 22, y, cx - 12, y);
            p.drawLine(cx + 12, y, cx + 22, y);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(cx - 12, y - 5, 24, 10));
            p.drawText(QRectF(cx - 30, y + 6, 60, 14), Qt::AlignCenter,
                       QStringLiteral("R%1").arg(k + 1));
        } else if (!hasSwitch) {
            p.drawLine(cx - 22, y, cx + 22, y);
        }
        x += span;
    }
    // Joins the last section to the right upright; at width 300 with resistors that line runs from
    // 282 to 290.
    p.drawLine(x, y, w - 10, y);
}
