/*
 * Splits account texts of the form user/password@database out of a command line, and gives back
 * the command line those texts are read from. ParseConnectString works on the plain text that
 * AccountCommandLine returns; a line that begins with "E" is unscrambled first.
 */
#include "app/ConnectString.h"

#include "app/TextScramble.h"
#include "util/CommandLine.h"

namespace kalmor {

ConnectParts ParseConnectString(const QString& marker, const QString& text)
{
    ConnectParts parts;
    qsizetype start = 0;
    if (!marker.isEmpty()) {
        const qsizetype found = text.indexOf(marker, 0, Qt::CaseInsensitive);
        if (found < 0)
            return parts;
        start = found + marker.size();
    }
    // Only the text up to the next blank counts: for "/U=scott/tiger@prod /I=x" the value is
    // "scott/tiger@prod".
    qsizetype end = text.indexOf(QLatin1Char(' '), start);
    if (end < 0)
        end = text.size();
    const QString value = text.mid(start, end - start);

    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        parts.user = value.trimmed();
        return parts;
    }
    parts.user = value.left(slash).trimmed();
    const QString rest = value.mid(slash + 1);
    // The "@" is searched for only after the first slash, so "a@b/c@d" gives user "a@b", password
    // "c" and database "d".
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    if (at < 0) {
        parts.password = rest.trimmed();
        return parts;
    }
    parts.password = rest.left(at).trimmed();
    parts.database = rest.mid(at + 1).trimmed();
    return parts;
}

QString AccountCommandLine(const QString& commandLine)
{
    if (!commandLine.startsWith(QLatin1Char('E')))
        return commandLine;
    QString scrambled = commandLine.mid(1);
    const qsizetype blank = scrambled.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        scrambled.truncate(blank);
    return UnscrambleText(scrambled);
}

QString AccountCommandLine() { return AccountCommandLine(CommandLine::text()); }

} // namespace kalmor
