#include "PageBase.h"

#include "link/PageRegistry.h"

#include "link/ControlKind.h"
#include "link/OutArray.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <optional>

TPageBase::TPageBase(int code, QWidget *parent)
    : QWidget(parent)
    , m_code(code)
{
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
// Inner widgets of compound controls are not page controls.
bool isInnerPart(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return qobject_cast<const QAbstractSpinBox *>(parent) ||
           qobject_cast<const QComboBox *>(parent) ||
           w->objectName().startsWith(QLatin1String("qt_"));
}

void collect(QWidget *w, QList<QWidget *> &out)
{
    for (QObject *child : w->children()) {
        auto *cw = qobject_cast<QWidget *>(child);
        if (!cw || isInnerPart(cw))
            continue;
        if (!cw->objectName().isEmpty())
            out.append(cw);
        collect(cw, out);
    }
}

void normalFont(QWidget *w)
{
    QFont f = w->font();
    if (f.bold() || f.italic() || f.underline() || f.strikeOut()) {
        f.setBold(false);
        f.setItalic(false);
        f.setUnderline(false);
        f.setStrikeOut(false);
        w->setFont(f);
    }
}

// "TRUE" or a non-zero number; anything else that is not "FALSE" or a
// number gives no value (the control stays as it is).
std::optional<bool> markAsBool(const QString &mark)
{
    const QString m = mark.trimmed().toUpper();
    if (m == QLatin1String("TRUE"))
        return true;
    if (m == QLatin1String("FALSE"))
        return false;
    bool ok = false;
    const qlonglong n = m.toLongLong(&ok);
    if (ok)
        return n != 0;
    return std::nullopt;
}
} // namespace

QList<QWidget *> TPageBase::pageControls(QWidget *root)
{
    QList<QWidget *> out;
    if (root)
        collect(root, out);
    return out;
}

void TPageBase::clearControls(QWidget *root, bool empty)
{
    for (QWidget *w : pageControls(root)) {
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (ControlKind::is(label, "panel"))
                continue;
            TOutArray::applyColor(label, QColor());
            normalFont(label);
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (empty)
                edit->clear();
            normalFont(edit);
        } else if (qobject_cast<QAbstractSpinBox *>(w)) {
            normalFont(w);
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            normalFont(check);
            if (empty)
                check->setChecked(false);
            if (check->text() == QLatin1String("!"))
                check->setText(QString());
        } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
            normalFont(radio);
            if (radio->text() == QLatin1String("!"))
                radio->setText(QString());
        }
    }
}

void TPageBase::applyDefaultMarks(QWidget *root)
{
    for (QWidget *w : pageControls(root)) {
        const QString mark = ControlKind::defaultMark(w);
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setText(mark);
        } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
            bool ok = false;
            const int v = mark.trimmed().toInt(&ok);
            if (ok)
                spin->setValue(v);
        } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(w)) {
            bool ok = false;
            const double v = mark.trimmed().toDouble(&ok);
            if (ok)
                dspin->setValue(v);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (!qobject_cast<QCheckBox *>(w) && !qobject_cast<QRadioButton *>(w))
                continue;
            if (const auto value = markAsBool(mark))
                button->setChecked(*value);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (ControlKind::is(combo, "checkedCombo"))
                continue;
            combo->setCurrentIndex(combo->findText(mark, Qt::MatchExactly));
        }
    }
}

void TPageBase::prepareForRead(const PageEntry *entry, bool bulk)
{
    if (bulk) {
        if (entry && entry->bulkPrepare)
            prepareRead();
        if (entry && entry->bulkClear)
            clearPage(0, 0);
        return;
    }
    const BeforeRead prep = entry ? entry->beforeRead : BeforeRead::Clear;
    if (prep != BeforeRead::Keep)
        clearControls(this, true);
    if (prep == BeforeRead::ClearPrepare)
        prepareRead();
    else if (prep == BeforeRead::ClearPage)
        clearPage(0, 0);
}
