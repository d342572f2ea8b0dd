#pragma once

// The two page families of the settings files differ in a few load rules:
// pages built on GenericSettingsPage and pages built straight on the form class.
enum class PageFamily {
    Incl,
    Form,
};
