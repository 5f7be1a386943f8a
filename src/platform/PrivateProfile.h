#pragma once
// Private profile (INI) files with the rules the suite's programs share: sections and
// keys are matched ignoring case, the first match wins, a value is the text after the
// first "=" with surrounding blanks removed, reads are cut to the caller's buffer size
// (buffer - 1 characters), and a write changes or adds one line and keeps every other
// line of the file as it was. Files are Windows-1252 with CR LF line ends.
//
// A file name without a folder is looked up in the profile folder (Places).

#include <QString>
#include <QStringList>

namespace kalmor::PrivateProfile {

// The value of key in section, cut to bufferSize - 1 characters; defaultValue when the
// file, the section or the key is missing.
QString readText(const QString& file, const QString& section, const QString& key,
                 const QString& defaultValue, int bufferSize = 256);

// The names of the keys of a section in file order, as long as their names joined with
// one separator each fit in bufferSize - 1 characters (further names are dropped).
QStringList readKeys(const QString& file, const QString& section, int bufferSize = 4096);

// Writes (or adds) key = value in section, creating the section and the file as needed.
// Returns false, leaving the file unchanged, when the file cannot be written or when the
// section, key or value cannot be stored in it: a line break, a name that would read as
// another line's kind, or a character that Windows-1252 does not have.
bool writeText(const QString& file, const QString& section, const QString& key,
               const QString& value);

} // namespace kalmor::PrivateProfile
