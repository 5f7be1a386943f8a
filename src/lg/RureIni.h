#pragma once
// The form runtime's settings file RURE.INI in the profile folder. An empty section name
// means "General". Nothing is reported: a file that cannot be written stays as it was.

#include <QString>

namespace kalmor {

// The key's value, cut to 127 characters; defaultValue when the key is missing.
QString lgIniGetText(const QString& section, const QString& key, const QString& defaultValue);
void lgIniSetText(const QString& section, const QString& key, const QString& value);
// Writes "1" for true and "0" for false.
void lgIniSetFlag(const QString& section, const QString& key, bool flag);

} // namespace kalmor
