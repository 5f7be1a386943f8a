#pragma once
// Splits Oracle-dialect SQL into tokens, respecting string literals ('it''s'), quoted
// identifiers ("Name"), comments (-- and /* */) and bind markers (:NAME, but not :=).
// Positions are QString indices into the text as the program wrote it.

#include <QString>
#include <QStringView>

#include <vector>

namespace kalmor::db {

struct SqlToken {
    enum class Kind { Word, QuotedName, String, Number, Bind, Operator, Space, Comment };
    Kind kind;
    int start;
    int length;
    QStringView text;   // view into the tokenized text

    bool isWord(const char* upperWord) const;   // case-insensitive keyword test
    bool isOp(const char* op) const;
    bool isBlank() const { return kind == Kind::Space || kind == Kind::Comment; }
};

// Tokens of the text; an unterminated string, name or comment runs to the end of the
// text (the engine then reports the error).
std::vector<SqlToken> tokenizeSql(const QString& text);

} // namespace kalmor::db
