#include "ControlValues.h"

#include "settings/ControlRules.h"
#include "ui/PageBase.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <functional>

namespace {

enum class Kind { None, Edit, Spin, Flag, Radio, List, Caption, Legend };

Kind kindOf(QWidget *w, bool captions)
{
    const QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        return Kind::None;
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->isReadOnly() ? Kind::None : Kind::Edit;
    if (qobject_cast<QSpinBox *>(w))
        return Kind::Spin;
    if (qobject_cast<QCheckBox *>(w))
        return Kind::Flag;
    if (qobject_cast<QRadioButton *>(w))
        return Kind::Radio;
    if (qobject_cast<QComboBox *>(w))
        return Kind::List;
    if (qobject_cast<QPushButton *>(w))
        return captions ? Kind::Caption : Kind::None;
    if (qobject_cast<QToolButton *>(w) && w->property("tag").isValid())
        return Kind::Legend;
    return Kind::None;
}

// Pre-order in creation order; the inner parts of lists and spin boxes and
// windows the page owns do not count.
void walk(QWidget *parent, bool captions, const std::function<void(QWidget *, Kind)> &visit)
{
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow())
            continue;
        const Kind kind = kindOf(w, captions);
        if (kind != Kind::None)
            visit(w, kind);
        if (!qobject_cast<QComboBox *>(w) && !qobject_cast<QAbstractSpinBox *>(w))
            walk(w, captions, visit);
    }
}

QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

QString labelText(QLayoutItem *item)
{
    auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    return label ? plain(label->text()) : QString();
}

// The label before the control in the layout that holds it.
QString rowLabel(QWidget *w)
{
    QWidget *parent = w->parentWidget();
    if (!parent)
        return {};
    std::function<QString(QLayout *)> search = [&](QLayout *layout) -> QString {
        if (!layout)
            return {};
        const int at = layout->indexOf(w);
        if (at >= 0) {
            if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
                int row = 0, col = 0, rs = 0, cs = 0;
                grid->getItemPosition(at, &row, &col, &rs, &cs);
                for (int c = col - 1; c >= 0; --c)
                    if (const QString t = labelText(grid->itemAtPosition(row, c)); !t.isEmpty())
                        return t;
                return {};
            }
            if (auto *form = qobject_cast<QFormLayout *>(layout)) {
                int row = 0;
                QFormLayout::ItemRole role;
                form->getItemPosition(at, &row, &role);
                return labelText(form->itemAt(row, QFormLayout::LabelRole));
            }
            if (qobject_cast<QBoxLayout *>(layout) && at > 0)
                return labelText(layout->itemAt(at - 1));
            return {};
        }
        for (int i = 0; i < layout->count(); ++i)
            if (const QString t = search(layout->itemAt(i)->layout()); !t.isEmpty())
                return t;
        return {};
    };
    return search(parent->layout());
}

QString groupTitle(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<TPageBase *>(p))
            break;
        if (auto *g = qobject_cast<QGroupBox *>(p); g && !g->title().isEmpty())
            return plain(g->title());
        // A tab's page: its tab text.
        if (auto *tabs = qobject_cast<QTabWidget *>(p->parentWidget() ? p->parentWidget()->parentWidget()
                                                                      : nullptr)) {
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

QString captionOf(QWidget *w)
{
    QString own;
    if (auto *b = qobject_cast<QAbstractButton *>(w); b && !qobject_cast<QToolButton *>(w) &&
                                                       !qobject_cast<QPushButton *>(w))
        own = plain(b->text());
    if (own.isEmpty())
        own = buddyText(w);
    if (own.isEmpty())
        own = rowLabel(w);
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
        switch (kind) {
        case Kind::Edit:
            v.value = static_cast<QLineEdit *>(w)->text();
            break;
        case Kind::Spin:
            v.value = QString::number(static_cast<QSpinBox *>(w)->value());
            break;
        case Kind::Flag:
        case Kind::Radio: {
            const bool on = static_cast<QAbstractButton *>(w)->isChecked();
            v.value = on ? QStringLiteral("true") : QStringLiteral("false");
            v.shown = flagShown(on);
            break;
        }
        case Kind::List: {
            auto *c = static_cast<QComboBox *>(w);
            // An editable list holds any text; a fixed one only its items.
            v.value = c->isEditable() ? c->currentText() : QString::number(c->currentIndex());
            v.shown = c->currentText();
            break;
        }
        case Kind::Caption:
            v.value = static_cast<QPushButton *>(w)->text();
            break;
        case Kind::Legend:
            v.value = QString::number(w->property("tag").toInt());
            break;
        case Kind::None:
            return;
        }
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
    walk(page, page->loadsButtonCaptions(), [&](QWidget *w, Kind kind) {
        const auto it = byName.constFind(w->objectName());
        if (it == byName.constEnd())
            return;
        const QString &value = *it;
        switch (kind) {
        case Kind::Edit:
            static_cast<QLineEdit *>(w)->setText(value);
            break;
        case Kind::Spin:
            static_cast<QSpinBox *>(w)->setValue(value.toInt());
            break;
        case Kind::Flag:
            static_cast<QCheckBox *>(w)->setChecked(value == QLatin1String("true"));
            break;
        case Kind::Radio:
            setRadioChecked(static_cast<QRadioButton *>(w), value == QLatin1String("true"));
            break;
        case Kind::List: {
            auto *c = static_cast<QComboBox *>(w);
            if (c->isEditable()) {
                const int i = c->findText(value, Qt::MatchExactly);
                if (i >= 0)
                    c->setCurrentIndex(i);
                c->setEditText(value);
            } else {
                const int i = value.toInt();
                c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1);
            }
            break;
        }
        case Kind::Caption:
            static_cast<QPushButton *>(w)->setText(value);
            break;
        case Kind::Legend:
            w->setProperty("tag", value.toInt());
            break;
        case Kind::None:
            break;
        }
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
