#pragma once
// Keeping passwords out of texts that are written down (the SQL trace, the session log,
// reports): the password values of the suite's statements are replaced by a fixed mask.
// The database layer owns it because the trace is written here and every higher layer
// may use it.

#include <QString>

namespace kalmor::db {

// The mask that stands for a password (same length whatever the password).
QString passwordMask();

// The statement with its password values masked:
// - the second argument of TVK_CONECTA_USUARIO(...) and of TVK_VALIDA_SENHA(...);
// - the value assigned to or compared with a column senha or db_password ("senha ='x'");
// - the text searched by instr('x', ...) in a statement on TVK_CAD_DOMINIO_SENHA;
// - the password of a connect text "user/password@database".
// Quoted values may hold doubled quotes. Everything else stays as it is.
QString MaskPasswords(const QString& statement);

} // namespace kalmor::db
