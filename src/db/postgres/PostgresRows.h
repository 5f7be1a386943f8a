#pragma once
// The rows of a query's results taken into a sink, each value as the layer holds it: texts
// as the server sends them, the other types converted.
//
// A row's identity travels as two columns, its place (ctid) and the transaction that wrote
// it (xmin), which the server sends as they are: joining them into one text on the server
// costs more than the rest of a plain read. They reach the sink as the one text
// "(block,item)/xid", under the first one's name.
//
// The results may come whole or a row at a time (libpq's single-row mode). Taken a row at
// a time, the rows are stored while the server is still sending the next ones, and libpq
// never holds the whole result besides the sink's copy.

#include "db/EngineConnection.h"
#include "db/postgres/PostgresHandles.h"

#include <QString>

#include <vector>

namespace kalmor::db::postgres {

// What a select list ends with to read the identity of the rows of `qualifier` (a table or
// its alias).
QString identitySelectItems(const QString& qualifier);
// Whether a result's last columns are the two of a row's identity.
bool endsWithIdentity(const pg_result* result);
// The identity text of `row`, read from its place in `column` and its writer in the next.
QString identityOf(const pg_result* result, int row, int column);

class PostgresRows {
public:
    // `replyType`: the type of the suite's procedure replies (0 when the database has none).
    PostgresRows(RowSink& sink, unsigned int replyType) : m_sink(sink), m_replyType(replyType) {}

    // Before the statement runs (again): its rows start over.
    void reset();
    // Takes the rows of a result, whole or of single-row mode. A first row that is a reply
    // (one value of the reply type, not null) is held back instead, and the rest ignored.
    void take(ResultHandle result);
    // After the last result: the sink is started even when no row came.
    void finish(std::size_t width);
    // The reply held back, or null.
    const pg_result* reply() const { return m_reply.get(); }

private:
    RowSink& m_sink;
    const unsigned int m_replyType;
    bool m_started = false;
    ResultHandle m_reply;
    int m_plain = 0;              // columns before the identity (all when there is none)
    bool m_identity = false;
    std::vector<char> m_texts;    // by column: a text taken as the server sends it
};

} // namespace kalmor::db::postgres
