#pragma once
// Connect texts "user/password@database" and the account parameters of the command line
// (/U= for the database account, /I= for the suite user).

#include <QString>

namespace kalmor {

struct ConnectParts {
    QString user;
    QString password;
    QString database;
};

// Splits the value that follows marker (found ignoring case) in text; an empty marker
// takes the whole text as the value. The value ends before the first blank after the
// marker. The user runs up to the first "/" (without one the whole value is the user),
// the password from there up to the first "@" after it, the database after that "@".
// Each part is trimmed. A marker that is absent gives three empty parts.
ConnectParts ParseConnectString(const QString& marker, const QString& text);

// The command line in which /U= and /I= are looked up: the command line itself, or, when
// it begins with an upper-case "E", the plain text of the scrambled part that follows it
// (which carries its own seed and ends at the first blank: the plain parameters that may
// follow it are not part of the scrambled text and would only add noise to the last
// value). A scrambled part that is broken gives some other text, never a failure.
QString AccountCommandLine();
QString AccountCommandLine(const QString& commandLine);

} // namespace kalmor
