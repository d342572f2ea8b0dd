#pragma once

#include "audit/SettingsDiff.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>

class IniFile;
class ISettingsPage;
class QWidget;
class TDevVelmar;
class TPageBase;

using PageFactory = std::function<TPageBase *(int code)>;

// A second set of settings pages on a device object of their own that shares
// the session's worker and queue: the panel's settings are read into them by
// the pages' own read sequences, and the pages on screen stay as they are.
// Built, filled and taken apart on the main thread; read on the worker.
class ShadowPages
{
public:
    // Main thread: every settings page that codes may need (the relay pages
    // only for a relay code), adapted to the connected panel as the window's
    // are, on a device object that knows the same panel.
    ShadowPages(TDevVelmar &live, const PageFactory &factory, IniFile *config,
                const QList<int> &codes);
    ~ShadowPages();
    ShadowPages(const ShadowPages &) = delete;
    ShadowPages &operator=(const ShadowPages &) = delete;

    // Main thread: the shadows of codes start from what the window's pages
    // hold (so nothing the panel does not keep differs), then are prepared
    // as a read-all prepares its pages.
    void prepare(const QList<TPageBase *> &livePages, const QList<int> &codes);
    // Worker: reads codes in order into the shadows, as a read-all does.
    // False when a page failed or the job was stopped; failed lists them.
    bool read(const QList<int> &codes, QList<int> *failed);
    // Main thread: a Stop ends the read at its next cancel point.
    void cancel();
    // The last read ended early: a Stop, a cancel or the session going.
    bool stopped() const;

    TPageBase *page(int code) const { return m_pages.value(code); }
    QList<ISettingsPage *> settingsPages() const;
    SettingsDump dump(const QList<int> &codes, bool whole = false) const;
    // Main thread: values as a settings file would bring them back: the
    // shadows take raw (a whole dump), then file is loaded into them (the
    // keys a file holds pass the pages' own load rules; the rest stay raw).
    SettingsDump normalized(const SettingsDump &raw, const IniFile &file,
                            const QList<int> &codes);
    TDevVelmar &dev() { return *m_dev; }

private:
    TDevVelmar &m_live;
    std::unique_ptr<QWidget> m_holder; // never shown
    TDevVelmar *m_dev = nullptr;       // a child of the holder
    QHash<int, TPageBase *> m_pages;
    QList<TPageBase *> m_order;
};

// The pages whose settings the program compares, verifies and keeps in
// snapshots, in read-all order: every page a read-all reads except the
// history, and the pages only read on their own (number ranges).
QList<int> auditedPages();
// codes and the pages under them (the relays under the relay overview, whose
// read fills them).
QList<int> withChildren(const QList<int> &codes);
// Values of codes' pages as the window shows them (main thread); whole as
// ControlValues::dump.
SettingsDump dumpPages(const QList<TPageBase *> &pages, const QList<int> &codes,
                       bool whole = false);
