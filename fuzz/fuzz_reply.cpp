// Panel replies as the command channel takes them apart: event lines, the
// payload, bit fields, and the masking of secrets before the log.
// fuzz-libs: velmar_link
// fuzz-seeds: tests/protocol/test_exchange.cpp tests/link/test_encodings.cpp
// tests/link/test_logmask.cpp
#include "FuzzInput.h"
#include "link/Encodings.h"
#include "link/LogMask.h"
#include "link/Modem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A worker that never runs: event extraction needs no port.
    static TModem modem(QStringLiteral("fuzz"), false, false, nullptr, nullptr);
    const QString reply = wireText(data, size);
    const QString rest = modem.ExtractEventLines(reply);
    const QString payload = ExtractPayload(rest);
    FUZZ_CHECK(payload.size() <= rest.size() || payload == QLatin1String("ERR"));
    // The text with its blanks holds the payload.
    const QString text = ExtractText(rest);
    FUZZ_CHECK(text.contains(payload));
    FUZZ_CHECK(!RefusedLine(rest) || payload == QLatin1String("ERR"));
    const qsizetype ok = WordLine(rest, QLatin1String("OK"), true);
    FUZZ_CHECK(ok < 0 || rest.mid(ok, 2).compare(u"OK", Qt::CaseInsensitive) == 0);
    QString bits = payload;
    if (HexToBits(bits))
        FUZZ_CHECK(bits.size() == 16);
    for (const char *command : {"+id=1234", "+FMW=1234", "+e"})
        LogMask::reply(QString::fromLatin1(command), reply);
    LogMask::command(reply);
    return 0;
}
