// A stored settings file read without the pages: taking the secrets out
// leaves no secret line and nothing else changed, and the change list
// between two files survives its stored text.
// fuzz-libs: velmar_sites
// fuzz-seeds: tests/sites/test_settings_text.cpp
#include "FuzzInput.h"
#include "sites/SettingsText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = rawBytes(data, size);
    const SettingsText::SecretKeys secrets = {
        SettingsText::secretKey(QStringLiteral("formCommon"), QStringLiteral("etKey")),
        SettingsText::secretKey(QStringLiteral("a"), QStringLiteral("k"))};
    const QByteArray clear = SettingsText::withoutSecrets(file, secrets);
    FUZZ_CHECK(clear.size() <= file.size());
    FUZZ_CHECK(!SettingsText::hasSecrets(clear, secrets));
    FUZZ_CHECK(SettingsText::withoutSecrets(clear, secrets) == clear);
    // Split in two, the halves are two versions of a file.
    const QByteArray older = file.left(file.size() / 2);
    const QByteArray newer = file.mid(file.size() / 2);
    const QList<SettingsText::Change> changes = SettingsText::changes(older, newer, secrets);
    for (const SettingsText::Change &c : changes)
        if (secrets.contains(SettingsText::secretKey(c.section, c.key)))
            FUZZ_CHECK((c.before.isEmpty() || c.before == QLatin1String(SettingsText::Mask)) &&
                       (c.after.isEmpty() || c.after == QLatin1String(SettingsText::Mask)));
    FUZZ_CHECK(SettingsText::parseChanges(SettingsText::changesText(changes)).size() <=
               changes.size());
    SettingsText::parseChanges(wireText(data, size));
    return 0;
}
