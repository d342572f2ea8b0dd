/*
 * Derives a libsodium box key pair from a passphrase with Argon2id and a random salt, and seals or
 * opens data as anonymous sealed boxes. create() picks the salt and limits and keeps only the
 * public half. secretKey() derives again with the stored salt and limits, and accepts the
 * passphrase only when that gives the stored public key. seal() needs only the public key, while
 * open() needs both halves. Each function but wipe() first runs sodium_init once through ready()
 * and gives an empty or absent result when it failed.
 */
#include "SecretSeal.h"

#include <sodium.h>

namespace {

bool ready()
{
    // The function-local static runs sodium_init only on the first call. Both 0 and 1 (already
    // initialised) count as success; only a negative result marks libsodium unusable.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

std::optional<QByteArray> derive(const QString &passphrase, const SecretSeal::PublicPart &p,
                                 QByteArray *publicKey)
{
    // Without a salt of exactly crypto_pwhash_SALTBYTES and positive limits, nothing is derived.
    if (!ready() || p.salt.size() != crypto_pwhash_SALTBYTES || p.opsLimit <= 0 || p.memLimit <= 0)
        return std::nullopt;
    QByteArray pass = passphrase.toUtf8();
    unsigned char seed[crypto_box_SEEDBYTES];
    // A non-zero result means Argon2id could not run with these limits, for example for lack of
    // memory.
    const int rc = crypto_pwhash(seed, sizeof seed, pass.constData(), size_t(pass.size()),
                                 reinterpret_cast<const unsigned char *>(p.salt.constData()),
                                 static_cast<unsigned long long>(p.opsLimit),
                                 static_cast<size_t>(p.memLimit), crypto_pwhash_ALG_ARGON2ID13);
    // The UTF-8 copy of the passphrase is zeroed as soon as the hash has used it.
    sodium_memzero(pass.data(), size_t(pass.size()));
    if (rc != 0)
        return std::nullopt;
    QByteArray pk(crypto_box_PUBLICKEYBYTES, '\0');
    QByteArray sk(crypto_box_SECRETKEYBYTES, '\0');
    // The pair follows from the seed alone, so the same passphrase, salt and limits always give
    // the same pair.
    crypto_box_seed_keypair(reinterpret_cast<unsigned char *>(pk.data()),
                            reinterpret_cast<unsigned char *>(sk.data()), seed);
    sodium_memzero(seed, sizeof seed);
    *publicKey = pk;
    return sk;
}

} // namespace

namespace SecretSeal {

PublicPart create(const QString &passphrase)
{
    PublicPart p;
    // An empty passphrase gives a PublicPart with an empty publicKey, which callers take as "no
    // key".
    if (passphrase.isEmpty() || !ready())
        return p;
    p.salt = QByteArray(crypto_pwhash_SALTBYTES, '\0');
    randombytes_buf(p.salt.data(), size_t(p.salt.size()));
    // The limits are stored with the salt so that secretKey() later derives with exactly these
    // values.
    p.opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    p.memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    QByteArray pk;
    std::optional<QByteArray> sk = derive(passphrase, p, &pk);
    // Returning {} also drops the salt, so a failed create leaves every field empty.
    if (!sk)
        return {};
    // Storing the pair needs only the public half, so the secret half is wiped at once.
    wipe(*sk);
    p.publicKey = pk;
    return p;
}

std::optional<QByteArray> secretKey(const QString &passphrase, const PublicPart &stored)
{
    QByteArray pk;
    std::optional<QByteArray> sk = derive(passphrase, stored, &pk);
    if (!sk)
        return std::nullopt;
    // sodium_memcmp compares in constant time. A mismatch means the passphrase does not lead to
    // the stored pair.
    if (pk.size() != stored.publicKey.size() ||
        sodium_memcmp(pk.constData(), stored.publicKey.constData(), size_t(pk.size())) != 0) {
        wipe(*sk);
        return std::nullopt;
    }
    return sk;
}

QByteArray seal(const QByteArray &plain, const QByteArray &publicKey)
{
    if (!ready() || publicKey.size() != crypto_box_PUBLICKEYBYTES)
        return {};
    // A sealed box is crypto_box_SEALBYTES longer than its plain text: 100 plain bytes give 100 +
    // crypto_box_SEALBYTES.
    QByteArray out(plain.size() + crypto_box_SEALBYTES, '\0');
    if (crypto_box_seal(reinterpret_cast<unsigned char *>(out.data()),
                        reinterpret_cast<const unsigned char *>(plain.constData()),
                        static_cast<unsigned long long>(plain.size()),
                        reinterpret_cast<const unsigned char *>(publicKey.constData())) != 0)
        return {};
    return out;
}

std::optional<QByteArray> open(const QByteArray &sealed, const QByteArray &publicKey,
                               const QByteArray &secretKey)
{
    // Anything shorter than crypto_box_SEALBYTES cannot be a box and is refused before the output
    // size would go negative.
    if (!ready() || publicKey.size() != crypto_box_PUBLICKEYBYTES ||
        secretKey.size() != crypto_box_SECRETKEYBYTES || sealed.size() < crypto_box_SEALBYTES)
        return std::nullopt;
    QByteArray out(sealed.size() - crypto_box_SEALBYTES, '\0');
    // Opening fails when the box was sealed to another public key or any byte was changed.
    if (crypto_box_seal_open(reinterpret_cast<unsigned char *>(out.data()),
                             reinterpret_cast<const unsigned char *>(sealed.constData()),
                             static_cast<unsigned long long>(sealed.size()),
                             reinterpret_cast<const unsigned char *>(publicKey.constData()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData())) != 0)
        return std::nullopt;
    return out;
}

void wipe(QByteArray &secret)
{
    // The bytes are zeroed before clear(), so the buffer is overwritten before it is given back.
    if (!secret.isEmpty())
        sodium_memzero(secret.data(), size_t(secret.size()));
    secret.clear();
}

} // namespace SecretSeal
