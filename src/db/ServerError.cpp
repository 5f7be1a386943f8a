/*
 * Builds the layer's error texts: Oracle errors as an "ORA-" line whose number is zero-padded to
 * five digits (942 gives "ORA-00942: ..."), further lines added by addLine, and layer failures as
 * "OIP-" text.
 */
#include "db/ServerError.h"

#include "db/OracleMessages.h"

namespace kalmor::db {

ServerError ServerError::oracle(int number, const QString& message, int position)
{
    ServerError error;
    error.number = number;
    error.text = QStringLiteral("ORA-%1: %2").arg(number, 5, 10, QLatin1Char('0')).arg(message);
    error.position = position;
    return error;
}

ServerError ServerError::oracle(int number, int position)
{
    return oracle(number, oracleMessage(number), position);
}

ServerError& ServerError::addLine(const QString& line)
{
    // An empty line adds nothing, so no blank line is left at the end.
    if (!line.isEmpty())
        text += QLatin1Char('\n') + line;
    return *this;
}

QString layerErrorText(int code, const QString& text)
{
    return QStringLiteral("OIP-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
}

} // namespace kalmor::db
