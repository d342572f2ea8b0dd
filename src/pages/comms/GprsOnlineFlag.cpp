/*
 * Keeps one shared boolean and every bound check box in step. A toggle on any box calls set, which
 * updates every box silently and then emits changed once.
 */
#include "GprsOnlineFlag.h"

#include <QCheckBox>
#include <QSignalBlocker>

GprsOnlineFlag::GprsOnlineFlag(QObject *parent)
    : QObject(parent)
{}

void GprsOnlineFlag::set(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    for (QCheckBox *box : m_boxes) {
        // The box's signals are blocked, so its toggled signal does not call set again.
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    Q_EMIT changed(on);
}

void GprsOnlineFlag::bind(QCheckBox *box)
{
    m_boxes << box;
    {
        const QSignalBlocker block(box);
        box->setChecked(m_on);
    }
    connect(box, &QCheckBox::toggled, this, &GprsOnlineFlag::set);
    connect(box, &QObject::destroyed, this, [this, box] { m_boxes.removeAll(box); });
}

void GprsOnlineFlag::unbind(QCheckBox *box)
{
    m_boxes.removeAll(box);
    disconnect(box, nullptr, this, nullptr);
}
