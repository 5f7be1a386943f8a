// The ORA error-text routines read whatever text the server sends. Properties: they
// never fail; the next-message walk ends and each step shortens the text; what they cut
// out is a part of the text.

#include "FuzzCheck.h"

#include "ld/ErrorText.h"

using namespace kalmor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::text(data, size);
    (void)ldGetOraError(text);
    FUZZ_CHECK(text.contains(ldGetAppErrorText(text)));
    FUZZ_CHECK(text.contains(ldGetConstraintName(text)));

    QString rest = text;
    int number = ldGetOraError(rest);
    while (!rest.isEmpty()) {
        const qsizetype before = rest.size();
        ldNextOraError(rest, number);
        FUZZ_CHECK(rest.size() < before);
        FUZZ_CHECK(text.endsWith(rest));
        FUZZ_CHECK(rest.isEmpty() || rest.startsWith(QStringLiteral("ORA-")));
    }
    FUZZ_CHECK(number == 0);
    return 0;
}
