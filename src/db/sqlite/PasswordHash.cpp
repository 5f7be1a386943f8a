/*
 * Derives 32-byte PBKDF2-HMAC-SHA256 keys, counts the iterations spent per thread, makes 16-byte
 * random salts and compares hashes over their full length.
 */
#include "db/sqlite/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace kalmor::db::sqlite {

namespace {
thread_local quint64 t_iterationsDone = 0;
}

QByteArray passwordHash(const QString& password, const QByteArray& salt, int iterations)
{
    // Negative counts add nothing.
    t_iterationsDone += quint64(qMax(iterations, 0));
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, 32);
}

quint64 hashIterationsDone() { return t_iterationsDone; }

QByteArray newSalt()
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return salt;
}

bool sameHash(const QByteArray& a, const QByteArray& b)
{
    // Two empty hashes never match.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace kalmor::db::sqlite
