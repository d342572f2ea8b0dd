#pragma once

#include "settings/ControlRules.h"
#include "settings/PageFamily.h"

#include <QString>

class IniFile;
class QWidget;

// What a page offers the settings reader and writer. The defaults run the
// generic control rules; a page with keys or steps of its own overrides
// saveSettings/loadSettings and calls these around its own work.
class ISettingsPage
{
public:
    virtual ~ISettingsPage() = default;

    // The section named after the page's form, e.g. "formCommon".
    virtual QString settingsSection() const = 0;
    virtual PageFamily settingsFamily() const = 0;
    virtual QWidget *settingsRoot() = 0;
    // The radio sensor and keypad pages restore their buttons' captions.
    virtual bool loadsButtonCaptions() const { return false; }
    // A page whose load leaves it as it was (its section is written only).
    virtual bool loadsSettings() const { return true; }
    // A file holding the page's section was loaded into it.
    virtual void settingsLoaded() {}

    virtual void saveSettings(IniFile &ini)
    {
        saveControls(ini, settingsSection(), settingsRoot(), settingsFamily());
    }
    virtual void loadSettings(const IniFile &ini)
    {
        loadControls(ini, settingsSection(), settingsRoot(), settingsFamily(),
                     loadsButtonCaptions());
    }
};
