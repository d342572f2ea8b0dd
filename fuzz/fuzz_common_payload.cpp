// Payloads of the general settings page.
// fuzz-libs: velmar_pages_general
// fuzz-seeds: tests/pages/test_common_codec.cpp
#include "FuzzInput.h"
#include "pages/general/CommonCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    if (const auto q = CommonCodec::decodeGsmQuality(p)) {
        FUZZ_CHECK(q->signalBar >= 0 && q->signalBar <= 31);
        FUZZ_CHECK(q->errorBar >= 0 && q->errorBar <= 7);
    }
    if (const auto o = CommonCodec::decodeOutputs(p))
        CommonCodec::outputsCommand(o->automatic, o->state);
    if (const auto a = CommonCodec::decodeAlarmButtons(p))
        CommonCodec::alarmButtonsCommand(*a);
    if (const auto s = CommonCodec::decodeSirens(p))
        CommonCodec::sirensCommand(*s);
    if (const auto l = CommonCodec::decodeKeypadLock(p))
        FUZZ_CHECK(l->entry < CommonCodec::keypadLockEntries().size());
    CommonCodec::decodeArmingDelay(p);
    CommonCodec::decodeBuzzer(p);
    CommonCodec::decodeImeiIdent(p);
    // Texts a loaded settings file puts in the edits.
    CommonCodec::objectNumberToWrite(p);
    CommonCodec::masterKeyToWrite(p, QStringLiteral("7486"));
    CommonCodec::keypadLockCommand(p, true);
    CommonCodec::isSmsNumber(p);
    return 0;
}
