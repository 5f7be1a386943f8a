#pragma once
// The system's single-byte code page of the suite: Windows-1252. Files the program
// writes, and texts scrambled by the suite, use these codes.

#include <QByteArray>
#include <QString>

namespace kalmor::Codepage {

// Characters outside Windows-1252 become '?'.
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);

// Whether every character of the text has a Windows-1252 code (and so survives a file
// written in it).
bool representable(const QString& text);

// The code (0..255) of one character in Windows-1252, or -1 when it has none.
int codeOf(QChar c);
// The character of a code 0..255.
QChar charOf(int code);

} // namespace kalmor::Codepage
