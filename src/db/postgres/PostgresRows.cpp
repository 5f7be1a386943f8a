/*
 * Turns libpq results into calls on a RowSink. The first non-empty result after reset decides,
 * once, whether it is a procedure reply to hold back or rows to stream, and records for each
 * column whether its values pass as raw text or go through readValue. Later results reuse those
 * decisions, so reset comes before a statement runs again and finish after its last result. A
 * trailing ctid/xmin pair is joined by identityText into one text per row, the same text
 * identityOf gives.
 */
#include "db/postgres/PostgresRows.h"

#include "db/postgres/PostgresTypes.h"

#include <libpq-fe.h>

#include <QDateTime>
#include <QVariant>

#include <charconv>
#include <cstring>

namespace kalmor::db::postgres {

namespace {

// Names the second column of a row's identity, so that a query's own last columns are
// never taken for one.
constexpr char kIdentityVersion[] = "ORA$ROWVER";

// Seconds come from the first 19 characters; when these do not parse, the date alone is taken at
// midnight. The fraction keeps three digits: ".5" reads 5 and is padded to 500 ms, while ".123456"
// reads 123 and ignores the rest.
QDateTime parseTimestamp(const QString& text)
{
    // "YYYY-MM-DD HH:MM:SS[.ffffff][+TZ]" (DateStyle ISO); the offset of a timestamp with
    // time zone is the session's own, so the clock time stands as it is.
    QDateTime value = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!value.isValid())
        value = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (text.size() > 20 && text.at(19) == QLatin1Char('.')) {
        int ms = 0, digits = 0;
        for (int i = 20; i < text.size() && text.at(i).isDigit(); ++i, ++digits)
            if (digits < 3)
                ms = ms * 10 + text.at(i).digitValue();
        for (; digits < 3; ++digits)
            ms *= 10;
        value = value.addMSecs(ms);
    }
    return value;
}

// Whether the values of a column of this type are texts, taken as the server sends them;
// readValue converts the others.
bool textType(Oid type)
{
    // The false cases are exactly the types readValue converts; every other type reaches the sink
    // as raw text.
    switch (type) {
    case kBool: case kInt2: case kInt4: case kInt8: case kOid: case kFloat4: case kFloat8:
    case kNumeric: case kDate: case kTimestamp: case kTimestampTz: case kBytea:
        return false;
    default:
        return true;
    }
}

QVariant readValue(const PGresult* result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return QVariant();
    const char* raw = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (PQftype(result, column)) {
    case kBool:
        // Any byte but 't' reads as 0.
        return QVariant(qint64(raw[0] == 't' ? 1 : 0));
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: {
        qint64 value = 0;
        // A text that from_chars cannot parse leaves 0.
        std::from_chars(raw, raw + length, value);
        return QVariant(value);
    }
    case kFloat4:
    case kFloat8:
        return QVariant(QByteArray(raw, length).toDouble());
    case kNumeric: {
        // NUMBER keeps no trailing zeros: 12.50 reads 12.5 and 12.00 reads 12.
        QByteArray text(raw, length);
        // Only texts with a decimal point and no exponent are trimmed, so "1200" keeps its zeros.
        // A text that then parses as a qint64 becomes an integer; any other becomes a double.
        if (text.contains('.') && !text.contains('e') && !text.contains('E')) {
            while (text.endsWith('0'))
                text.chop(1);
            if (text.endsWith('.'))
                text.chop(1);
        }
        bool whole = false;
        const qint64 integer = text.toLongLong(&whole);
        if (whole)
            return QVariant(integer);
        return QVariant(text.toDouble());
    }
    case kDate:
        return QVariant(QDateTime(QDate::fromString(QString::fromLatin1(raw, length), QStringLiteral("yyyy-MM-dd")), QTime(0, 0)));
    case kTimestamp:
    case kTimestampTz:
        return QVariant(parseTimestamp(QString::fromLatin1(raw, length)));
    case kBytea: {
        size_t size = 0;
        // PQunescapeBytea decodes the server's text form; the decoded buffer is held by
        // PostgresMemory while its size bytes are copied.
        const PostgresMemory<unsigned char> bytes(PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &size));
        return QVariant(QByteArray(reinterpret_cast<const char*>(bytes.get()), qsizetype(size)));
    }
    default:
        return QVariant(QString::fromUtf8(raw, length));
    }
}

// identityOf into a buffer: a place and a transaction number are a few digits each.
qsizetype identityText(const pg_result* result, int row, int column, char (&text)[64])
{
    const int place = PQgetlength(result, row, column);
    const int writer = PQgetlength(result, row, column + 1);
    // A pair too long for the buffer yields length 0, so the identity reads as an empty text. For
    // example, a place "(0,1)" of 5 bytes and a writer "731" of 3 give "(0,1)/731", of length 9.
    if (place + 1 + writer > int(sizeof text))
        return 0;
    std::memcpy(text, PQgetvalue(result, row, column), size_t(place));
    text[place] = '/';
    std::memcpy(text + place + 1, PQgetvalue(result, row, column + 1), size_t(writer));
    return place + 1 + writer;
}

} // namespace

QString identitySelectItems(const QString& qualifier)
{
    // For qualifier t this gives t.ctid AS "ORA$ROWID", t.xmin AS "ORA$ROWVER"; endsWithIdentity
    // checks the second alias.
    return QStringLiteral("%1.ctid AS \"ORA$ROWID\", %1.xmin AS \"%2\"").arg(qualifier, QLatin1String(kIdentityVersion));
}

bool endsWithIdentity(const pg_result* result)
{
    const int columns = PQnfields(result);
    // Both types and the second alias must match, so a query's own tid and xid columns under other
    // names stay plain columns.
    return columns >= 2 && PQftype(result, columns - 2) == kTid && PQftype(result, columns - 1) == kXid
        && qstrcmp(PQfname(result, columns - 1), kIdentityVersion) == 0;
}

QString identityOf(const pg_result* result, int row, int column)
{
    char text[64];
    return QString::fromLatin1(text, identityText(result, row, column, text));
}

void PostgresRows::reset()
{
    m_started = false;
    m_reply.reset();
}

void PostgresRows::take(ResultHandle result)
{
    const pg_result* r = result.get();
    const int rows = PQntuples(r);
    // Empty results, such as the closing one of single-row mode, change nothing. Once a reply is
    // held, every later row is dropped.
    if (rows == 0 || m_reply)
        return;
    if (!m_started) {
        const int columns = PQnfields(r);
        // Only the first non-empty result can become the reply, and it is kept whole without
        // reaching the sink.
        if (m_replyType != 0 && columns == 1 && PQftype(r, 0) == m_replyType && !PQgetisnull(r, 0, 0)) {
            m_reply = std::move(result);
            return;
        }
        m_identity = endsWithIdentity(r);
        m_plain = m_identity ? columns - 2 : columns;
        m_texts.resize(size_t(columns));
        for (int c = 0; c < columns; ++c)
            m_texts[size_t(c)] = textType(PQftype(r, c));
        // The two identity columns become one value, so the sink's width is one less than the
        // result's.
        m_sink.start(size_t(m_identity ? columns - 1 : columns));
        m_started = true;
    }
    for (int i = 0; i < rows; ++i) {
        for (int c = 0; c < m_plain; ++c) {
            if (PQgetisnull(r, i, c))
                m_sink.value(QVariant());
            else if (m_texts[size_t(c)])
                m_sink.text(PQgetvalue(r, i, c), PQgetlength(r, i, c));
            else
                m_sink.value(readValue(r, i, c));
        }
        // The joined identity is appended as the row's last value.
        if (m_identity) {
            char text[64];
            m_sink.text(text, identityText(r, i, m_plain, text));
        }
        m_sink.endRow();
    }
}

void PostgresRows::finish(std::size_t width)
{
    // With a reply held, the sink stays unstarted; otherwise the given width is used only when no
    // row ever came.
    if (!m_started && !m_reply) {
        m_sink.start(width);
        m_started = true;
    }
}

} // namespace kalmor::db::postgres
