// The shape check of the answers that identify a panel.
// fuzz-libs: velmar_link
// fuzz-seeds: tests/link/test_identification.cpp
#include "FuzzInput.h"
#include "link/Encodings.h"
#include "link/Identification.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString payload = ExtractPayload(wireText(data, size));
    // A version taken is one the session can read a line and a build from.
    if (Identification::wellFormed(u"+v", payload)) {
        static const QRegularExpression re(QStringLiteral("\\d+\\.(\\d+)\\.(\\d+)"));
        FUZZ_CHECK(re.match(payload).hasMatch());
    }
    if (Identification::wellFormed(u"+vp", payload))
        FUZZ_CHECK(payload.size() >= 6);
    if (Identification::wellFormed(u"+dk", payload)) {
        bool ok = false;
        payload.toInt(&ok, 10);
        FUZZ_CHECK(ok);
    }
    if (Identification::wellFormed(u"+IMEI", payload))
        FUZZ_CHECK(payload.size() == 15);
    FUZZ_CHECK(Identification::wellFormed(u"+vd", payload));
    return 0;
}
