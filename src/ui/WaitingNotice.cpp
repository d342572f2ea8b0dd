/*
 * A frameless, always-on-top tool window with a single centred, enlarged label. It starts hidden
 * and is placed and shown by showCentred.
 */
#include "WaitingNotice.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

WaitingNotice::WaitingNotice(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormWaiting"));
    // About 84% opaque.
    setWindowOpacity(215.0 / 255.0);
    setAutoFillBackground(true);
    auto *text =
        new QLabel(QStringLiteral("Пожалуйста, подождите. Идет удаление истории..."), this);
    text->setObjectName(QStringLiteral("lbWaiting"));
    text->setAlignment(Qt::AlignCenter);
    QFont f = text->font();
    // Scales the label's inherited point size by 1.2.
    f.setPointSizeF(f.pointSizeF() * 1.2);
    text->setFont(f);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->addWidget(text);
    hide();
}

void WaitingNotice::showCentred()
{
    // The size is fixed from the layout first, so the centring uses the final size.
    adjustSize();
    QRect area;
    // The parent's area in global coordinates is used, because move() on a top-level window takes
    // screen coordinates.
    if (QWidget *p = parentWidget())
        area = QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
    else if (QScreen *s = screen())
        area = s->availableGeometry();
    QRect r = rect();
    r.moveCenter(area.center());
    // With neither a parent nor a screen, the area stays empty and the window is centred on the
    // origin.
    move(r.topLeft());
    show();
    raise();
}
