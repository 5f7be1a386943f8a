#include "db/PasswordHash.h"

#include <QRandomGenerator>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace kalmor::db {

namespace {
thread_local quint64 t_iterationsDone = 0;
}

QByteArray passwordHash(const QString& password, const QByteArray& salt, int iterations)
{
    t_iterationsDone += quint64(qMax(iterations, 0));
    if (iterations < 1)
        return {};
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(kPasswordHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        return {};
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
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace kalmor::db
