#pragma once
// The suite's scramble for texts it keeps not readable at a glance (command lines,
// connect texts of the data source file, stored passwords, audit fields): a running sum
// over Windows-1252 codes, written with printable characters only.
//
// Every program of the suite reads texts the others stored, so these constants must be
// the same in all of them; never change them.
//
//   band      codes kBandLow ('0') up to, not including, kBandHigh ('{')
//   escape    kEscape ('~'), outside the band; a stored text holding it is scrambled
//   pair base kPairBase: a sum outside the band is written as the escape character and
//             two band characters, kBandLow + sum / kPairBase and kBandLow + sum % kPairBase
//   seed S    kPasswordSeed, the seed for passwords
//
// Neither the band nor the escape character holds a blank or a slash, so a scrambled
// text can stand as a command-line value and as a file entry.

#include <QChar>
#include <QString>

namespace kalmor {

namespace TextScramble {
inline constexpr int kBandLow = 48;   // '0'
inline constexpr int kBandHigh = 123; // '{', first code after the band ('z' is the last)
inline constexpr char16_t kEscape = u'~';
inline constexpr int kPairBase = 16;
inline constexpr int kPasswordSeed = 37;
// Seeds that a text carrying its own seed may use.
inline constexpr int kOwnSeedFirst = 1;
inline constexpr int kOwnSeedLast = 60;

static_assert(kBandLow + 255 / kPairBase < kBandHigh, "both pair characters must be in the band");
static_assert(kBandLow + kPairBase - 1 < kBandHigh, "both pair characters must be in the band");
static_assert(kBandLow + kOwnSeedLast < kBandHigh, "every seed character must be in the band");
static_assert(kBandLow > '/' && (kEscape < kBandLow || kEscape >= kBandHigh),
              "no blank or slash in the band, escape outside it");
static_assert(kPasswordSeed >= 1 && kPasswordSeed <= 255);

inline QChar escapeCharacter() { return QChar(kEscape); }
} // namespace TextScramble

// The text scrambled from the seed (only its value modulo 256 counts). Characters
// without a Windows-1252 code cannot be stored by the suite and are scrambled as '?'.
QString ScrambleText(const QString& text, int seed);

// The plain text of a text that carries its own seed. Text that was never scrambled
// gives some other text, never a failure.
QString UnscrambleText(const QString& text);

// A text that carries its own seed: ScrambleText(text, seed) with the seed character
// added (at the end of a scrambled text shorter than 4 characters, else as its fourth
// character). Seeds outside 1..60 are brought into that range.
QString ScrambleCarryingSeed(const QString& text, int seed);

} // namespace kalmor
