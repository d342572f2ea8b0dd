#pragma once

#include <QObject>

class QCheckBox;

// The GPRS online flag ("+GA"), one value the channels and GPRS pages share
// (one per device, TDevVelmar::shared).
// Each page shows it in a check box of its own, bound here: a box set by a
// read, a clear or a settings file sets the value and the other box follows
// without clicking it. What a click by the installer does to the channel
// types is the channels page's business (QCheckBox::clicked), not this one's.
class GprsOnlineFlag : public QObject
{
    Q_OBJECT
public:
    explicit GprsOnlineFlag(QObject *parent = nullptr);

    bool value() const { return m_on; }
    void set(bool on);
    // The box shows the value and sets it when it changes.
    void bind(QCheckBox *box);
    void unbind(QCheckBox *box);

Q_SIGNALS:
    void changed(bool on);

private:
    bool m_on = false;
    QList<QCheckBox *> m_boxes;
};
