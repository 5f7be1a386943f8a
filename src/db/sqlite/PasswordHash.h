#pragma once
// Password hashing of the accounts an SQLite database file holds: PBKDF2-HMAC-SHA256.

#include <QByteArray>
#include <QString>

namespace kalmor::db::sqlite {

QByteArray passwordHash(const QString& password, const QByteArray& salt, int iterations);
QByteArray newSalt();
// Compares without stopping at the first difference.
bool sameHash(const QByteArray& a, const QByteArray& b);

} // namespace kalmor::db::sqlite
