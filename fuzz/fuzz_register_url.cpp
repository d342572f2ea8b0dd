// The register's address as the installer types it: any text parses or is
// refused with a reason, and what is shown never holds the password.
// fuzz-libs: velmar_sites
// fuzz-seeds: tests/sites/test_settings_text.cpp
#include "FuzzInput.h"
#include "sites/RegisterUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = wireText(data, size);
    RegisterUrl url;
    QString error;
    if (RegisterUrls::parse(text, QStringLiteral("/cfg"), &url, &error)) {
        if (url.engine == RegisterUrl::Engine::PostgreSQL) {
            FUZZ_CHECK(!url.database.isEmpty());
            FUZZ_CHECK(url.port >= 0 && url.port <= 65535);
            RegisterUrl withoutPassword = url;
            withoutPassword.password.clear();
            FUZZ_CHECK(url.display() == withoutPassword.display());
        } else {
            FUZZ_CHECK(!url.path.isEmpty());
        }
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }
    return 0;
}
