/*
 * Scrambles text as a running sum, modulo 256, of the characters' codes, writing each sum as one
 * band character or as the escape character followed by two band characters. Unscrambling reads
 * the seed from the seed character, then recovers each character as the difference between
 * consecutive sums. ScrambleCarryingSeed chooses a seed in 1..60, scrambles with it through
 * ScrambleText and places the seed character so that UnscrambleText finds it again.
 */
#include "app/TextScramble.h"

#include "platform/Codepage.h"

namespace kalmor {

using namespace TextScramble;

namespace {

// Code of a character for the scramble; characters without one count as '?'.
int codeFor(QChar c)
{
    const int code = Codepage::codeOf(c);
    return code < 0 ? '?' : code;
}

// The % operator can give a negative result, so 256 is added before the second %; for example -3
// gives 253.
int mod256(int value) { return ((value % 256) + 256) % 256; }

} // namespace

QString ScrambleText(const QString& text, int seed)
{
    QString out;
    out.reserve(text.size() * 3);
    int r = mod256(seed);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the basic plane is one '?', as the file conversion does.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        r = (r + codeFor(c)) % 256;
        if (r >= kBandLow && r < kBandHigh) {
            out.append(Codepage::charOf(r));
        } else {
            out.append(QChar(kEscape));
            // A sum of 200 is written as the escape character, then code 60 (48 + 12), then code
            // 56 (48 + 8).
            out.append(Codepage::charOf(kBandLow + r / kPairBase));
            out.append(Codepage::charOf(kBandLow + r % kPairBase));
        }
    }
    return out;
}

QString UnscrambleText(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // This mirrors ScrambleCarryingSeed: a result of at most 4 characters has the seed last, and
    // any longer result has it at index 3.
    const qsizetype seedAt = text.size() < 5 ? text.size() - 1 : 3;
    const int seed = codeFor(text.at(seedAt)) - kBandLow;
    QString code = text;
    code.remove(seedAt, 1);

    QString plain;
    plain.reserve(code.size());
    int previous = seed;
    for (qsizetype i = 0; i < code.size(); ++i) {
        int c = codeFor(code.at(i));
        if (c == kEscape) {
            // A cut-off escape pair at the end of a damaged text ends the text.
            if (i + 2 >= code.size())
                break;
            // This reverses the pair: (first - 48) * 16 + (second - 48) gives the stored sum.
            c = (codeFor(code.at(i + 1)) - kBandLow) * kPairBase + (codeFor(code.at(i + 2)) - kBandLow);
            i += 2;
        }
        // The first character subtracts the seed, and every later one subtracts the previous sum.
        plain.append(Codepage::charOf(mod256(c - previous)));
        previous = c;
    }
    return plain;
}

QString ScrambleCarryingSeed(const QString& text, int seed)
{
    const int span = kOwnSeedLast - kOwnSeedFirst + 1;
    // Folds any seed into 1..60: seed 0 becomes 60, and seed 61 becomes 1.
    const int s = ((seed - kOwnSeedFirst) % span + span) % span + kOwnSeedFirst;
    QString scrambled = ScrambleText(text, s);
    const QChar seedChar = Codepage::charOf(kBandLow + s);
    if (scrambled.size() < 4)
        scrambled.append(seedChar);
    else
        scrambled.insert(3, seedChar);
    return scrambled;
}

} // namespace kalmor
