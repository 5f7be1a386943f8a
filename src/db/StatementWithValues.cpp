/*
 * Tokenizes the statement and copies each token's text to the output. A Bind token whose name,
 * without the colon, is found in the collection is replaced by a literal built from that
 * parameter's value and server type. Because the text is tokenized first, colons inside strings,
 * quoted names and comments are left alone, and so is ":=".
 */
#include "db/StatementWithValues.h"

#include "db/SqlTokenizer.h"

#include <QDateTime>

namespace kalmor::db {

namespace {

// Each single quote inside is doubled: it's becomes 'it''s'.
QString quoted(const QString& text) { return QLatin1Char('\'') + QString(text).replace(u'\'', QStringLiteral("''")) + QLatin1Char('\''); }

QString literalOf(const Parameter& parameter)
{
    const QVariant& value = parameter.Value();
    const bool text = parameter.ServerType() == ServerType::Text;
    // An invalid QVariant and an empty QString count as empty here, as well as a null value.
    if (!value.isValid() || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return text ? QStringLiteral("''") : QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
        // For a Text parameter, numbers keep their toString form inside quotes, so 42 reads '42'.
        return text ? quoted(value.toString()) : value.toString();
    case QMetaType::QDate:
        // Date and date-time values are quoted whatever the parameter's server type is.
        return quoted(value.toDate().toString(QStringLiteral("dd-MM-yyyy")));
    case QMetaType::QDateTime:
        return quoted(value.toDateTime().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")));
    default:
        break;
    }
    // Every other type, strings included, is written through toString. For a Number parameter,
    // text that parses as a double after trimming is written bare, so " 12.5 " reads 12.5;
    // anything else is quoted.
    const QString written = value.toString();
    if (parameter.ServerType() == ServerType::Number) {
        bool number = false;
        written.trimmed().toDouble(&number);
        if (number)
            return written.trimmed();
    }
    return quoted(written);
}

} // namespace

QString StatementWithValues(const QString& statement, const ParameterCollection& parameters)
{
    QString out;
    out.reserve(statement.size());
    for (const SqlToken& token : tokenizeSql(statement)) {
        // mid(1) drops the leading colon, so ":ID" is looked up as "ID".
        const Parameter* parameter = token.kind == SqlToken::Kind::Bind
            ? parameters.find(token.text.mid(1).toString())
            : nullptr;
        if (parameter)
            out += literalOf(*parameter);
        else
            out += token.text;
    }
    return out;
}

} // namespace kalmor::db
