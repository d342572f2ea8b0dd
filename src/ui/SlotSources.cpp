/*
 * Tracks which of up to 64 slots hold values as the bits of one atomic 64-bit word, bit n for slot
 * n. A hash built in the constructor maps each control name to its slot; a name listed under
 * several slots maps to the last. The object is found by name among the page's direct children.
 */
#include "SlotSources.h"

#include "settings/IniFile.h"

namespace {
const QString kName = QStringLiteral("slotSources");
}

SlotSources::SlotSources(QObject *page, const QList<QStringList> &controls)
    : QObject(page)
    , m_controls(controls.mid(0, 64))
{
    setObjectName(kName);
    for (int n = 0; n < m_controls.size(); ++n)
        for (const QString &c : m_controls[n])
            m_slotOf.insert(c, n);
}

SlotSources *SlotSources::of(const QObject *page)
{
    // No meta-object of its own: found by name, then checked.
    return page ? dynamic_cast<SlotSources *>(
                      page->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly))
                : nullptr;
}

bool SlotSources::marked(int n) const
{
    // Out-of-range slots read as unmarked; mark ignores them.
    return n >= 0 && n < count() && (m_bits.load() >> n) & 1u;
}

void SlotSources::mark(int n)
{
    if (n >= 0 && n < count())
        m_bits.fetch_or(quint64(1) << n);
}

void SlotSources::clear()
{
    m_bits = 0;
}

int SlotSources::slotOf(const QString &control) const
{
    return m_slotOf.value(control, -1);
}

void SlotSources::markLoaded(const IniFile &ini, const QString &section)
{
    // Built locally and stored in one step, replacing every earlier mark.
    quint64 bits = 0;
    for (int n = 0; n < count(); ++n)
        for (const QString &key : m_controls[n])
            if (ini.contains(section, key)) {
                bits |= quint64(1) << n;
                break;
            }
    m_bits = bits;
}
