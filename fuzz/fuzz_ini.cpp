// Settings files: any bytes load, read back and write out without a crash,
// and what is written reads back to itself.
// fuzz-libs: velmar_settings
// fuzz-seeds: tests/settings/test_inifile.cpp tests/settings/test_settingsfile.cpp
#include "FuzzInput.h"
#include "settings/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniFile ini = IniFile::fromBytes(rawBytes(data, size));
    const QByteArray written = ini.toBytes();
    FUZZ_CHECK(IniFile::fromBytes(written).toBytes() == written);
    for (const QString &s : ini.sections()) {
        for (const QString &k : ini.keys(s)) {
            ini.intValue(s, k, 0);
            ini.setValue(s, k, ini.value(s, k));
        }
    }
    FUZZ_CHECK(ini.toBytes() == written);
    ini.setValue(QStringLiteral("formCommon"), QStringLiteral("etO"), QStringLiteral("0050"));
    ini.setValue(QStringLiteral("Новый"), QStringLiteral("k"), wireText(data, size));
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    FUZZ_CHECK(back.value(QStringLiteral("FORMCOMMON"), QStringLiteral("ETO")) ==
               QStringLiteral("0050"));
    return 0;
}
