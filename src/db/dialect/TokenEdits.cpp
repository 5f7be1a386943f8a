/*
 * Writes a token range as engine text with every pass's edits applied. For each written piece it
 * records where that piece stands in the original, so that positions in the engine text map back
 * to the program's statement.
 */
#include "db/dialect/TokenEdits.h"

namespace kalmor::db::dialect {

RenderedText renderEdits(const std::vector<SqlToken>& tokens, std::size_t begin, std::size_t end,
                         const TokenEdits& edits)
{
    RenderedText out;
    out.textOffsets.assign(tokens.size(), -1);
    // Each inserted text maps, as a whole, to a single original position.
    auto synthetic = [&](const QString& text, int originalPosition) {
        out.positions.addSynthetic(int(out.text.size()), int(text.size()), originalPosition);
        out.text += text;
    };
    for (std::size_t i = begin; i < end; ++i) {
        const std::size_t first = i;
        const TokenEdit& edit = edits.at[i];
        // lead is written even when the token itself is dropped.
        synthetic(edit.lead, tokens[i].start);
        if (!edit.dropped) {
            out.starts.emplace_back(int(out.text.size()), tokens[i].start);
            synthetic(edit.open, tokens[i].start);
            out.textOffsets[i] = int(out.text.size());
            if (edit.replacement) {
                synthetic(*edit.replacement, tokens[i].start);
                // A replacement spanning several tokens, such as SEQ . NEXTVAL, skips the tokens
                // it covers, never past end - 1.
                if (edit.last != std::size_t(-1) && edit.last > i)
                    i = std::min(edit.last, end - 1);
            } else {
                out.positions.addVerbatim(int(out.text.size()), tokens[i].start, tokens[i].length);
                out.text += tokens[i].text;
            }
            synthetic(edit.suffix, tokens[i].start + tokens[i].length);
        }
        // The close texts of every covered token, skipped ones included, follow the written text.
        // This way a chain ending on a token inside a replacement still gets its ).
        for (std::size_t k = first; k <= i; ++k)
            synthetic(edits.at[k].close, tokens[k].start + tokens[k].length);
    }
    // The tail maps to the end of the last token, or to 0 for an empty range.
    synthetic(edits.tail, end > begin ? tokens[end - 1].start + tokens[end - 1].length : 0);
    return out;
}

} // namespace kalmor::db::dialect
