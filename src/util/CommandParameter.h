#pragma once
// Parameters written "/NAME=value" on the program's command line.

#include <QString>

namespace kalmor {

// The value of "/name=" on the command line (name case ignored, first occurrence wins),
// running to the next blank or the end of the line; empty when absent or when the name
// is empty. Works on lines of any length.
QString GetCommandParameter(const QString& name);

} // namespace kalmor
