#include "ControlRules.h"

#include "link/ControlKind.h"
#include "settings/IniFile.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

enum class Kind {
    None,
    Edit,
    MaskEdit,
    SpinEdit,
    CheckBox,
    RadioButton,
    ListBox,
    ExtListBox,
    PushButton,
    ExtLabel
};

Kind kindOf(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return ControlKind::is(e, "mask") ? Kind::MaskEdit : Kind::Edit;
    if (qobject_cast<QSpinBox *>(w))
        return Kind::SpinEdit;
    if (qobject_cast<QCheckBox *>(w))
        return Kind::CheckBox;
    if (qobject_cast<QRadioButton *>(w))
        return Kind::RadioButton;
    if (auto *c = qobject_cast<QComboBox *>(w))
        return ControlKind::is(c, "extCombo") ? Kind::ExtListBox : Kind::ListBox;
    if (qobject_cast<QPushButton *>(w))
        return Kind::PushButton;
    if (qobject_cast<QLabel *>(w) && ControlKind::is(w, "extLabel"))
        return Kind::ExtLabel;
    return Kind::None;
}

bool counts(const QWidget *w)
{
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Pre-order over the page's widgets in creation order. A combo box's or spin
// box's own line edit is part of that control, and a dialog the page owns
// keeps its own settings.
template <typename F> void walk(QWidget *parent, F &&visit)
{
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow())
            continue;
        const Kind kind = kindOf(w);
        if (kind != Kind::None && counts(w))
            visit(w, kind);
        if (!qobject_cast<QComboBox *>(w) && !qobject_cast<QAbstractSpinBox *>(w))
            walk(w, visit);
    }
}

void selectIndex(QComboBox *c, int index)
{
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

void setSpinText(QSpinBox *s, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        s->setValue(v);
}

void loadIncl(const IniFile &ini, const QString &section, QWidget *w, Kind kind,
              bool loadsButtonCaptions)
{
    const QString key = w->objectName();
    const bool present = ini.contains(section, key);
    switch (kind) {
    case Kind::Edit:
        static_cast<QLineEdit *>(w)->setText(present ? ini.value(section, key)
                                                     : ControlKind::defaultMark(w));
        break;
    case Kind::MaskEdit:
        if (present)
            static_cast<QLineEdit *>(w)->setText(ini.value(section, key));
        break;
    case Kind::SpinEdit:
        setSpinText(static_cast<QSpinBox *>(w), ini.value(section, key));
        break;
    case Kind::CheckBox:
        static_cast<QCheckBox *>(w)->setChecked(ini.boolValue(section, key, false));
        break;
    case Kind::RadioButton: {
        const bool def = !key.contains(QLatin1String("SHOWCASE"), Qt::CaseInsensitive) &&
                         markIsTrue(ControlKind::defaultMark(w));
        setRadioChecked(static_cast<QRadioButton *>(w), ini.boolValue(section, key, def));
        break;
    }
    case Kind::ListBox:
        selectIndex(static_cast<QComboBox *>(w), ini.intValue(section, key, 0));
        break;
    case Kind::PushButton:
        if (loadsButtonCaptions)
            static_cast<QPushButton *>(w)->setText(
                ini.value(section, key, QStringLiteral("Добавить")));
        break;
    case Kind::ExtLabel:
        if (present)
            static_cast<QLabel *>(w)->setText(ini.value(section, key));
        break;
    case Kind::ExtListBox:
    case Kind::None:
        break;
    }
}

void loadForm(const IniFile &ini, const QString &section, QWidget *w, Kind kind)
{
    const QString key = w->objectName();
    switch (kind) {
    case Kind::Edit:
        static_cast<QLineEdit *>(w)->setText(ini.value(section, key));
        break;
    case Kind::MaskEdit:
        static_cast<QLineEdit *>(w)->setText(ini.value(section, key, ControlKind::defaultMark(w)));
        break;
    case Kind::SpinEdit:
        setSpinText(static_cast<QSpinBox *>(w), ini.value(section, key));
        break;
    case Kind::CheckBox: {
        auto *c = static_cast<QCheckBox *>(w);
        c->setChecked(ini.boolValue(section, key, c->isChecked()));
        break;
    }
    case Kind::RadioButton: {
        auto *r = static_cast<QRadioButton *>(w);
        setRadioChecked(r, ini.boolValue(section, key, r->isChecked()));
        break;
    }
    case Kind::ListBox:
    case Kind::ExtListBox:
        selectIndex(static_cast<QComboBox *>(w), ini.intValue(section, key, 0));
        break;
    case Kind::PushButton:
    case Kind::ExtLabel:
    case Kind::None:
        break;
    }
}

} // namespace

void setRadioChecked(QRadioButton *r, bool checked)
{
    if (checked || !r->isChecked()) {
        r->setChecked(checked);
        return;
    }
    if (QButtonGroup *g = r->group(); g && g->exclusive()) {
        g->setExclusive(false);
        r->setChecked(false);
        g->setExclusive(true);
    } else if (r->autoExclusive()) {
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    } else {
        r->setChecked(false);
    }
}

bool markIsTrue(const QString &mark)
{
    const QString m = mark.trimmed();
    if (m.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const qlonglong v = m.toLongLong(&ok, 10);
    return ok && v != 0;
}

void saveControls(IniFile &ini, const QString &section, QWidget *root, PageFamily family)
{
    if (!root)
        return;
    const bool incl = family == PageFamily::Incl;
    walk(root, [&](QWidget *w, Kind kind) {
        const QString key = w->objectName();
        switch (kind) {
        case Kind::Edit:
        case Kind::MaskEdit:
            ini.setValue(section, key, static_cast<QLineEdit *>(w)->text());
            break;
        case Kind::SpinEdit:
            ini.setInt(section, key, static_cast<QSpinBox *>(w)->value());
            break;
        case Kind::CheckBox:
        case Kind::RadioButton:
            ini.setBool(section, key, static_cast<QAbstractButton *>(w)->isChecked());
            break;
        case Kind::ListBox:
            ini.setInt(section, key, static_cast<QComboBox *>(w)->currentIndex());
            break;
        case Kind::ExtListBox:
            if (!incl)
                ini.setInt(section, key, static_cast<QComboBox *>(w)->currentIndex());
            break;
        case Kind::PushButton:
            if (incl)
                ini.setValue(section, key, static_cast<QPushButton *>(w)->text());
            break;
        case Kind::ExtLabel:
            if (incl)
                ini.setValue(section, key, static_cast<QLabel *>(w)->text());
            break;
        case Kind::None:
            break;
        }
    });
}

void loadControls(const IniFile &ini, const QString &section, QWidget *root, PageFamily family,
                  bool loadsButtonCaptions)
{
    if (!root)
        return;
    walk(root, [&](QWidget *w, Kind kind) {
        if (family == PageFamily::Incl)
            loadIncl(ini, section, w, kind, loadsButtonCaptions);
        else
            loadForm(ini, section, w, kind);
    });
}
