/*
 * Lists the texts under a root widget that do not fit their space. of walks the root and each
 * visible descendant with a nonzero size, and cutsOf picks the check by widget type. Each finding
 * becomes one line built by cut, from the widget's place (where) and the widths it has and needs.
 * Widths are measured on the shown text, with ampersands dropped by plain, while table headers and
 * cells use the TextFit measures. An empty list means nothing was found cut.
 */
#pragma once

#include "ui/TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

// What a person cannot read whole under root: a label, button, check box,
// group title, tab or header section narrower than its text with no tool
// tip to say it, and a grid cell cut with no tip (the view's tips count).
// Header sections count even with a tip: a column's title is always whole.
namespace TextCuts {

inline QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

// Names the widget by the nearest three named widgets from it upward, farthest first, followed by
// its class. For example, okButton inside settings inside main gives "main/settings/okButton
// QPushButton"; unnamed levels are skipped.
inline QString where(const QWidget *w)
{
    QStringList path;
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (!p->objectName().isEmpty()) {
            path.prepend(p->objectName());
            if (path.size() == 3)
                break;
        }
    return path.join(QLatin1Char('/')) + QLatin1Char(' ') +
           QString::fromLatin1(w->metaObject()->className());
}

// One finding reads, for example, «Сохранить»: 60 px of 74, for a widget 60 px wide whose text
// needs 74.
inline QString cut(const QWidget *w, const QString &text, int has, int needs)
{
    return QStringLiteral("%1 «%2»: %3 px of %4").arg(where(w), text).arg(has).arg(needs);
}

inline void cutsOf(const QWidget *w, QStringList &out)
{
    const bool tipped = !w->toolTip().isEmpty();
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        if (tipped || l->text().isEmpty() || !l->pixmap().isNull())
            return;
        // A wrapped label can always fit its width, so it counts as cut only when the height it
        // needs at its present width exceeds its height.
        if (l->wordWrap()) {
            const int need = l->heightForWidth(l->width());
            if (need > l->height())
                out << cut(w, l->text(), l->height(), need) + QStringLiteral(" (height)");
        } else if (l->sizeHint().width() > l->width()) {
            out << cut(w, l->text(), l->width(), l->sizeHint().width());
        }
        return;
    }
    if (const auto *b = qobject_cast<const QAbstractButton *>(w)) {
        if (tipped || b->text().isEmpty())
            return;
        // Check boxes, radio boxes and text tool buttons need their full size hint. A push button
        // needs the smaller of hint and text: with an 80 px hint and a 30 px text it needs min(80,
        // 30 + 12) = 42, so it passes at 50 px. Icon-only tool buttons are skipped.
        int need = b->sizeHint().width();
        if (qobject_cast<const QPushButton *>(b)) {
            // A push button's hint has a minimum width its text may not need.
            int text = b->fontMetrics().horizontalAdvance(plain(b->text())) + 12;
            if (!b->icon().isNull())
                text += b->iconSize().width() + 4;
            need = qMin(need, text);
        } else if (const auto *t = qobject_cast<const QToolButton *>(b);
                   t && t->toolButtonStyle() == Qt::ToolButtonIconOnly) {
            return;
        }
        if (b->width() < need)
            out << cut(w, b->text(), b->width(), need);
        return;
    }
    if (const auto *g = qobject_cast<const QGroupBox *>(w)) {
        if (tipped || g->title().isEmpty())
            return;
        // A group box is judged by its title's measured width plus fixed margins, not by its size
        // hint.
        int need = g->fontMetrics().horizontalAdvance(plain(g->title())) + 12;
        if (g->isCheckable())
            need += 20;
        if (g->width() < need)
            out << cut(w, g->title(), g->width(), need);
        return;
    }
    if (const auto *bar = qobject_cast<const QTabBar *>(w)) {
        for (int i = 0; i < bar->count(); ++i) {
            const int need = bar->fontMetrics().horizontalAdvance(plain(bar->tabText(i))) + 8;
            if (bar->tabToolTip(i).isEmpty() && bar->tabRect(i).width() < need)
                out << cut(w, bar->tabText(i), bar->tabRect(i).width(), need);
        }
        return;
    }
    if (const auto *view = qobject_cast<const QTableView *>(w)) {
        const QAbstractItemModel *model = view->model();
        if (!model)
            return;
        const QHeaderView *header = view->horizontalHeader();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (view->isColumnHidden(c))
                continue;
            // The header title is checked before the tips test, so a cut title is reported even
            // when the view shows tips.
            if (header->isVisible() && !TextFit::sectionFits(header, c))
                out << cut(header, model->headerData(c, Qt::Horizontal).toString(),
                           header->sectionSize(c),
                           TextFit::sectionWidth(header,
                                                 model->headerData(c, Qt::Horizontal).toString())) +
                           QStringLiteral(" (title)");
            if (TextFit::tipsElided(view))
                continue;
            // At most the first 200 rows of each column are measured. Hidden rows and cells with a
            // tip of their own are passed over.
            for (int r = 0; r < qMin(model->rowCount(), 200); ++r) {
                const QModelIndex index = model->index(r, c);
                if (view->isRowHidden(r) || !index.data(Qt::ToolTipRole).isNull() ||
                    TextFit::cellFits(view, index))
                    continue;
                out << cut(view, index.data().toString(), view->visualRect(index).width(),
                           TextFit::cellWidth(view, index)) +
                           QStringLiteral(" (cell %1,%2)").arg(r).arg(c);
            }
        }
    }
}

inline QStringList of(QWidget *root)
{
    QStringList out;
    // findChildren is recursive, so nested widgets are covered. isVisible is false under a hidden
    // ancestor, so hidden pages drop out whole.
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (const QWidget *w : widgets)
        if (w->isVisible() && w->width() > 0 && w->height() > 0)
            cutsOf(w, out);
    return out;
}

} // namespace TextCuts
