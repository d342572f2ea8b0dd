/*
 * Draws a 16-pixel icon for a channel type code on a transparent, antialiased pixmap. Helpers
 * paint the shared shapes: an envelope for both SMS types, a globe laid over that envelope for the
 * internet-server SMS type, and a rounded caption box for the two GPRS-offline types, while the
 * handset is drawn inline. Any code not matched, NoType included, gets a grey struck-through
 * circle.
 */
#include "ChannelIcons.h"

#include "ChannelsCodec.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int Size = 16;

void envelope(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawRect(1, 4, 13, 9);
    p.drawLine(1, 4, 7, 9);
    p.drawLine(14, 4, 8, 9);
}

void globe(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(20, 90, 160), 1));
    p.setBrush(QColor(150, 200, 240));
    p.drawEllipse(r);
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    // A centred ellipse half the box's width serves as a meridian crossing the equator line.
    p.drawEllipse(QRectF(r.center().x() - r.width() / 4, r.top(), r.width() / 2, r.height()));
}

void label(QPainter &p, const QString &text, const QColor &back)
{
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 2, 2);
    QFont f = p.font();
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The 16x12 text box from y=2 centres the caption over the rounded box spanning 2.5 to 13.5.
    p.drawText(QRectF(0, 2, 16, 12), Qt::AlignCenter, text);
}

} // namespace

QIcon channelTypeIcon(int code)
{
    QPixmap pm(Size, Size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (code) {
    case ChannelsCodec::GsmDigital: {
        // A handset.
        QPainterPath path;
        path.moveTo(3, 2);
        path.lineTo(6, 2);
        path.lineTo(7, 5);
        path.lineTo(5.5, 6.5);
        path.quadTo(7, 9.5, 9.5, 10.5);
        path.lineTo(11, 9);
        path.lineTo(14, 10);
        path.lineTo(14, 13);
        path.quadTo(5, 14, 2, 4);
        path.closeSubpath();
        p.setPen(QPen(QColor(30, 100, 30), 1));
        p.setBrush(QColor(80, 170, 80));
        p.drawPath(path);
        break;
    }
    case ChannelsCodec::SmsSim:
        envelope(p, QColor(250, 220, 120));
        break;
    case ChannelsCodec::GprsIp1:
        label(p, QStringLiteral("IP1"), QColor(40, 110, 190));
        break;
    case ChannelsCodec::GprsIp2:
        label(p, QStringLiteral("IP2"), QColor(110, 60, 170));
        break;
    case ChannelsCodec::SmsInet:
        envelope(p, QColor(250, 220, 120));
        // The globe sits in the lower right corner, 8.5 to 15.5, and is painted after the envelope
        // so it covers that corner.
        globe(p, QRectF(8.5, 7.5, 7, 7));
        break;
    default:
        // Not in use: a struck-through circle.
        p.setPen(QPen(QColor(150, 150, 150), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
        break;
    }
    // The painter has to finish with the pixmap before the pixmap is turned into an icon.
    p.end();
    return QIcon(pm);
}
