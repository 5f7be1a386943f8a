#pragma once
// Text helpers of the shared frame. Positions inside texts follow the suite's 16-bit
// rule: an occurrence found beyond character 32,767 is an overflow, which ReplaceString
// and LeParametroEmString report as an unexpected error (result empty).

#include <QString>
#include <QVariant>

namespace kalmor {

// Every occurrence of search replaced, case ignored. Unchanged when search is empty or
// equal to the replacement (exact case).
QString ReplaceString(const QString& text, const QString& search, const QString& replacement);

// The value of "/name=value" in text (name case ignored, first occurrence wins); the
// value ends before the next blank or at the end of the text. Empty when absent.
QString LeParametroEmString(const QString& name, const QString& text);

// LeParametroEmString on the program's command line.
QString ReadCommandLineParameter(const QString& name);

// The value, or the default when the value is null or the empty text (blanks count).
QVariant DefaultIfEmpty(const QVariant& value, const QVariant& defaultValue);

// True when the value is null, empty or only blanks.
bool IsBlank(const QVariant& value);

// The text up to its first zero character, with leading and trailing blanks removed.
QString TrimAtNull(const QString& text);

} // namespace kalmor
