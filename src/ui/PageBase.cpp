/*
 * Implements the shared base of the settings pages. A page's object name and caption come from the
 * registry entry for its code. The static clearControls resets the marks a page shows, and
 * prepareForRead chooses between the page's own clearPage, that generic clear and the prepareRead
 * hook. The choice follows the registry entry and whether the read is a single page or a read-all.
 */
#include "PageBase.h"

#include "link/PageRegistry.h"

#include "link/ControlKind.h"
#include "link/ControlValue.h"
#include "link/OutArray.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

TPageBase::TPageBase(int code, QWidget *parent)
    : QWidget(parent)
    , m_code(code)
{
    // An unknown code leaves the object name unset.
    if (const PageEntry *info = PageRegistry::find(code))
        setObjectName(QString::fromLatin1(info->className).mid(1)); // "TformCommon" -> "formCommon"
    ControlKind::setKind(this, "form");
}

void TPageBase::enableLockedControls(bool enabled)
{
    for (QObject *c : lockedControls()) {
        if (auto *a = qobject_cast<QAction *>(c))
            a->setEnabled(enabled);
        else if (auto *w = qobject_cast<QWidget *>(c))
            w->setEnabled(enabled);
    }
}

QString TPageBase::caption() const
{
    return PageRegistry::caption(m_code);
}

QString TPageBase::settingsSection() const
{
    const PageEntry *info = PageRegistry::find(m_code);
    return info ? info->sectionName() : QString();
}

PageFamily TPageBase::settingsFamily() const
{
    return PageFamily::Form;
}

namespace {
void normalFont(QWidget *w)
{
    QFont f = w->font();
    // The font is set only when there is a style to drop, so plain widgets are left untouched.
    if (f.bold() || f.italic() || f.underline() || f.strikeOut()) {
        f.setBold(false);
        f.setItalic(false);
        f.setUnderline(false);
        f.setStrikeOut(false);
        w->setFont(f);
    }
}

void emptyBang(QAbstractButton *b)
{
    if (b->text() == QLatin1String("!"))
        b->setText(QString());
}
} // namespace

void TPageBase::clearControls(QWidget *root, bool empty)
{
    using ControlValue::Kind;
    ControlValue::forEach(root, [empty](QWidget *w, Kind kind) {
        switch (kind) {
        case Kind::Label:
        case Kind::ExtLabel:
            // Labels lose their colour (an invalid QColor) and any bold, italic, underline or
            // strike-out style.
            TOutArray::applyColor(w, QColor());
            normalFont(w);
            break;
        case Kind::Edit:
        case Kind::MaskEdit:
            if (empty)
                static_cast<QLineEdit *>(w)->clear();
            normalFont(w);
            break;
        case Kind::SpinEdit:
            normalFont(w);
            break;
        case Kind::CheckBox:
            normalFont(w);
            if (empty)
                static_cast<QCheckBox *>(w)->setChecked(false);
            // A "!" caption is cleared whether or not empty is set.
            emptyBang(static_cast<QCheckBox *>(w));
            break;
        case Kind::RadioButton:
            normalFont(w);
            emptyBang(static_cast<QRadioButton *>(w));
            break;
        default:
            break;
        }
    });
}

void TPageBase::prepareForRead(const PageEntry *entry, bool bulk)
{
    // In a read-all, only the entry's two bulk flags act; with a null entry nothing happens.
    if (bulk) {
        if (entry && entry->bulkPrepare)
            prepareRead();
        if (entry && entry->bulkClear)
            clearPage(0, 0);
        return;
    }
    // A page without an entry gets the generic clear. ClearPrepare empties the controls and then
    // calls prepareRead, Clear only empties them, and Keep does neither.
    const BeforeRead prep = entry ? entry->beforeRead : BeforeRead::Clear;
    // A page's clear operation empties the values itself (and may keep some).
    if (prep == BeforeRead::ClearPage) {
        clearPage(0, 0);
        return;
    }
    if (prep != BeforeRead::Keep)
        clearControls(this, true);
    if (prep == BeforeRead::ClearPrepare)
        prepareRead();
}
