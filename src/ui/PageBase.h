#pragma once

#include "link/PanelPage.h"
#include "settings/SettingsPage.h"

#include <QHash>
#include <QList>
#include <QWidget>

class IniFile;
class TDevVelmar;
struct PageEntry;
struct PanelIdentity;

// What every settings page offers the main window, the device object and the
// settings files. Pages are created once and only shown or hidden; the main
// window calls these on the main thread (readFromPanel/writeToPanel run on
// the worker). Defaults of the hooks do nothing, so a page overrides only
// what it has.
class TPageBase : public QWidget, public TPanelPage, public ISettingsPage
{
    Q_OBJECT
public:
    explicit TPageBase(int code, QWidget *parent = nullptr);

    // TPanelPage
    int pageCode() const override { return m_code; }
    QString caption() const;

    // Page framework services.
    virtual void clearPage(int, int) {}
    virtual void resetMarks() {}
    virtual void defaults() {}
    // The page's own reset before its values are read from the panel.
    virtual void prepareRead() {}
    // The read command was given, whichever page it reads.
    virtual void pageReadRequested() {}
    // Adapts the page's controls to the connected panel's build and board.
    virtual void adaptToPanel(const PanelIdentity &) {}

    // The device object, once, right after the main window created it: a page
    // registers its worker commands and session hooks here.
    virtual void attachDevice(TDevVelmar *) {}
    // Session hooks: a connect is starting (the worker is not yet running),
    // the session was established (true) or has ended (false), or a
    // disconnect is about to stop the worker.
    virtual void sessionStarting() {}
    // By default the page's locked controls work exactly while a session
    // exists: they all talk to the panel.
    virtual void sessionChanged(bool connected) { enableLockedControls(connected); }
    virtual void sessionEnding() {}
    // Page controls disabled while a page operation runs and enabled again
    // afterwards (buttons, check boxes, tool buttons or actions). The main
    // window takes the list once, after creating the pages.
    virtual QList<QObject *> lockedControls() const { return {}; }
    void enableLockedControls(bool enabled);
    // What a comparison with the panel sees of the page's settings (control
    // name -> value): a page drops the controls its write never sends and
    // evens out values that mean the same to the panel.
    virtual void auditValues(QHash<QString, QString> &) const {}
    // Controls the page hides or disables and still sends as they stand: a
    // comparison and the read-back after a write judge them like any other.
    virtual QStringList sentWhileInactive() const { return {}; }
    // Controls whose values are secrets (keys, codes, passwords): compared,
    // never shown or logged by the comparison.
    virtual QStringList secretControls() const { return {}; }
    // The page became the shown page, or stopped being it.
    virtual void activated() {}
    virtual void deactivated() {}
    // For a parent page (the relay overview): may the child page be shown?
    virtual bool childPagePresent(int /*code*/) const { return true; }
    // Program options of "current.ini" (kept open for the whole run); a page
    // may keep the pointer to read options later (for example after connect).
    virtual void applyProgramOptions(IniFile *config) { m_config = config; }
    IniFile *programConfig() const { return m_config; }

    // Per-exchange timeout of the page's requests; tests shorten it.
    int requestTimeoutMs = 6000;

    // ISettingsPage
    QString settingsSection() const override;
    PageFamily settingsFamily() const override;
    QWidget *settingsRoot() override { return this; }
    void settingsLoaded() override { sourced = true; }

Q_SIGNALS:
    // The page ended the session on purpose (a panel reboot): connect again as
    // the connect command does.
    void reconnectRequested();

public:
    // Clears values (or, with empty false, only resets marks) as the page
    // base does: window-text labels, normal fonts, "!" captions emptied.
    // Every control of the page (ControlValue's walk), tab pages included.
    static void clearControls(QWidget *root, bool empty);
    // Readies the page for a read as its registry entry says: read on its
    // own (its before-read step) or inside a read-all (its bulk steps).
    void prepareForRead(const PageEntry *entry, bool bulk);

private:
    int m_code;
    IniFile *m_config = nullptr;
};
