#pragma once
// Where the program keeps its files.
//
// - program folder: where the data source file, the session log and the notes file live.
//   The executable's folder when the program runs from a folder of its own that this user
//   may write to (a build folder, a copied folder); for an installed program (its data
//   folder share/kalmor sits beside its bin folder) or a folder this user may not write
//   to, the per-user data folder of the program (QStandardPaths::AppDataLocation:
//   ~/.local/share/Plenvia/KALMOR), created when first asked for. The environment
//   variable KALMOR_PROGRAM_DIR overrides both.
// - profile folder: where the INI files of the suite live (RURE.INI, ORACLE.INI, the
//   database aliases file): $XDG_CONFIG_HOME/kalmor by default, KALMOR_PROFILE_DIR
//   overrides it.
// - executable name: the program's name without folder and extension ("kalmor").
// Tests override each place directly.

#include <QString>

namespace kalmor::Places {

QString programFolder();
// The program folder an executable in executableFolder uses when nothing overrides it.
QString defaultProgramFolder(const QString& executableFolder);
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
