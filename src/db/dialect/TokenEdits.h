#pragma once
// What the dialect passes change in a statement. A pass reads the tokens and returns the
// edits it adds to those of the passes before it; it never writes text. renderEdits then
// writes the statement once, with every pass's edits, and keeps where each piece of the
// engine text came from.

#include "db/PositionMap.h"
#include "db/SqlTokenizer.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace kalmor::db::dialect {

// The edits of one token. Texts written by the layer stand for the token's start (lead,
// open, replacement) or for the end of the last token written (suffix, close).
struct TokenEdit {
    QString lead;                         // ahead of the token, also when it is left out
    bool dropped = false;                 // the token is left out
    QString open;                         // ahead of the token's own text
    std::optional<QString> replacement;   // written instead of the tokens up to `last`
    std::size_t last = std::size_t(-1);   // last token the replacement stands for (none: itself)
    QString suffix;                       // behind the token or its replacement
    QString close;                        // behind the token, also when it is left out or replaced
};

struct TokenEdits {
    TokenEdits() = default;
    explicit TokenEdits(std::size_t tokenCount) : at(tokenCount) {}
    std::vector<TokenEdit> at;   // by token index
    QString tail;                // behind the last token of the statement
};

struct RenderedText {
    QString text;
    PositionMap positions;
    // For each token written: where it starts in text (behind its lead) and in the original.
    std::vector<std::pair<int, int>> starts;
    // By token index: where the token's own text or replacement starts in text; -1 when
    // it was not written.
    std::vector<int> textOffsets;
};

// Writes the tokens [begin, end) with their edits.
RenderedText renderEdits(const std::vector<SqlToken>& tokens, std::size_t begin, std::size_t end,
                         const TokenEdits& edits);

} // namespace kalmor::db::dialect
