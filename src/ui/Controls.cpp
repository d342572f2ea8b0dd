/*
 * Implements helpers that create a control through make, with its parent and object name, and then
 * shape it: a wrapping label, a fixed-width edit and a filled number list.
 */
#include "Controls.h"

#include <QComboBox>
#include <QLineEdit>

namespace Controls {

QLabel *note(QWidget *parent, const char *name, const QString &text)
{
    QLabel *l = make<QLabel>(parent, name, text);
    l->setWordWrap(true);
    return l;
}

QLineEdit *fitEdit(QWidget *parent, const char *name, const QString &widest)
{
    auto *e = make<QLineEdit>(parent, name);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(widest) + 16);
    return e;
}

QComboBox *numberList(QWidget *parent, const char *name, int first, int last, int step)
{
    auto *c = make<QComboBox>(parent, name);
    // The range includes last: first 1, last 5, step 2 gives 1, 3, 5.
    for (int v = first; v <= last; v += step)
        c->addItem(QString::number(v));
    return c;
}

} // namespace Controls
