#pragma once

#include "PageBase.h"

// The base of most settings pages: clear page, reset marks and defaults act
// on every named control of the page by its kind.
class GenericSettingsPage : public TPageBase
{
    Q_OBJECT
public:
    explicit GenericSettingsPage(int code, QWidget *parent = nullptr);

    // Labels to window-text colour, edits emptied, check boxes unchecked,
    // normal fonts, "!" captions emptied (radio buttons keep their state).
    void clearPage(int, int) override;
    // As clearPage, but nothing is emptied or unchecked.
    void resetMarks() override;
    // Each control that has a default mark takes it (ControlValue): edits its
    // text, check boxes and radio buttons "true" or a non-zero number, lists
    // the item index.
    void defaults() override;

    PageFamily settingsFamily() const override { return PageFamily::Incl; }
};
