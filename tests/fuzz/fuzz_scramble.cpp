// The text scramble reads texts from the command line and the data source file.
// Properties: unscrambling anything never fails; a Windows-1252 text scrambled with any
// seed it may carry comes back unchanged; a scrambled text holds only band characters
// and the escape (never a blank or a slash) and is at least as long as the plain text.

#include "FuzzCheck.h"

#include "app/TextScramble.h"
#include "platform/Codepage.h"

using namespace kalmor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)UnscrambleText(fuzz::text(data, size));
    if (size == 0)
        return 0;

    const int seed = data[0];
    const QString plain = Codepage::fromWindows1252(fuzz::bytes(data + 1, size - 1));
    const QString scrambled = ScrambleText(plain, seed);
    FUZZ_CHECK(scrambled.size() >= plain.size());
    for (const QChar c : scrambled) {
        const bool inBand = c.unicode() >= TextScramble::kBandLow && c.unicode() < TextScramble::kBandHigh;
        FUZZ_CHECK(inBand || c == TextScramble::escapeCharacter());
    }
    FUZZ_CHECK(ScrambleText(plain, seed) == scrambled);

    const QString carrying = ScrambleCarryingSeed(plain, seed);
    FUZZ_CHECK(UnscrambleText(carrying) == plain);
    return 0;
}
