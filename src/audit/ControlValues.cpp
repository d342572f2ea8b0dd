#include "ControlValues.h"

#include "link/ControlValue.h"
#include "ui/PageBase.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <functional>

namespace {

enum class Kind { None, Edit, Spin, Flag, Radio, List, Caption, Legend };

// What of the control counts as a setting.
Kind kindOf(QWidget *w, ControlValue::Kind kind, bool captions)
{
    using K = ControlValue::Kind;
    switch (kind) {
    case K::Edit:
    case K::MaskEdit:
        return static_cast<QLineEdit *>(w)->isReadOnly() ? Kind::None : Kind::Edit;
    case K::SpinEdit:
        return Kind::Spin;
    case K::CheckBox:
        return Kind::Flag;
    case K::RadioButton:
        return Kind::Radio;
    case K::List:
    case K::ExtList:
    case K::CheckedList:
        return Kind::List;
    case K::Button:
        return captions ? Kind::Caption : Kind::None;
    case K::Legend:
        return Kind::Legend;
    default:
        return Kind::None;
    }
}

void walk(QWidget *page, bool captions, const std::function<void(QWidget *, Kind)> &visit)
{
    ControlValue::forEach(page, [&](QWidget *w, ControlValue::Kind kind) {
        if (const Kind k = kindOf(w, kind, captions); k != Kind::None)
            visit(w, k);
    });
}

QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

QLabel *textLabel(QLayoutItem *item)
{
    auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    return label && !plain(label->text()).isEmpty() ? label : nullptr;
}

QString groupTitle(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<TPageBase *>(p))
            break;
        if (auto *g = qobject_cast<QGroupBox *>(p); g && !g->title().isEmpty())
            return plain(g->title());
        // A tab's page: its tab text.
        if (auto *tabs = qobject_cast<QTabWidget *>(
                p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr)) {
            const int i = tabs->indexOf(p);
            if (i >= 0 && !tabs->tabText(i).isEmpty())
                return plain(tabs->tabText(i));
        }
    }
    return {};
}

QString buddyText(QWidget *w)
{
    QWidget *page = w;
    while (page->parentWidget() && !qobject_cast<TPageBase *>(page))
        page = page->parentWidget();
    for (QLabel *l : page->findChildren<QLabel *>())
        if (l->buddy() == w)
            return plain(l->text());
    return {};
}

// Hidden by the page (a column, another build's option), not merely on a
// tab or stack page that is not the current one.
bool hiddenOnPurpose(QWidget *w, QWidget *page)
{
    for (QWidget *p = w; p && p != page; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<QStackedWidget *>(p->parentWidget()))
            return true;
    return false;
}

} // namespace

namespace ControlValues {

QLabel *rowLabel(QWidget *w)
{
    QWidget *parent = w->parentWidget();
    if (!parent)
        return nullptr;
    std::function<QLabel *(QLayout *)> search = [&](QLayout *layout) -> QLabel * {
        if (!layout)
            return nullptr;
        const int at = layout->indexOf(w);
        if (at >= 0) {
            if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
                int row = 0, col = 0, rs = 0, cs = 0;
                grid->getItemPosition(at, &row, &col, &rs, &cs);
                for (int c = col - 1; c >= 0; --c)
                    if (QLabel *l = textLabel(grid->itemAtPosition(row, c)))
                        return l;
                return nullptr;
            }
            if (auto *form = qobject_cast<QFormLayout *>(layout)) {
                int row = 0;
                QFormLayout::ItemRole role;
                form->getItemPosition(at, &row, &role);
                return textLabel(form->itemAt(row, QFormLayout::LabelRole));
            }
            if (qobject_cast<QBoxLayout *>(layout) && at > 0)
                return textLabel(layout->itemAt(at - 1));
            return nullptr;
        }
        for (int i = 0; i < layout->count(); ++i)
            if (QLabel *l = search(layout->itemAt(i)->layout()))
                return l;
        return nullptr;
    };
    return search(parent->layout());
}

QString captionOf(QWidget *w)
{
    QString own;
    if (auto *b = qobject_cast<QAbstractButton *>(w);
        b && !qobject_cast<QToolButton *>(w) && !qobject_cast<QPushButton *>(w))
        own = plain(b->text());
    if (own.isEmpty())
        own = buddyText(w);
    if (own.isEmpty())
        if (const QLabel *l = rowLabel(w))
            own = plain(l->text());
    if (own.isEmpty())
        own = w->toolTip().isEmpty() ? w->objectName() : plain(w->toolTip());
    const QString group = groupTitle(w);
    return group.isEmpty() || group == own ? own : group + QStringLiteral(": ") + own;
}

SettingsDump dump(TPageBase *page, bool whole)
{
    SettingsDump out;
    if (!page)
        return out;
    const int code = page->pageCode();
    const QStringList secrets = page->secretControls();
    walk(page, page->loadsButtonCaptions(), [&](QWidget *w, Kind kind) {
        SettingValue v;
        v.page = code;
        v.control = w->objectName();
        v.active = w->isEnabledTo(page) && !hiddenOnPurpose(w, page);
        v.secret = secrets.contains(v.control);
        v.value = ControlValue::read(w);
        if (kind == Kind::Flag || kind == Kind::Radio)
            v.shown = flagShown(v.value == QLatin1String("true"));
        else if (kind == Kind::List)
            v.shown = static_cast<QComboBox *>(w)->currentText();
        out.append(v);
    });
    if (whole)
        return out;
    // The page's own view of what counts.
    QHash<QString, QString> values;
    for (const SettingValue &v : out)
        values.insert(v.control, v.value);
    page->auditValues(values);
    SettingsDump kept;
    for (SettingValue &v : out) {
        const auto it = values.constFind(v.control);
        if (it == values.constEnd())
            continue;
        if (*it != v.value) {
            v.value = *it;
            v.shown = QString();
        }
        kept.append(v);
    }
    return kept;
}

void assign(TPageBase *page, const SettingsDump &values)
{
    if (!page)
        return;
    QHash<QString, QString> byName;
    for (const SettingValue &v : values)
        if (v.page == page->pageCode())
            byName.insert(v.control, v.value);
    walk(page, page->loadsButtonCaptions(), [&](QWidget *w, Kind) {
        const auto it = byName.constFind(w->objectName());
        if (it == byName.constEnd())
            return;
        ControlValue::write(w, *it);
    });
}

} // namespace ControlValues

namespace ControlValues {

void addCaptions(TPageBase *page, QList<SettingDiff> &diffs)
{
    if (!page)
        return;
    for (SettingDiff &d : diffs)
        if (d.page == page->pageCode() && d.caption.isEmpty()) {
            auto *w = page->findChild<QWidget *>(d.control);
            d.caption = w ? captionOf(w) : d.control;
        }
}

} // namespace ControlValues
