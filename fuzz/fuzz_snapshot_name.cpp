// Names in the snapshots folder: any name parses or is refused without a
// crash, and a name taken for a snapshot is exactly the one it would be given.
// fuzz-libs: velmar_audit
// fuzz-seeds: tests/audit/test_snapshot_store.cpp
#include "FuzzInput.h"
#include "audit/SnapshotStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = wireText(data, size);
    SnapshotStore::Entry e;
    if (SnapshotStore::parseName(name, &e)) {
        FUZZ_CHECK(SnapshotStore::fileName(e.panel, e.time) == name);
        FUZZ_CHECK(!e.panel.contains(QLatin1Char('/')) && !e.panel.contains(QLatin1Char('.')));
    }
    const QString id = SnapshotStore::panelId(name, name);
    for (QChar c : id)
        FUZZ_CHECK(c.unicode() < 128 && c.isLetterOrNumber());
    return 0;
}
