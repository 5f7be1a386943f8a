#pragma once
// Passwords as the server expects them: the suite stores them either as typed or
// scrambled (app/TextScramble.h with the password seed), and a directory login always
// sends them scrambled.

#include <QString>

namespace kalmor {

// True when the first stored password of tvk_usuario holds the scramble's escape
// character (read from the database on every call; a failed read is reported and
// counts as no).
bool PasswordsStoredScrambled();

// The password scrambled with the password seed when the directory login is active
// (session().DirectoryLoginActive) or the suite stores passwords scrambled; otherwise
// unchanged. Without the directory login this reads the database on every call.
QString TransformPassword(const QString& password);

} // namespace kalmor
