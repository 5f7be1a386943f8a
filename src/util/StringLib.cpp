#include "util/StringLib.h"

#include "util/CommandLine.h"
#include "util/UnexpectedError.h"
#include "util/VbError.h"

namespace kalmor {

namespace {

// Positions are kept in 16-bit integers by the suite's rules (1-based).
constexpr qsizetype kLastPosition = 32767;

void checkPosition(qsizetype zeroBasedIndex)
{
    if (zeroBasedIndex + 1 > kLastPosition)
        throw VbError(VbErr::Overflow);
}

bool isBlankChar(QChar c) { return c == QLatin1Char(' '); }

QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankChar(text.at(start)))
        ++start;
    while (end > start && isBlankChar(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString replaceAll(const QString& text, const QString& search, const QString& replacement)
{
    QString result = text;
    // Every pass looks for the first occurrence from the start of the text again. Only
    // text around the replaced part can form a new occurrence, so the search may safely
    // resume search.size() - 1 characters before it. When the replacement itself
    // contains the search text, searching again from the start would never end: the
    // search then resumes after the replacement instead (one left-to-right pass).
    const bool selfMatching = replacement.contains(search, Qt::CaseInsensitive);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = result.indexOf(search, from, Qt::CaseInsensitive);
        if (at < 0)
            return result;
        checkPosition(at);
        result.replace(at, search.size(), replacement);
        from = selfMatching ? at + replacement.size() : qMax<qsizetype>(0, at - search.size() + 1);
    }
}

QString parameterValue(const QString& name, const QString& text)
{
    const QString marker = QLatin1Char('/') + name + QLatin1Char('=');
    const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    checkPosition(at);
    const qsizetype start = at + marker.size();
    const qsizetype blank = text.indexOf(QLatin1Char(' '), start);
    if (blank < 0)
        return text.mid(start);
    checkPosition(blank);
    return text.mid(start, blank - start);
}

} // namespace

QString ReplaceString(const QString& text, const QString& search, const QString& replacement)
{
    if (search.isEmpty() || search == replacement)
        return text;
    try {
        return replaceAll(text, search, replacement);
    } catch (...) {
        ReportUnexpectedError(QStringLiteral("ReplaceString"));
        return QString();
    }
}

QString LeParametroEmString(const QString& name, const QString& text)
{
    if (name.isEmpty())
        return QString();
    try {
        return parameterValue(name, text);
    } catch (...) {
        ReportUnexpectedError(QStringLiteral("LeParametroEmString"));
        return QString();
    }
}

QString ReadCommandLineParameter(const QString& name)
{
    return LeParametroEmString(name, CommandLine::text());
}

QVariant DefaultIfEmpty(const QVariant& value, const QVariant& defaultValue)
{
    if (!value.isValid() || value.isNull())
        return defaultValue;
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return defaultValue;
    return value;
}

bool IsBlank(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    return trimBlanks(value.toString()).isEmpty();
}

QString TrimAtNull(const QString& text)
{
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    return trimBlanks(zero < 0 ? text : text.left(zero));
}

} // namespace kalmor
