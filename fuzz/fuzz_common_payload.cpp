// Payloads of the general settings page.
// fuzz-libs: velmar_pages_general
// fuzz-seeds: tests/pages/test_general_codec.cpp
#include "FuzzInput.h"
#include "pages/general/GeneralCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    // A decoded GSM quality must keep its signal bar within 0 to 31 and its error bar within 0 to
    // 7.
    if (const auto q = GeneralCodec::decodeGsmQuality(p)) {
        FUZZ_CHECK(q->signalBar >= 0 && q->signalBar <= 31);
        FUZZ_CHECK(q->errorBar >= 0 && q->errorBar <= 7);
    }
    // Each decoded value goes straight back into its command builder, so building from anything
    // the decoder accepts must not crash.
    if (const auto o = GeneralCodec::decodeOutputs(p))
        GeneralCodec::outputsCommand(o->automatic, o->state);
    if (const auto a = GeneralCodec::decodeAlarmButtons(p))
        GeneralCodec::alarmButtonsCommand(*a);
    if (const auto s = GeneralCodec::decodeSirens(p))
        GeneralCodec::sirensCommand(*s);
    // The keypad lock entry must be usable as an index into keypadLockEntries.
    if (const auto l = GeneralCodec::decodeKeypadLock(p))
        FUZZ_CHECK(l->entry < GeneralCodec::keypadLockEntries().size());
    // These decoders carry no invariant; they only have to return on any text.
    GeneralCodec::decodeArmingDelay(p);
    GeneralCodec::decodeBuzzer(p);
    GeneralCodec::decodeImeiIdent(p);
    // Texts a loaded settings file puts in the edits.
    GeneralCodec::objectNumberToWrite(p);
    GeneralCodec::masterKeyToWrite(p, QStringLiteral("7486"));
    GeneralCodec::keypadLockCommand(p, true);
    GeneralCodec::isSmsNumber(p);
    return 0;
}
