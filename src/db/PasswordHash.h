#pragma once
// The one password hash of the program: PBKDF2-HMAC-SHA256 over the Nettle library's
// SHA-256, a random salt and a comparison whose time does not depend on the contents.
// Used for the accounts of an SQLite database file and for the suite's user passwords
// alike; both keep salt, iteration count and hash beside each other, so stored hashes
// stay valid whatever the count of new ones.

#include <QByteArray>
#include <QString>

namespace kalmor::db {

inline constexpr int kPasswordHashBytes = 32;
inline constexpr int kPasswordSaltBytes = 16;

// The PBKDF2-HMAC-SHA256 key of the password's UTF-8 bytes, kPasswordHashBytes long; empty
// when iterations is below 1.
QByteArray passwordHash(const QString& password, const QByteArray& salt, int iterations);
// The iterations hashed so far by the calling thread. A logon costs the same whether or
// not the account exists (else the time of a refusal tells which accounts exist); tests
// compare this count instead of times.
quint64 hashIterationsDone();
// kPasswordSaltBytes from the system's random source.
QByteArray newSalt();
// Compares without stopping at the first difference; an empty hash matches nothing.
bool sameHash(const QByteArray& a, const QByteArray& b);

} // namespace kalmor::db
