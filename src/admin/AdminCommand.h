#pragma once
// The admin command kalmor-db:
//
//   kalmor-db create PATH
//   kalmor-db add-account PATH USER
//   kalmor-db add-user PATH CODE [--name NAME] [--db-account USER] [--change-password]
//   kalmor-db passwd PATH CODE
//   kalmor-db seed PATH [--establishments N] [--obligations M]
//   kalmor-db demo [PATH] [--establishments N] [--obligations M]
//
// Passwords are never arguments: a database account's comes from KALMOR_DB_PASSWORD, a
// suite user's from KALMOR_USER_PASSWORD, or, when the variable is not set, it is asked on
// the terminal without echo (read from standard input when that is not a terminal).
// Nothing prints a password.

#include <QStringList>

class QTextStream;

namespace kalmor::admin {

// Runs the command (arguments without the program name); returns the exit code.
int runAdminCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace kalmor::admin
