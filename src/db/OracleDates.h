#pragma once
// Oracle date format models (NLS_DATE_FORMAT, to_char, to_date) and the form in which
// the engines store dates.
//
// Supported elements: YYYY RRRR YY RR MM MON MONTH DD DY HH HH12 HH24 MI SS AM PM,
// "quoted text" and punctuation/blanks. Month names are English (NLS_DATE_LANGUAGE
// AMERICAN). Parsing is lenient as Oracle's is: any punctuation matches any punctuation,
// numbers may have fewer digits, and the input may stop before the time elements.

#include "db/ServerError.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kalmor::db::OracleDates {

// The storage form: "YYYY-MM-DD HH:MM:SS" (sorts and compares as text).
QString toStorage(const QDateTime& value);
// Reads the storage form (also accepts a date without time); nullopt when it is not one.
std::optional<QDateTime> fromStorage(const QString& text);

// Throws the ServerError (ORA-01821) when the format has an unknown element.
void checkFormat(const QString& format);
// Formats a date; throws ServerError ORA-01821 for a bad format.
QString format(const QDateTime& value, const QString& format);
// Parses text with a format; throws ServerError (ORA-01861, 01858, 01843, 01847, ...).
QDateTime parse(const QString& text, const QString& format);

} // namespace kalmor::db::OracleDates
