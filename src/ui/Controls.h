#pragma once

#include "link/ControlKind.h"

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <type_traits>

class QComboBox;
class QLineEdit;

// Builds page controls the one way every page does: created with their final
// parent, in page order (the order of the settings keys, the defaults and the
// tab chain), named as the settings files and the queue know them.
namespace Controls {

template <typename W> W *make(QWidget *parent, const char *name, const QString &text = {})
{
    auto *w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_base_of_v<QAbstractButton, W> || std::is_same_v<W, QLabel>) {
        if (!text.isEmpty())
            w->setText(text);
    }
    return w;
}

// The control with its factory default as its mark.
template <typename W> W *marked(W *w, const QString &mark)
{
    ControlKind::setDefaultMark(w, mark);
    return w;
}

// A label that wraps its text.
QLabel *note(QWidget *parent, const char *name, const QString &text);
// An edit as wide as its widest value.
QLineEdit *fitEdit(QWidget *parent, const char *name, const QString &widest);
// A list of the numbers first..last in steps.
QComboBox *numberList(QWidget *parent, const char *name, int first, int last, int step = 1);

} // namespace Controls
