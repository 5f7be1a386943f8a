#pragma once
// The rows of a result set packed one after another in large blocks of memory, a few
// bytes of header per value: texts as the engine's UTF-8 bytes, numbers in binary. A
// value becomes a QVariant only when it is read, so that a set of a million rows holds
// little more than the bytes of its values instead of a QVariant and a QString each.
//
// Every value reads back as exactly the QVariant that was stored (type and value); what
// has no compact form (a value assigned by the program of any other type) is kept as it
// is. Rows never move once written: a row's address stays valid until clear().

#include <QVariant>

#include <memory>
#include <vector>

namespace kalmor::db::detail {

class RowStore {
public:
    RowStore() = default;
    RowStore(RowStore&&) = default;             // rows keep their addresses
    RowStore& operator=(RowStore&&) = default;

    // Drops every row (and the memory behind them).
    void clear();

    // Writing a row: one add per value, then endRow() gives the row's address.
    void addText(const char* utf8, qsizetype size);   // reads back as QString::fromUtf8
    void addValue(const QVariant& value);
    const char* endRow();

    // A row written from values (an edited or added row).
    const char* addRow(const std::vector<QVariant>& values);

    // Reading: the value at `cell` and the address of the value after it. A text added by
    // addText can be read without its trailing blanks.
    QVariant value(const char* cell, bool withoutTrailingBlanks = false) const;
    static const char* next(const char* cell);

private:
    char* reserve(qsizetype bytes);
    void addHeader(int type, quint64 size);

    struct Block {
        std::unique_ptr<char[]> bytes;
        qsizetype size = 0;
    };
    std::vector<Block> m_blocks;
    qsizetype m_used = 0;        // bytes used in the last block
    qsizetype m_rowStart = 0;    // where the row being written starts in the last block
    std::vector<QVariant> m_others;   // values without a compact form
};

} // namespace kalmor::db::detail
