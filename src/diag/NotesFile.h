#pragma once
// The notes file BUGS.TXT in the program's folder, where the about window's "Anotações"
// tab records bug reports, questions and suggestions for the maker's support desk.
//
// Each save appends one record and never rewrites what is there: six fields, each between
// double quotes, separated by commas, ended by a carriage return and line feed, in the
// suite's single-byte code page (Windows-1252). Fields are written as typed: quotes are not
// doubled, and a line break inside a field is written as a carriage return and line feed.

#include <QDateTime>
#include <QString>

namespace kalmor {

struct NoteRecord {
    QString type;            // "0" Bug, "1" Dúvida, "2" Sugestão
    QDateTime savedAt;
    QString module;
    QString shortDescription;
    QString details;
    QString reproduce;
};

// The file's full path.
QString notesFilePath();

// The record's bytes as they are appended.
QByteArray noteRecordBytes(const NoteRecord& record);

// Appends the record, creating the file when missing. A file that cannot be written (a
// read-only folder, a full disk) throws VbError 75 with a Portuguese description naming
// the file, and keeps the file as it was: a record is written whole or not at all.
void appendNote(const NoteRecord& record);

} // namespace kalmor
