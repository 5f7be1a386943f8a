#pragma once
// The description of each numbered run-time error, as the user reads it in an error box
// or the system stop window. Every place that raises a numbered error without a text of
// its own takes the description from here, so the same number always reads the same.

#include <QString>

namespace kalmor {

// The description of run-time error number; numbers the table does not know read as an
// error defined by the application.
QString RuntimeErrorText(qint32 number);

} // namespace kalmor
