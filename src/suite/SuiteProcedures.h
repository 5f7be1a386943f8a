#pragma once
// The suite's stored procedures and functions on SQLite. They are part of the suite's
// schema, as schema/postgres holds them for PostgreSQL; SQLite has no stored code, so each
// procedure is an application-defined SQL function registered on every connection through
// the engine's connection-opened hook (db/sqlite/ConnectionOpenedHooks.h), which
// installSuiteProcedures() installs. The dialect layer turns "BEGIN PROC(args); END;" blocks into calls of
// these functions. A dotted name (PACKAGE.PROC) is registered as PACKAGE_PROC.
//
// A procedure that answers through an application error (as the suite's procedures do)
// fails the call with sqlite3_result_error() and a message that begins with the Oracle
// code, e.g. "ORA-20001: /TIPO=U /SOFTKILL=N /SESSIONID=7 /CONEXAO=12"; the engine turns
// such messages into server errors with that number and text.
//
// Named constraints. The schema (schema/sqlite) enforces the constraints whose names the
// program matches with triggers that end the statement with RAISE(ABORT, <Oracle text>):
//   "ORA-00001: unique constraint (KALMOR.KALMOR_KALMOR2_UK) violated"
//   "ORA-02291: integrity constraint (KALMOR.KALMOR_EST_FK) violated - parent key not found"
//   "ORA-02292: integrity constraint (KALMOR.OBRGER_KALMOR_FK) violated - child record found"
// (also KALMOR_OBRFIS_FK, KALMOR_PK, ESTAB_PFJ_FK, SEGEST_EST_FK). These are constraint
// violations of the statement itself, reported as they stand (not behind ORA-00604);
// a trigger message with a number 20000-20999 is an application error of the schema's own
// code (ORA-20010 below).
//
// Registered functions (names case-insensitive):
//   TVK_CONECTA_USUARIO(user, password, system, menu, identifier, computer)
//       Checks the suite user and registers a connection. Never returns normally:
//       accepted  -> "ORA-20001: /TIPO=U /SOFTKILL=N /SESSIONID=<n> /CONEXAO=<id>"
//       refused   -> "ORA-20002: Usuário ou senha inválidos." (unknown user and wrong
//                    password read the same), "ORA-20003: ..." (account deactivated),
//                    "ORA-20004: ..." (account past its validity date).
//       The password is compared as sent (the client scrambles it when the suite keeps
//       passwords scrambled) against the salted hash in TVK_USUARIO.SENHA. On acceptance a
//       row of TVK_CONEXAO (key from the sequence TVK_SEQ_CONEXAO) and the user's
//       DH_ULTIMO_LOGIN are written in a transaction of their own, on a second connection
//       to the same file, so they stay although the call ends in an error (the database is
//       in WAL mode, so that connection does not wait for the caller's read). When the caller
//       holds a write transaction they are written through the caller's connection instead.
//   TVK_VALIDA_SENHA(user, password) -> 1, or ORA-2002x with the reason the server refuses
//       the new password (reuse of one of the last QTD_MIN_REUSO_SENHA passwords, equal to
//       the user code, empty).
//   TVK_SEGURANCA_DESATIVADA() -> 'S' when the suite's security is switched off
//       (TVK_PARAMETRO_SISTEMA 'SEGURANCA_DESATIVADA'), else 'N'.
//   TVK_USUARIO_PKG_DISABLE(), TVK_USUARIO_PKG_ENABLE() -> switch off / on, for this
//       connection only, the guard that refuses changes of TVK_USUARIO.ATIVO_FLAG and
//       NUM_TENTATIVA_ERRADA_LOGIN (ORA-20010). On at every new connection.
//   Used by the schema's triggers: TVK_USUARIO_PKG_GUARDA_ATIVA(), TVK_HASH_SENHA(text)
//       (the stored form of a password), TVK_SENHA_E_HASH(text) (whether the text is the
//       stored form TVK_HASH_SENHA has just made on this connection: the triggers' own
//       write, which they must not hash again; a value written by anyone else is hashed,
//       even one shaped like a stored form).
//
// Session id: the engine hands the hook the number each connection answers for
// userenv('sessionid'); a connection without a session (the admin command's) answers
// SESSIONID=0 unless told otherwise with setSessionId().

struct sqlite3;

#include <QString>

namespace kalmor::suite {

// Installs the procedures on every SQLite connection opened from now on (the program's,
// the admin command's, the tests'). Call once while the program is assembled; calling
// again changes nothing.
void installSuiteProcedures();

// The session number of the connection, as userenv('sessionid') answers it.
void setSessionId(sqlite3* connection, long long sessionId);

// The stored form of a password: a salted, slow hash that keeps the mark of a scrambled
// text, so that a client can still tell whether the suite keeps passwords scrambled.
// Every text is a password here, a text shaped like a stored form included.
QString storedPasswordForm(const QString& password);
// Whether `offered` is the password whose stored form is `stored`.
bool passwordMatches(const QString& offered, const QString& stored);
bool isStoredPasswordForm(const QString& value);

// The character that marks a scrambled text; the same constant as the text scramble's.
inline constexpr char16_t kScrambleEscape = u'~';

} // namespace kalmor::suite
