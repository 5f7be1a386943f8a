#pragma once

#include <QStringView>

namespace kalmor {

// Whole-text match against a pattern in which "*" stands for any run of characters
// (none included) and "?" for exactly one character; every other character stands for
// itself, compared exactly (callers fold case beforehand). A character is a Unicode code
// point, so "?" takes a surrogate pair as one.
//
// Written by hand rather than through QRegularExpression: the pick list filters every one
// of its rows with it, and compiling and running a regular expression cost nine tenths of
// that work for a pattern that never needs more than this. fnmatch() would do, but only on
// bytes, where "?" would match half of an accented letter.
bool wildcardMatch(QStringView pattern, QStringView text);

} // namespace kalmor
