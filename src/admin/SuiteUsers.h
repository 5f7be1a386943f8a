#pragma once
// Suite users (TVK_USUARIO) and their own database accounts.
//
// Passwords are handed to the database as the client would send them: scrambled with the
// password seed when the suite keeps passwords scrambled (the first user's stored password
// carries the scramble's escape character), else as typed. The schema keeps only a salted
// hash of each (see suite/SuiteProcedures.h). A user code is kept in upper case.

#include <QString>

namespace kalmor::admin {

struct SuiteUser {
    QString code;
    QString name;
    QString password;
    // The user's own database account. When dbAccount is set and no account of that name
    // exists, one is made with a random password; either way both columns are filled.
    QString dbAccount;
    bool passwordActive = true; // false: the user must change it at the first login
};

// Adds the user. Throws VbError 440 when the code is empty or taken, or on any failure.
void addSuiteUser(const QString& path, const SuiteUser& user);

// Sets a user's password (and marks it active), unlocking nothing else. Throws VbError
// 440 when the user is unknown.
void setSuitePassword(const QString& path, const QString& code, const QString& password);

// The password as a client sends it to this database (see above).
QString passwordAsSent(const QString& path, const QString& password);

// A random password for a database account nobody types (letters and digits).
QString randomAccountPassword();

} // namespace kalmor::admin
