#pragma once
// Small per-user settings of the program, addressed by application name, section and
// key; every value is text. The program's own settings use its executable name
// (Places::executableName()) both as application name and as section, so each program
// of the suite keeps its settings apart. Stored under the organisation "Plenvia" in the
// platform's per-user settings store (on Linux $XDG_CONFIG_HOME/Plenvia/<program>.conf).
//
// Nothing is raised to the caller: a store that refuses a read or a write (an empty
// name, a file that cannot be read or written) is reported in a box with the error icon
// titled "ReadConfigSection" or "WriteConfigSection"; a failed read returns the default
// and a failed write changes nothing.

#include <QString>
#include <QVariant>

namespace kalmor {

QString ReadConfigSection(const QString& section, const QString& key,
                          const QString& defaultValue = QString());
QString ReadConfig(const QString& key, const QString& defaultValue = QString());

// The value is stored as its text.
void WriteConfigSection(const QString& section, const QString& key, const QVariant& value);
void WriteConfig(const QString& key, const QVariant& value);

} // namespace kalmor
