#pragma once
// Keeping passwords out of texts that are written down (the SQL trace, the session log,
// reports): the password values of the suite's statements are replaced by a fixed mask.
// The database layer owns it because the trace is written here and every higher layer
// may use it.

#include <QString>

namespace kalmor::db {

// The mask that stands for a password (same length whatever the password).
QString passwordMask();

// The statement with its password values masked. The statement is read by its structure
// (the SQL tokenizer: literals, quoted names, comments, parentheses), not by its looks,
// so spacing, case, doubled quotes, functions around a value and concatenations do not
// let a password through. Masked are the string literals of:
// - the second argument of TVK_CONECTA_USUARIO(...) and TVK_VALIDA_SENHA(...), or, when
//   they are called with named arguments, the arguments whose names speak of a password;
// - an expression compared with or assigned to a password name (a column, variable or
//   named argument whose last "_" part is SENHA, PASSWORD, PASSWD or PWD: senha,
//   db_password, p_senha), on either side: senha = upper('x') || 'y', v_senha := 'x';
// - the values of an INSERT that go to such columns (by the column list; without one,
//   every value of an insert into a table of users or passwords);
// - PASSWORD 'x' (CREATE/ALTER ROLE or USER) and IDENTIFIED BY x;
// - the text searched by instr('x', ...) in a statement on TVK_CAD_DOMINIO_SENHA;
// and the password of a connect text "user/password@database" anywhere (up to the "@",
// so a password may hold a "/"). Everything else stays as it is.
QString MaskPasswords(const QString& statement);

} // namespace kalmor::db
