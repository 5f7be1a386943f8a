#pragma once
// Where the program keeps its files.
//
// - program folder: the executable's folder (data source file, session log, notes file);
//   the environment variable KALMOR_PROGRAM_DIR overrides it for installs where that
//   folder is not writable.
// - profile folder: where the INI files of the suite live (RURE.INI, ORACLE.INI, the
//   database aliases file): $XDG_CONFIG_HOME/kalmor by default, KALMOR_PROFILE_DIR
//   overrides it.
// - executable name: the program's name without folder and extension ("kalmor").
// Tests override each place directly.

#include <QString>

namespace kalmor::Places {

QString programFolder();
QString profileFolder();
QString executableName();

// A file name without a folder goes to the profile folder (as the system's private
// profile service places it); a name with a folder is used as it is.
QString profileFilePath(const QString& fileName);
// A file name in the program folder.
QString programFilePath(const QString& fileName);

void setProgramFolder(const QString& folder);   // empty = back to the default
void setProfileFolder(const QString& folder);   // empty = back to the default
void setExecutableName(const QString& name);    // empty = back to the default

} // namespace kalmor::Places
