/*
 * Saves and loads a page's controls to one INI section, with one key per control named by its
 * objectName, visiting the controls through ControlValue::forEach. On save, the control's kind
 * decides how the value is written, and check and radio states go through setBool as 1 or 0. On
 * load, the page family sends each control to loadIncl or loadForm. The two differ in which kinds
 * they restore and in what a missing key falls back to.
 */
#include "ControlRules.h"

#include "link/ControlKind.h"
#include "link/ControlValue.h"
#include "settings/IniFile.h"

#include <QAbstractButton>

namespace {

using ControlValue::Kind;

void setSpinText(QWidget *spin, const QString &text)
{
    // An empty value leaves the box; a value that is not a number too.
    if (!text.trimmed().isEmpty())
        ControlValue::write(spin, text);
}

void setFlag(QWidget *w, bool on)
{
    // The cast relies on the callers: setFlag is reached only from the CheckBox and RadioButton
    // cases.
    ControlValue::setChecked(static_cast<QAbstractButton *>(w), on);
}

bool flagOf(QWidget *w)
{
    // A flag counts as set only when ControlValue::read gives exactly "true"; any other text reads
    // as false.
    return ControlValue::read(w) == QLatin1String("true");
}

void selectIndex(QWidget *list, int index)
{
    ControlValue::write(list, QString::number(index));
}

void loadIncl(const IniFile &ini, const QString &section, QWidget *w, Kind kind,
              bool loadsButtonCaptions)
{
    const QString key = w->objectName();
    // Presence matters only for Edit, MaskEdit and ExtLabel. A missing Edit key falls back to the
    // control's default mark, while MaskEdit and ExtLabel keep what they already show.
    const bool present = ini.contains(section, key);
    switch (kind) {
    case Kind::Edit:
        ControlValue::write(w, present ? ini.value(section, key) : ControlKind::defaultMark(w));
        break;
    case Kind::MaskEdit:
    case Kind::ExtLabel:
        if (present)
            ControlValue::write(w, ini.value(section, key));
        break;
    case Kind::SpinEdit:
        setSpinText(w, ini.value(section, key));
        break;
    case Kind::CheckBox:
        setFlag(w, ini.boolValue(section, key, false));
        break;
    case Kind::RadioButton: {
        // Keys containing SHOWCASE in any case always default to off. Other radio buttons default
        // to their default mark read as a boolean. For example, a key "rbShowCase1" with mark "1"
        // still defaults to false.
        const bool def = !key.contains(QLatin1String("SHOWCASE"), Qt::CaseInsensitive) &&
                         markIsTrue(ControlKind::defaultMark(w));
        setFlag(w, ini.boolValue(section, key, def));
        break;
    }
    case Kind::List:
        // A missing or non-numeric index selects item 0.
        selectIndex(w, ini.intValue(section, key, 0));
        break;
    case Kind::Button:
        // Captions are restored only when the caller asks for them; a missing key gives a fixed
        // caption.
        if (loadsButtonCaptions)
            ControlValue::write(w, ini.value(section, key, QStringLiteral("Добавить")));
        break;
    default:
        break;
    }
}

void loadForm(const IniFile &ini, const QString &section, QWidget *w, Kind kind)
{
    const QString key = w->objectName();
    switch (kind) {
    case Kind::Edit:
        // The default is an empty string, so a missing key clears the edit.
        ControlValue::write(w, ini.value(section, key));
        break;
    case Kind::MaskEdit:
        ControlValue::write(w, ini.value(section, key, ControlKind::defaultMark(w)));
        break;
    case Kind::SpinEdit:
        setSpinText(w, ini.value(section, key));
        break;
    case Kind::CheckBox:
    case Kind::RadioButton:
        // The control's current state is the default, so a missing or non-numeric key leaves the
        // flag as it is.
        setFlag(w, ini.boolValue(section, key, flagOf(w)));
        break;
    case Kind::List:
    case Kind::ExtList:
        selectIndex(w, ini.intValue(section, key, 0));
        break;
    default:
        break;
    }
}

} // namespace

bool markIsTrue(const QString &mark)
{
    return ControlValue::isTrue(mark);
}

void saveControls(IniFile &ini, const QString &section, QWidget *root, PageFamily family)
{
    // The family decides some kinds: ExtList is saved only for form pages, Button and ExtLabel
    // only for Incl pages. This matches the kinds each loader restores.
    const bool incl = family == PageFamily::Incl;
    ControlValue::forEach(root, [&](QWidget *w, Kind kind) {
        const QString key = w->objectName();
        switch (kind) {
        case Kind::Edit:
        case Kind::MaskEdit:
        case Kind::SpinEdit:
        case Kind::List:
            ini.setValue(section, key, ControlValue::read(w));
            break;
        case Kind::CheckBox:
        case Kind::RadioButton:
            ini.setBool(section, key, flagOf(w));
            break;
        case Kind::ExtList:
            if (!incl)
                ini.setValue(section, key, ControlValue::read(w));
            break;
        case Kind::Button:
        case Kind::ExtLabel:
            if (incl)
                ini.setValue(section, key, ControlValue::read(w));
            break;
        default:
            break;
        }
    });
}

void loadControls(const IniFile &ini, const QString &section, QWidget *root, PageFamily family,
                  bool loadsButtonCaptions)
{
    ControlValue::forEach(root, [&](QWidget *w, Kind kind) {
        if (family == PageFamily::Incl)
            loadIncl(ini, section, w, kind, loadsButtonCaptions);
        else
            loadForm(ini, section, w, kind);
    });
}
