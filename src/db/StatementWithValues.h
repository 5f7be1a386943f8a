#pragma once
// A statement as people read it in the session log: each bind marker (:NAME) replaced by
// the value its parameter holds, so the log keeps what was sent to the server although the
// values travel apart from the text. Texts and dates are written as quoted literals
// (quotes doubled), numbers as they are; an empty or null value reads '' for a text
// parameter and NULL for any other. A marker without a parameter stays as written.
// Passwords are not masked here: the writer of the text masks them (MaskPasswords).

#include "db/Parameter.h"

#include <QString>

namespace kalmor::db {

QString StatementWithValues(const QString& statement, const ParameterCollection& parameters);

} // namespace kalmor::db
