#include "db/PasswordHash.h"

#include <QRandomGenerator>

#include <nettle/memops.h>
#include <nettle/pbkdf2.h>

namespace kalmor::db {

namespace {
thread_local quint64 t_iterationsDone = 0;
}

QByteArray passwordHash(const QString& password, const QByteArray& salt, int iterations)
{
    t_iterationsDone += quint64(qMax(iterations, 0));
    if (iterations < 1)
        return {};
    // Nettle keeps the HMAC key's inner and outer states and copies them for every round;
    // libcrypto's PBKDF2 duplicates its provider contexts each round and takes about three
    // times as long, which a logon waits for.
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(kPasswordHashBytes, Qt::Uninitialized);
    pbkdf2_hmac_sha256(size_t(utf8.size()), reinterpret_cast<const uint8_t*>(utf8.constData()),
                       unsigned(iterations), size_t(salt.size()), reinterpret_cast<const uint8_t*>(salt.constData()),
                       size_t(key.size()), reinterpret_cast<uint8_t*>(key.data()));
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
