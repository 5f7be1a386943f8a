#include "util/CommandParameter.h"

#include "util/CommandLine.h"

namespace kalmor {

QString GetCommandParameter(const QString& name)
{
    // The rule of LeParametroEmString: no name, no value (not whatever follows a "/=").
    if (name.isEmpty())
        return QString();
    const QString line = CommandLine::text();
    const QString marker = QLatin1Char('/') + name + QLatin1Char('=');
    const qsizetype at = line.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const qsizetype start = at + marker.size();
    const qsizetype blank = line.indexOf(QLatin1Char(' '), start);
    return blank < 0 ? line.mid(start) : line.mid(start, blank - start);
}

} // namespace kalmor
