/*
 * Builds the texts of the session commands offered on the environment panel: one fixed table of
 * Alter Session parameters, shared by reference, and functions that turn a chosen item and value
 * into a statement. The window fills its parameter list from this table in order, so a list index
 * is also an index into the table, and alterSessionCommand relies on that. Nothing here touches a
 * database; currentValueStatement only writes the query the window runs.
 */
#include "diag/SessionCommands.h"

namespace kalmor {

namespace {

// The only value of ENABLE and DISABLE; the window writes it into the new-value box and locks that
// box when fixedValue is set.
const QString kFixedValue = QStringLiteral("COMMIT IN PROCEDURE");

} // namespace

const std::vector<AlterSessionParameter>& alterSessionParameters()
{
    // Built by the lambda on the first call only; later calls return the same vector.
    static const std::vector<AlterSessionParameter> parameters = [] {
        const QStringList boolean = {QStringLiteral("TRUE"), QStringLiteral("FALSE")};
        // A freely typed parameter: no choices and not fixed. It shows the session's current value
        // only when current is true, as for the NLS items.
        const auto typed = [](const char* item, bool current) {
            return AlterSessionParameter{QLatin1String(item), {}, current, false};
        };
        return std::vector<AlterSessionParameter>{
            {QStringLiteral("Set SQL_TRACE"), boolean, false, false},
            {QStringLiteral("Set GLOBAL_NAMES"), boolean, false, false},
            typed("Set NLS_LANGUAGE", true),
            typed("Set NLS_TERRITORY", true),
            typed("Set NLS_DATE_FORMAT", true),
            typed("Set NLS_DATE_LANGUAGE", true),
            typed("Set NLS_NUMERIC_CHARACTERS", true),
            typed("Set NLS_ISO_CURRENCY", true),
            typed("Set NLS_CURRENCY", true),
            typed("Set NLS_SORT", true),
            {QStringLiteral("Set OPTIMIZER_GOAL"),
             {QStringLiteral("FIRST_ROWS"), QStringLiteral("ALL_ROWS"), QStringLiteral("RULE"), QStringLiteral("CHOOSE")},
             false, false},
            typed("Set MLS_LABEL_FORMAT", false),
            typed("Set LABEL", false),
            {QStringLiteral("ADVISE"), {QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"), QStringLiteral("NOTHING")}, false, false},
            typed("CLOSE DATABASE LINK", false),
            {QStringLiteral("ENABLE"), {kFixedValue}, false, true},
            {QStringLiteral("DISABLE"), {kFixedValue}, false, true},
        };
    }();
    return parameters;
}

QStringList setTransactionItems()
{
    return {QStringLiteral("Read Only"), QStringLiteral("Read Write"), QStringLiteral("Use Rollback Segment")};
}

QString setTransactionCommand(const QString& item, const QString& segmentName)
{
    // Only the third item takes the segment name, written bare after the item. "Use Rollback
    // Segment" with RBS1 gives a third line "   Set Transaction Use Rollback Segment RBS1;". The
    // name is ignored for the other two items.
    if (item == setTransactionItems().at(2))
        return QStringLiteral("Begin\r\n   Commit;\r\n   Set Transaction %1 %2;\r\nEnd;").arg(item, segmentName);
    return QStringLiteral("Begin    Commit;    Set Transaction %1; End;").arg(item);
}

QString alterSessionCommand(int index, const QString& value)
{
    const auto& parameters = alterSessionParameters();
    // An empty value, or an index outside the table, gives an empty string.
    if (value.isEmpty() || index < 0 || index >= int(parameters.size()))
        return QString();
    const QString& item = parameters[std::size_t(index)].item;
    // Items without "Set " take the value bare: ADVISE with COMMIT gives "Alter Session ADVISE
    // COMMIT".
    if (!item.startsWith(QLatin1String("Set ")))
        return QStringLiteral("Alter Session %1 %2").arg(item, value);
    // The match is case-sensitive, so "true" is quoted. Set NLS_DATE_FORMAT with DD/MM/YYYY gives
    // "Alter Session Set NLS_DATE_FORMAT = 'DD/MM/YYYY'".
    const bool keyword = value == QLatin1String("TRUE") || value == QLatin1String("FALSE");
    const QString shown = keyword ? value
                                  : QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''"))
            + QLatin1Char('\'');
    return QStringLiteral("Alter Session %1 = %2").arg(item, shown);
}

QString currentValueStatement(const QString& item)
{
    QString parameter = item;
    // "Set NLS_SORT" gives "... Where parameter = 'NLS_SORT'"; an item without the prefix is used
    // whole.
    if (parameter.startsWith(QLatin1String("Set ")))
        parameter.remove(0, 4);
    return QStringLiteral("Select value from") + QStringLiteral(" v$nls_parameters")
        + QStringLiteral(" Where parameter = ") + QLatin1Char('\'') + parameter + QLatin1Char('\'');
}

} // namespace kalmor
