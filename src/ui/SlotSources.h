#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>

class IniFile;

// Which device slots of a page hold values of this run: read from the panel,
// loaded from a file that holds their keys, or set by the installer. A page
// of slots (sensors, fobs, keypads) makes one as its child; compare, verify
// and the report judge only the slots it marks. Marks may be set from any
// thread; the object itself is made and found on the main thread.
class SlotSources : public QObject
{
public:
    // controls: each slot's named controls, slot 0 first.
    SlotSources(QObject *page, const QList<QStringList> &controls);
    // The page's, or nullptr for a page without slots.
    static SlotSources *of(const QObject *page);

    int count() const { return int(m_controls.size()); }
    bool marked(int n) const;
    void mark(int n);
    void clear();
    // The slot a control belongs to, or -1.
    int slotOf(const QString &control) const;
    const QStringList &controls(int n) const { return m_controls.at(n); }
    // After a load: exactly the slots with a key in the section; the others
    // took the file's defaults.
    void markLoaded(const IniFile &ini, const QString &section);

private:
    QList<QStringList> m_controls;
    QHash<QString, int> m_slotOf;
    std::atomic<quint64> m_bits{0};
};
