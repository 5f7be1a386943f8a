#pragma once
// The admin command kalmor-db:
//
//   kalmor-db --help | --version
//   kalmor-db create PATH
//   kalmor-db add-account PATH USER
//   kalmor-db add-user PATH CODE [--name NAME] [--db-account USER] [--change-password]
//   kalmor-db passwd PATH CODE
//   kalmor-db seed PATH [--establishments N] [--obligations M]
//   kalmor-db demo [PATH] [--establishments N] [--obligations M]
//
// PATH is an SQLite file or, for create, add-account, seed and demo, a postgresql://
// address of a database on a PostgreSQL server (its account creates the database when
// missing, the roles and the objects; libpq's own PGPASSWORD or password file may give its
// password).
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
