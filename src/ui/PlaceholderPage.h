#pragma once

#include "GenericSettingsPage.h"

// A page whose own form is not built yet: an empty form with its caption as
// a heading, so the tree, the orders and the settings sections are complete.
// It reads and writes nothing.
class TPlaceholderPage : public GenericSettingsPage
{
    Q_OBJECT
public:
    explicit TPlaceholderPage(int code, QWidget *parent = nullptr);

    PageFamily settingsFamily() const override;
    // The relay overview has read nothing yet, so it lists no relay.
    bool childPagePresent(int code) const override;
};
