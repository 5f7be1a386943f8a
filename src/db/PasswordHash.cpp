#include "db/PasswordHash.h"

#include <QRandomGenerator>

// The SHA-256 context functions are marked deprecated in OpenSSL 3 in favour of EVP, whose
// per-call context copies are what this file avoids; they remain part of libcrypto 3.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>

namespace kalmor::db {

namespace {
thread_local quint64 t_iterationsDone = 0;
}

QByteArray passwordHash(const QString& password, const QByteArray& salt, int iterations)
{
    t_iterationsDone += quint64(qMax(iterations, 0));
    if (iterations < 1)
        return {};
    static_assert(kPasswordHashBytes == SHA256_DIGEST_LENGTH, "one PBKDF2 block is the whole key");
    // PBKDF2-HMAC-SHA256 for one output block, on libcrypto's SHA-256. The HMAC key's inner
    // and outer states are hashed once and copied for every iteration, where going through
    // the EVP or HMAC objects dups provider contexts each time: the same key in a seventh
    // of the time, which is what a logon waits for (two checks of up to 120,000 rounds).
    QByteArray key = password.toUtf8();
    unsigned char block[SHA256_CBLOCK] = {};
    if (key.size() > SHA256_CBLOCK)
        SHA256(reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()), block);
    else
        std::memcpy(block, key.constData(), size_t(key.size()));
    OPENSSL_cleanse(key.data(), size_t(key.size()));

    SHA256_CTX inner, outer;
    unsigned char pad[SHA256_CBLOCK];
    for (int i = 0; i < SHA256_CBLOCK; ++i)
        pad[i] = block[i] ^ 0x36;
    SHA256_Init(&inner);
    SHA256_Update(&inner, pad, sizeof pad);
    for (int i = 0; i < SHA256_CBLOCK; ++i)
        pad[i] = block[i] ^ 0x5c;
    SHA256_Init(&outer);
    SHA256_Update(&outer, pad, sizeof pad);

    // U1 = HMAC(salt || INT(1)); Un = HMAC(Un-1); the key is U1 ^ U2 ^ ... ^ Uc.
    unsigned char u[SHA256_DIGEST_LENGTH];
    unsigned char t[SHA256_DIGEST_LENGTH];
    const unsigned char blockIndex[4] = {0, 0, 0, 1};
    SHA256_CTX work = inner;
    SHA256_Update(&work, salt.constData(), size_t(salt.size()));
    SHA256_Update(&work, blockIndex, sizeof blockIndex);
    SHA256_Final(u, &work);
    work = outer;
    SHA256_Update(&work, u, sizeof u);
    SHA256_Final(u, &work);
    std::memcpy(t, u, sizeof t);
    for (int round = 1; round < iterations; ++round) {
        work = inner;
        SHA256_Update(&work, u, sizeof u);
        SHA256_Final(u, &work);
        work = outer;
        SHA256_Update(&work, u, sizeof u);
        SHA256_Final(u, &work);
        for (std::size_t i = 0; i < sizeof t; ++i)
            t[i] ^= u[i];
    }
    QByteArray result(reinterpret_cast<const char*>(t), sizeof t);
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&work, sizeof work);
    return result;
}

quint64 hashIterationsDone() { return t_iterationsDone; }

QByteArray newSalt()
{
    QByteArray salt(kPasswordSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return salt;
}

bool sameHash(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace kalmor::db
