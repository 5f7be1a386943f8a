#pragma once
// Password hashing of the accounts an SQLite database file holds: PBKDF2-HMAC-SHA256.

#include <QByteArray>
#include <QString>

namespace kalmor::db::sqlite {

QByteArray passwordHash(const QString& password, const QByteArray& salt, int iterations);
// The iterations hashed so far by the calling thread. A logon costs the same whether or
// not the account exists (else the time of a refusal tells which accounts exist); tests
// compare this count instead of times.
quint64 hashIterationsDone();
QByteArray newSalt();
// Compares without stopping at the first difference.
bool sameHash(const QByteArray& a, const QByteArray& b);

} // namespace kalmor::db::sqlite
