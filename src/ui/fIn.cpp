/*
 * A page whose clearing, mark reset and defaults each hand the whole page to shared control
 * helpers.
 */
#include "fIn.h"

#include "link/ControlValue.h"

TformIncl::TformIncl(int code, QWidget *parent)
    : TPageBase(code, parent)
{}

void TformIncl::clearPage(int, int)
{
    clearControls(this, true);
}

void TformIncl::resetMarks()
{
    clearControls(this, false);
}

void TformIncl::defaults()
{
    ControlValue::applyDefaults(this);
}
