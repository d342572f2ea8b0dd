/*
 * Installs an event filter object on a caption label, owned by that label. It turns a left-button
 * release on the caption into a click of the linked button.
 */
#include "CaptionClick.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace {

class CaptionClick : public QObject
{
public:
    CaptionClick(QLabel *caption, QAbstractButton *button)
        : QObject(caption)
        , m_button(button)
    {
        caption->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && m_button &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            m_button->isEnabled() && !m_button->isHidden()) {
            // The release is consumed so the label does nothing more with it; the button is
            // skipped once destroyed (the QPointer nulls), disabled or explicitly hidden.
            m_button->click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAbstractButton> m_button;
};

} // namespace

void clickThroughCaption(QLabel *caption, QAbstractButton *button)
{
    if (caption && button)
        new CaptionClick(caption, button);
}

QLabel *buttonCaption(QWidget *parent, const char *name, const QString &text,
                      QAbstractButton *button)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // button is used here before clickThroughCaption's null check, so it must not be null.
    button->setAccessibleName(text);
    clickThroughCaption(label, button);
    return label;
}
