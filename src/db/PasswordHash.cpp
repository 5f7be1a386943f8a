#include "db/PasswordHash.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <nettle/memops.h>
#include <nettle/sha2.h>

#include <cstring>

namespace kalmor::db {

namespace {

thread_local quint64 t_iterationsDone = 0;

// The SHA-256 states after the HMAC key's inner and outer pad blocks.
struct HmacKeyStates {
    sha256_ctx inner;
    sha256_ctx outer;
};

HmacKeyStates hmacKeyStates(const QByteArray& key)
{
    uint8_t block[SHA256_BLOCK_SIZE] = {};
    if (key.size() > SHA256_BLOCK_SIZE) {
        sha256_ctx keyHash;
        sha256_init(&keyHash);
        sha256_update(&keyHash, size_t(key.size()), reinterpret_cast<const uint8_t*>(key.constData()));
        sha256_digest(&keyHash, SHA256_DIGEST_SIZE, block);
    } else {
        std::memcpy(block, key.constData(), size_t(key.size()));
    }
    HmacKeyStates states;
    uint8_t pad[SHA256_BLOCK_SIZE];
    for (int i = 0; i < SHA256_BLOCK_SIZE; ++i)
        pad[i] = block[i] ^ 0x36;
    sha256_init(&states.inner);
    sha256_update(&states.inner, SHA256_BLOCK_SIZE, pad);
    for (int i = 0; i < SHA256_BLOCK_SIZE; ++i)
        pad[i] = block[i] ^ 0x5c;
    sha256_init(&states.outer);
    sha256_update(&states.outer, SHA256_BLOCK_SIZE, pad);
    return states;
}

// One SHA-256 block run from a saved state: the new state's words are written out, big
// endian, over the first 32 bytes of the block, which is how the next round reads them.
void compressFrom(const sha256_ctx& saved, sha256_ctx& work, uint8_t* block)
{
    std::memcpy(work.state, saved.state, sizeof work.state);
    sha256_update(&work, SHA256_BLOCK_SIZE, block);
    for (int i = 0; i < 8; ++i)
        qToBigEndian(work.state[i], block + 4 * i);
}

} // namespace

QByteArray passwordHash(const QString& password, const QByteArray& salt, int iterations)
{
    t_iterationsDone += quint64(qMax(iterations, 0));
    if (iterations < 1)
        return {};
    // PBKDF2 for a key of one SHA-256 block, the rounds written out here over Nettle's
    // SHA-256: Nettle's own PBKDF2 pads, finishes and restarts both HMAC hashes on every
    // round, and libcrypto's duplicates its provider contexts; a quarter of Nettle's time
    // and two thirds of libcrypto's go to that, and a logon waits for it. Every round
    // after the first hashes exactly one block into each keyed state (the 32-byte digest
    // with its fixed padding), which the update runs straight through the compression
    // function (the processor's SHA instructions where it has them). The published
    // vectors in the tests hold it to the standard.
    const HmacKeyStates keyed = hmacKeyStates(password.toUtf8());
    uint8_t block[SHA256_BLOCK_SIZE] = {};
    {
        // U1 = HMAC(password, salt || 00 00 00 01)
        static constexpr uint8_t firstBlockIndex[4] = {0, 0, 0, 1};
        sha256_ctx hash = keyed.inner;
        sha256_update(&hash, size_t(salt.size()), reinterpret_cast<const uint8_t*>(salt.constData()));
        sha256_update(&hash, sizeof firstBlockIndex, firstBlockIndex);
        sha256_digest(&hash, SHA256_DIGEST_SIZE, block);
        hash = keyed.outer;
        sha256_update(&hash, SHA256_DIGEST_SIZE, block);
        sha256_digest(&hash, SHA256_DIGEST_SIZE, block);
    }
    QByteArray key(reinterpret_cast<const char*>(block), SHA256_DIGEST_SIZE);
    static_assert(kPasswordHashBytes == SHA256_DIGEST_SIZE);
    // Un = HMAC(password, Un-1): a 32-byte message after the 64-byte pad block, so its one
    // block is the digest, the end mark and the message's length in bits (96 * 8 = 0x300).
    block[SHA256_DIGEST_SIZE] = 0x80;
    block[SHA256_BLOCK_SIZE - 2] = 0x03;
    sha256_ctx work = keyed.inner; // at a block boundary, as every update below leaves it
    auto* out = reinterpret_cast<uint8_t*>(key.data());
    for (int round = 1; round < iterations; ++round) {
        compressFrom(keyed.inner, work, block);
        compressFrom(keyed.outer, work, block);
        for (int i = 0; i < SHA256_DIGEST_SIZE; ++i)
            out[i] ^= block[i];
    }
    return key;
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
    return memeql_sec(a.constData(), b.constData(), size_t(a.size())) != 0;
}

} // namespace kalmor::db
