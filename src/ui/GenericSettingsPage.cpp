/*
 * Maps the page actions onto shared control helpers: clearControls with or without emptying
 * values, and ControlValue defaults.
 */
#include "GenericSettingsPage.h"

#include "link/ControlValue.h"

GenericSettingsPage::GenericSettingsPage(int code, QWidget *parent)
    : TPageBase(code, parent)
{}

void GenericSettingsPage::clearPage(int, int)
{
    clearControls(this, true);
}

void GenericSettingsPage::resetMarks()
{
    clearControls(this, false);
}

void GenericSettingsPage::defaults()
{
    ControlValue::applyDefaults(this);
}
