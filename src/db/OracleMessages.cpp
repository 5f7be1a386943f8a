/*
 * Keeps the Oracle error texts in one constant table sorted by number and finds them by binary
 * search. oracleMessage returns a text with its %N markers untouched; oracleLine adds the padded
 * "ORA-" number in front.
 */
#include "db/OracleMessages.h"

#include <algorithm>
#include <iterator>

namespace kalmor::db {

namespace {

// One table entry: the Oracle number and its message text, which may hold %1, %2 markers.
struct Message {
    int number;
    const char* text;
};

// Sorted by number.
constexpr Message kMessages[] = {
    {1, "unique constraint (%1.%2) violated"},
    {34, "cannot %1 in current PL/SQL session"},
    {54, "resource busy and acquire with NOWAIT specified or timeout expired"},
    {60, "deadlock detected while waiting for resource"},
    {96, "invalid value %1 for parameter %2, must be from among %3"},
    {600, "internal error code, arguments: [%1], [%2]"},
    {604, "error occurred at recursive SQL level 1"},
    {900, "invalid SQL statement"},
    {904, "\"%1\": invalid identifier"},
    {909, "invalid number of arguments"},
    {911, "invalid character"},
    {918, "column ambiguously defined"},
    {921, "unexpected end of SQL command"},
    {922, "missing or invalid option"},
    {932, "inconsistent datatypes"},
    {933, "SQL command not properly ended"},
    {938, "not enough arguments for function"},
    {942, "table or view does not exist"},
    {1008, "not all variables bound"},
    {1013, "user requested cancel of current operation"},
    {1017, "invalid username/password; logon denied"},
    {1031, "insufficient privileges"},
    {1034, "ORACLE not available"},
    {1114, "IO error writing block to file"},
    {1122, "database file 1 failed verification check"},
    {1157, "cannot identify/lock data file - see DBWR trace file"},
    {1210, "data file header is media corrupt"},
    {1400, "cannot insert NULL into (\"%1\".\"%2\".\"%3\")"},
    {1438, "value larger than specified precision allowed for this column"},
    {1453, "SET TRANSACTION must be first statement of transaction"},
    {1456, "may not perform insert/delete/update operation inside a READ ONLY transaction"},
    {1476, "divisor is equal to zero"},
    {1489, "result of string concatenation is too long"},
    {1534, "rollback segment '%1' doesn't exist"},
    {1578, "ORACLE data block corrupted"},
    {1653, "unable to extend table"},
    {1722, "invalid number"},
    {1821, "date format not recognized"},
    {1830, "date format picture ends before converting entire input string"},
    {1840, "input value not long enough for date format"},
    {1841, "(full) year must be between -4713 and +9999, and not be 0"},
    {1843, "not a valid month"},
    {1847, "day of month must be between 1 and last day of month"},
    {1849, "hour must be between 1 and 12"},
    {1850, "hour must be between 0 and 23"},
    {1851, "minutes must be between 0 and 59"},
    {1852, "seconds must be between 0 and 59"},
    {1855, "AM/A.M. or PM/P.M. required"},
    {1858, "a non-numeric character was found where a numeric was expected"},
    {1861, "literal does not match format string"},
    {2003, "invalid USERENV parameter"},
    {2081, "database link is not open"},
    {2091, "transaction rolled back"},
    {2248, "invalid option for ALTER SESSION"},
    {2289, "sequence does not exist"},
    {2290, "check constraint (%1.%2) violated"},
    {2291, "integrity constraint (%1.%2) violated - parent key not found"},
    {2292, "integrity constraint (%1.%2) violated - child record found"},
    {3113, "end-of-file on communication channel"},
    {3114, "not connected to ORACLE"},
    {6512, "at line %1"},
    {6550, "line %1, column %2:"},
    {8002, "sequence %1.CURRVAL is not yet defined in this session"},
    {8177, "can't serialize access for this transaction"},
    {12154, "TNS:could not resolve the connect identifier specified"},
    {12899, "value too large for column"},
    {16000, "database open for read-only access"},
};

// lower_bound below depends on this order; adding an entry out of number order stops the build
// here instead of making lookups miss.
static_assert(std::is_sorted(std::begin(kMessages), std::end(kMessages),
                             [](const Message& a, const Message& b) { return a.number < b.number; }));

} // namespace

QString oracleMessage(int number)
{
    // Finds the first entry whose number is not below the one asked for, which is the match when
    // the number is in the table.
    const auto found = std::lower_bound(std::begin(kMessages), std::end(kMessages), number,
                                        [](const Message& m, int n) { return m.number < n; });
    // A number past the table's end or falling between entries gives the empty text.
    if (found == std::end(kMessages) || found->number != number)
        return {};
    return QString::fromUtf8(found->text);
}

QString oracleLine(int number)
{
    // The number is zero-padded to five digits, so 1017 gives "ORA-01017: invalid
    // username/password; logon denied". The message replaces %2 after %1 is filled, so its own
    // markers stay in place for a later arg; an unknown number leaves just "ORA-NNNNN: ".
    return QStringLiteral("ORA-%1: %2").arg(number, 5, 10, QLatin1Char('0')).arg(oracleMessage(number));
}

} // namespace kalmor::db
