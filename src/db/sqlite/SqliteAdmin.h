#pragma once
// Administration of SQLite database files (for the program's admin command and the
// schema scripts). These work on the file directly: whoever may write the file may
// manage it.
//
// A database file holds, besides the suite's schema:
//   ORA_ACCOUNTS(USERNAME TEXT PRIMARY KEY,   -- upper case
//                SALT BLOB NOT NULL, HASH BLOB NOT NULL,   -- PBKDF2-HMAC-SHA256
//                ITERATIONS INTEGER NOT NULL)
//   ORA_SEQUENCES(NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL,
//                 INCREMENT_BY INTEGER NOT NULL DEFAULT 1)
// A sequence is a row of ORA_SEQUENCES (NAME in upper case); NAME.nextval gives
// LAST_VALUE + INCREMENT_BY and stores it, outside any transaction's reach: a rollback
// never gives a key back and two connections never get the same key. The row
// "ORA$SESSION" numbers the sessions (userenv('sessionid')).
//
// Conventions for the schema's SQL on SQLite (what the engine maps to Oracle errors):
// - Unique keys: named unique indexes, CREATE UNIQUE INDEX KALMOR_KALMOR2_UK ON
//   OBR_OBR_EST(EST_CODIGO, OBRFIS_ID); a violation comes back as
//   "ORA-00001: unique constraint (KALMOR.KALMOR_KALMOR2_UK) violated". A primary key
//   violation gives the name "<TABLE>_PK".
// - Foreign keys and any other named error: a trigger that raises the Oracle text,
//   SELECT RAISE(ABORT, 'ORA-02291: integrity constraint (KALMOR.KALMOR_EST_FK) violated - parent key not found')
//   SELECT RAISE(ABORT, 'ORA-02292: integrity constraint (KALMOR.OBRGER_KALMOR_FK) violated - child record found')
//   An error message that begins "ORA-NNNNN: " is taken as that error; application errors
//   (20000-20999) raised while an INSERT/UPDATE/DELETE runs come back behind
//   "ORA-00604: error occurred at recursive SQL level 1" as Oracle gives them.
// - Functions the layer registers on every connection, usable in the schema's SQL:
//   ORA_NEXTVAL('SEQ'), ORA_SYSDATE(), upper/lower (accented letters folded),
//   collation KALMOR_NOCASE (case-insensitive, accented letters folded), rpad, lpad,
//   instr, decode, nvl, to_char, to_date, to_number, trunc. Dates are stored as text
//   'YYYY-MM-DD HH:MM:SS' in columns declared DATE (read back as dates).
// - Case-sensitive LIKE, foreign_keys ON, busy timeout of 5 seconds.

#include <QString>
#include <QStringList>

namespace kalmor::db::sqlite {

inline constexpr int kDefaultPasswordIterations = 120000;

// Failures of SQLite itself are SqliteError (db/sqlite/SqliteError.h), the others VbError
// 440 with a text of their own.

// Creates an empty database file with ORA_ACCOUNTS and ORA_SEQUENCES, readable and
// writable by its owner alone (mode 600, as its -wal and -shm files then are). Throws
// VbError 440 when the file exists already or cannot be created.
void createDatabaseFile(const QString& path);

// Adds an account (user name stored in upper case). Throws VbError 440 when the user
// exists, the name is empty or not a plain identifier, or the file cannot be written.
void addAccount(const QString& path, const QString& user, const QString& password,
                int iterations = kDefaultPasswordIterations);

// Changes the password of an account. Throws VbError 440 when the account is unknown.
void changePassword(const QString& path, const QString& user, const QString& newPassword,
                    int iterations = kDefaultPasswordIterations);

// The account names, sorted.
QStringList accountNames(const QString& path);

} // namespace kalmor::db::sqlite
