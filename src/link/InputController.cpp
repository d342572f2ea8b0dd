/*
 * Keeps typed keys and input-method commits out of a line edit unless every printable character
 * fits the chosen filter. attach makes one controller per edit, as its child and event filter;
 * eventFilter hands the text to acceptsText, which skips control characters and asks accepts about
 * the rest.
 */
#include "InputController.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

TInputController::TInputController(Filter filter, QObject *parent)
    : QObject(parent)
    , m_filter(filter)
{}

TInputController *TInputController::attach(QLineEdit *edit, Filter filter)
{
    if (!edit)
        return nullptr;
    // Reusing a direct child keeps one filter per edit: attaching Digits and then Hex leaves a
    // single controller that filters Hex.
    auto *controller = edit->findChild<TInputController *>(QString(), Qt::FindDirectChildrenOnly);
    if (controller) {
        controller->setFilter(filter);
        return controller;
    }
    controller = new TInputController(filter, edit);
    edit->installEventFilter(controller);
    return controller;
}

bool TInputController::accepts(Filter filter, QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\b')
        return true;
    if (u >= u'0' && u <= u'9')
        return true;
    // Digits have already passed for every filter, so '+' is refused by Digits and Hex but taken
    // by Phone and DialString.
    switch (filter) {
    case Filter::Digits:
        return false;
    case Filter::Phone:
        return u == u'+';
    case Filter::DialString:
        return u == u'+' || u == u'W' || u == u'w';
    case Filter::Hex:
        return (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
    }
    return false;
}

bool TInputController::acceptsText(const QString &text) const
{
    for (const QChar c : text) {
        // Control characters (Tab, Enter, Escape) are editing keys, not input.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;
        if (!accepts(m_filter, c))
            return false;
    }
    return true;
}

bool TInputController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false; // shortcuts: copy, paste, select all
        // Returning true swallows the key; arrows and Home carry empty text, which acceptsText
        // accepts, so they reach the edit.
        if (!acceptsText(key->text()))
            return true;
    } else if (event->type() == QEvent::InputMethod) {
        const auto *im = static_cast<QInputMethodEvent *>(event);
        if (!acceptsText(im->commitString()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
