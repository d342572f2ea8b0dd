/*
 * Builds a hidden second set of settings pages on a read-only device object that copies the live
 * device's id, master-key fallback and radio filter. It fills those pages from the window's pages,
 * reads the panel into them and dumps their values for comparison. The expected order is:
 * construction, then prepare, then read on the worker, then dump or normalized. cancel and stopped
 * work through the cancel flags of both devices. The free functions choose which page codes are
 * audited and dump any set of pages in the order of the given codes.
 */
#include "ShadowPages.h"

#include "audit/ControlValues.h"
#include "link/DevVelmar.h"
#include "link/PageRegistry.h"
#include "settings/SettingsFile.h"
#include "ui/PageBase.h"

#include <QWidget>

#include <algorithm>

// Read-all order comes first, minus the history. Registry pages that are read-write, readable,
// outside read-all (readAll zero) and top-level are then added in registry order, each only once.
QList<int> auditedPages()
{
    QList<int> codes;
    for (int code : PageRegistry::readAllOrder())
        if (code != PageCode::History)
            codes.append(code);
    for (const PageEntry &e : PageRegistry::all())
        if (e.readWrite && e.readable && e.readAll == 0 && e.parent == 0 &&
            e.code != PageCode::History && !codes.contains(e.code))
            codes.append(e.code);
    return codes;
}

// Each code is followed by its children, and a code already present is not added again. For codes
// {A, B}, where A's children are {B, C}, the result is A, B, C: B keeps the place it first got.
QList<int> withChildren(const QList<int> &codes)
{
    QList<int> out;
    for (int code : codes) {
        if (!out.contains(code))
            out.append(code);
        for (int child : PageRegistry::children(code))
            if (!out.contains(child))
                out.append(child);
    }
    return out;
}

// The output follows the order of codes, not the order of pages. A code with no matching page adds
// nothing, and null pages are skipped.
SettingsDump dumpPages(const QList<TPageBase *> &pages, const QList<int> &codes, bool whole)
{
    SettingsDump out;
    for (int code : codes)
        for (TPageBase *p : pages)
            if (p && p->pageCode() == code)
                out += ControlValues::dump(p, whole);
    return out;
}

namespace {
bool relayFamily(int code)
{
    return code == PageCode::RelayAll || PageRegistry::isRelayPage(code);
}
} // namespace

ShadowPages::ShadowPages(TDevVelmar &live, const PageFactory &factory, IniFile *config,
                         const QList<int> &codes)
    : m_live(live)
    , m_holder(std::make_unique<QWidget>())
{
    // The shadow device is built on the live device's queue and attached to its worker, but it is
    // a separate object, so page reads change its state and not the live device's.
    m_dev = new TDevVelmar(live.queue(), m_holder.get());
    m_dev->attach(live.worker());
    m_dev->id = live.id;
    m_dev->setMasterKeyFallback(live.masterKeyFallback());
    m_dev->radioFilter = live.radioFilter.load();
    m_dev->readOnly = true;
    // The relay pages are the dearest to build and only meet each other.
    const bool relays = std::any_of(codes.begin(), codes.end(), relayFamily);
    // Pages are built in registry creation order, and m_order and every later loop over it keep
    // that order.
    for (int code : PageRegistry::creationOrder()) {
        const PageEntry *e = PageRegistry::find(code);
        // Pages that hold no settings (the map, the logs) are not needed.
        if (!e || !e->readWrite || !e->readable || code == PageCode::History ||
            (relayFamily(code) && !relays))
            continue;
        // A factory that returns null for a code leaves that code without a shadow. page() then
        // gives null, and read and prepare skip the code.
        TPageBase *p = factory(code);
        if (!p)
            continue;
        p->setParent(m_holder.get());
        m_pages.insert(code, p);
        m_order.append(p);
        m_dev->registerPage(p);
    }
    // Attaching is a second pass that runs only after every created page has been registered with
    // m_dev.
    for (TPageBase *p : m_order)
        p->attachDevice(m_dev);
    // Events that arrive while the shadows read belong to the window's log.
    m_dev->eventSink = live.eventSink;
    // Each page then takes the program options and adapts to the panel id copied above, as the
    // window's pages do.
    for (TPageBase *p : m_order) {
        p->applyProgramOptions(config);
        p->adaptToPanel(m_dev->id);
        p->sessionChanged(true);
    }
}

ShadowPages::~ShadowPages() = default;

void ShadowPages::prepare(const QList<TPageBase *> &livePages, const QList<int> &codes)
{
    // Coupled pages (partitions for codes, channels for GPRS) follow their
    // partners, so every shadow starts as its window page.
    for (TPageBase *shadow : m_order)
        ControlValues::assign(shadow, dumpPages(livePages, {shadow->pageCode()}, true));
    // A page outside read-all is prepared as a read of it alone is.
    for (int code : codes) {
        // A code with no shadow or no registry entry is skipped. The flag passed says whether the
        // page belongs to read-all.
        TPageBase *p = page(code);
        const PageEntry *e = PageRegistry::find(code);
        if (p && e)
            p->prepareForRead(e, e->readAll > 0);
    }
}

bool ShadowPages::read(const QList<int> &codes, QList<int> *failed)
{
    // BulkRunning stays set for the whole loop. The shadow's cancel flag is cleared, so a Stop
    // from an earlier read does not end this one.
    m_dev->BulkRunning = true;
    m_dev->CancelRequested = false;
    bool ok = true;
    for (int code : codes) {
        // This is checked before each page, so a Stop lets the current page's read run to its end.
        if (m_dev->stopping() || m_dev->CancelRequested || m_live.CancelRequested)
            break;
        TPageBase *p = page(code);
        // A code without a shadow is skipped and is not counted as a failure.
        if (!p)
            continue;
        m_dev->setCurrentPage(p);
        if (!p->readFromPanel(*m_dev)) {
            ok = false;
            if (failed)
                failed->append(code);
        }
    }
    m_dev->BulkRunning = false;
    // The panel's pauses count for the session, whichever device object waited.
    m_live.panelPauseMs += m_dev->panelPauseMs.exchange(0);
    // A stopped read returns false even when no page failed. In that case failed does not list the
    // pages that were never read.
    return ok && !stopped();
}

bool ShadowPages::stopped() const
{
    return m_dev->stopping() || m_dev->CancelRequested || m_live.CancelRequested;
}

void ShadowPages::cancel()
{
    m_dev->CancelRequested = true;
}

QList<ISettingsPage *> ShadowPages::settingsPages() const
{
    QList<ISettingsPage *> list;
    // Only pages with a settings section count, in creation order. normalized hands this list to
    // readSettings.
    for (TPageBase *p : m_order)
        if (!p->settingsSection().isEmpty())
            list.append(p);
    return list;
}

SettingsDump ShadowPages::dump(const QList<int> &codes, bool whole) const
{
    return dumpPages(m_order, codes, whole);
}

SettingsDump ShadowPages::normalized(const SettingsDump &raw, const IniFile &file,
                                     const QList<int> &codes)
{
    // Every shadow first takes the whole raw dump, so keys the file lacks keep their raw values
    // after the load.
    for (TPageBase *p : m_order)
        ControlValues::assign(p, raw);
    readSettings(file, nullptr, settingsPages());
    // The result is dumped with whole left false, only for the requested codes.
    return dump(codes);
}
