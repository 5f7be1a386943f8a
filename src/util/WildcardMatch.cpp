#include "util/WildcardMatch.h"

namespace kalmor {

namespace {

// Length in UTF-16 units of the code point at position i.
qsizetype codePointLength(QStringView text, qsizetype i)
{
    return (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
}

} // namespace

bool wildcardMatch(QStringView pattern, QStringView text)
{
    // Greedy scan that remembers the last "*": on a mismatch the star takes one more
    // character and the rest of the pattern is tried again from there. Each star only
    // ever moves forward, so the work stays proportional to pattern × text at worst.
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starAt = -1;   // position in the pattern just after the last "*"
    qsizetype starText = 0;  // where in the text that star's run currently ends
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = ++p;
            starText = t;
        } else if (p < pattern.size() && pattern[p] == u'?') {
            ++p;
            t += codePointLength(text, t);
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (starAt >= 0) {
            p = starAt;
            starText += codePointLength(text, starText);
            t = starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace kalmor
