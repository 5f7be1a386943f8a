#pragma once
// The session log: a plain-text trace of the run's database work, kept only when the
// command line asks for it (LOG=S). The file is in the program's folder, named after the
// executable followed by ".log", opened for appending (earlier runs stay), one line per
// call in Windows-1252 ending with CR LF:
//
//   "(" + timer + ") - " + text
//
// The timer is the seconds since midnight on the computer's clock (util/Clock.h) in the
// pattern "9.00": a literal 9, the whole seconds, the decimal separator of the computer's
// regional settings and two decimals, e.g. "(950829,57) - ..." in a Brazilian locale.
//
// Passwords never reach the file: every text is written through MaskPasswords.
// A file that cannot be opened or written throws VbError 75 to the routine that writes.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace kalmor {

// Stores on in SessionLogOn; when on, opens fileName in the program's folder for
// appending and writes the start line. A log already open is closed first.
void OpenSessionLog(const QString& fileName, bool on);

// Appends one line when the log is on; otherwise does nothing.
void WriteSessionLog(const QString& text);

// When the log is on: writes the end line, closes the file and turns the log off (later
// writes do nothing).
void CloseSessionLog();

bool SessionLogOn();

// The log's file name for this program: the executable's name + ".log".
QString SessionLogFileName();

// The date stamp that some lines begin with: dd/MM/yy-HH:mm:ss of the clock's now, e.g.
// "05/03/24-14:07:09".
QString SessionLogStamp();
QString SessionLogStamp(const QDateTime& at);

// The timer of a line, for a time of day and the locale whose decimal separator counts.
QString SessionLogTimer(const QTime& at, const QLocale& locale);

} // namespace kalmor
