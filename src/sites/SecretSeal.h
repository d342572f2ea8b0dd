#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The register's key pair. Its public half is stored in the register, so
// anyone may seal a version's secrets; its secret half exists only while a
// session holds the passphrase (Argon2id over the passphrase and a stored salt).
namespace SecretSeal {

struct PublicPart
{
    QByteArray publicKey;
    QByteArray salt;
    qint64 opsLimit = 0;
    qint64 memLimit = 0;
};

// A new key pair for passphrase: the part to store. Empty publicKey when the
// passphrase is empty or the key derivation failed (out of memory).
PublicPart create(const QString &passphrase);

// The secret half for passphrase, or nothing when it does not give stored's
// public key (a wrong passphrase) or the derivation failed.
std::optional<QByteArray> secretKey(const QString &passphrase, const PublicPart &stored);

// An anonymous sealed box to publicKey; empty on a bad key.
QByteArray seal(const QByteArray &plain, const QByteArray &publicKey);
// Nothing for a box that was not sealed to this pair or was altered.
std::optional<QByteArray> open(const QByteArray &sealed, const QByteArray &publicKey,
                               const QByteArray &secretKey);

// Wipes a secret half held in memory.
void wipe(QByteArray &secret);

} // namespace SecretSeal
