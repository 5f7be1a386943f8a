// The Oracle functions every SQLite connection offers (see SqliteAdmin.h for the list).
// SQLite's own upper/lower/NOCASE fold only ASCII letters, so they are replaced by
// functions on QString, which fold accented letters too.

#include "db/OracleDates.h"
#include "db/OracleMessages.h"
#include "db/sqlite/SqliteConnection.h"
#include "util/Clock.h"

#include <QLocale>
#include <QSysInfo>

#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace kalmor::db::sqlite {

namespace {

// The pointer is the user data that registerOracleFunctions passes to sqlite3_create_function_v2,
// so every function registered there can reach its connection's session context.
SqliteConnection* connectionOf(sqlite3_context* context)
{
    return static_cast<SqliteConnection*>(sqlite3_user_data(context));
}

bool isNull(sqlite3_value* value) { return sqlite3_value_type(value) == SQLITE_NULL; }

QString textOf(sqlite3_value* value)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

bool isNumber(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed when this returns.
void resultText(sqlite3_context* context, const QString& text)
{
    if (text.isEmpty()) {   // the empty text is NULL
        sqlite3_result_null(context);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Only the error's text reaches SQLite; it becomes the message of the failing statement.
void resultError(sqlite3_context* context, const ServerError& error)
{
    const QByteArray utf8 = error.text.toUtf8();
    sqlite3_result_error(context, utf8.constData(), int(utf8.size()));
}

// A date argument: the storage form.
std::optional<QDateTime> dateOf(sqlite3_value* value)
{
    // Only TEXT values can be dates, so a number is never read as one; text counts as a date only
    // when OracleDates::fromStorage yields a value.
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    return OracleDates::fromStorage(textOf(value));
}

// NULL stays NULL. A number is folded as its text, so upper(12) gives the text '12', and an empty
// result becomes NULL through resultText.
void changeCase(sqlite3_context* context, int, sqlite3_value** argv, bool upper)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = textOf(argv[0]);
    resultText(context, upper ? text.toUpper() : text.toLower());
}

void upperFunction(sqlite3_context* c, int n, sqlite3_value** v) { changeCase(c, n, v, true); }
void lowerFunction(sqlite3_context* c, int n, sqlite3_value** v) { changeCase(c, n, v, false); }

// Collation registered as KALMOR_NOCASE: both sides are decoded from UTF-8, and the sign of the
// case-insensitive QString comparison gives SQLite its order.
int noCaseCollation(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    const QString left = QString::fromUtf8(static_cast<const char*>(a), lengthA);
    const QString right = QString::fromUtf8(static_cast<const char*>(b), lengthB);
    return left.compare(right, Qt::CaseInsensitive);
}

// A byte below 0x80 is a whole ASCII character, one UTF-8 byte and one UTF-16 unit, which is what
// lets padFunction count bytes.
bool isAscii(const unsigned char* bytes, int size)
{
    for (int i = 0; i < size; ++i)
        if (bytes[i] >= 0x80)
            return false;
    return true;
}

// RPAD and LPAD on any text, through QString.
void pad(sqlite3_context* context, int argc, sqlite3_value** argv, bool right)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = textOf(argv[0]);
    const qint64 length = sqlite3_value_int64(argv[1]);
    const QString filler = argc > 2 ? textOf(argv[2]) : QStringLiteral(" ");
    // A length outside 1..32767 or an empty filler gives NULL rather than text.
    if (length <= 0 || filler.isEmpty() || length > 32767) {
        sqlite3_result_null(context);
        return;
    }
    // Too-long text is cut from its end for both pads: LPAD('abcdef', 3) and RPAD('abcdef', 3)
    // both give 'abc'.
    if (text.size() >= length) {
        resultText(context, text.left(length));
        return;
    }
    QString padding;
    // The filler is repeated until it covers the gap, then cut: filler 'xy' and a gap of 3 build
    // 'xyxy', truncated to 'xyx'.
    while (padding.size() < length - text.size())
        padding += filler;
    padding.truncate(length - text.size());
    resultText(context, right ? text + padding : padding + text);
}

void padFunction(sqlite3_context* context, int argc, sqlite3_value** argv, bool right)
{
    // NULL is checked before any bytes are read, because the byte path below would treat a NULL as
    // empty text.
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
        sqlite3_result_null(context);
        return;
    }
    // Lengths count UTF-16 units, as Oracle's count characters of the database's character
    // set; for ASCII text and filler (codes, mostly) those are the UTF-8 bytes, so the
    // result is made from the bytes without going through QString.
    const qint64 length = sqlite3_value_int64(argv[1]);
    const auto* textBytes = sqlite3_value_text(argv[0]);
    const int textSize = sqlite3_value_bytes(argv[0]);
    const auto* fillerBytes = argc > 2 ? sqlite3_value_text(argv[2]) : reinterpret_cast<const unsigned char*>(" ");
    const int fillerSize = argc > 2 ? sqlite3_value_bytes(argv[2]) : 1;
    if (length <= 0 || fillerSize == 0 || length > 32767) {
        sqlite3_result_null(context);
        return;
    }
    // Any byte at or above 0x80 sends the call to pad, where lengths are counted in UTF-16 units
    // instead of bytes.
    if (!isAscii(textBytes, textSize) || !isAscii(fillerBytes, fillerSize)) {
        pad(context, argc, argv, right);
        return;
    }
    if (textSize >= length) {
        sqlite3_result_text(context, reinterpret_cast<const char*>(textBytes), int(length), SQLITE_TRANSIENT);
        return;
    }
    // Exactly length bytes with no terminator: sqlite3_result_text64 is given the size explicitly.
    auto* out = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(length)));
    if (!out) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const qint64 paddingSize = length - textSize;
    // Example: RPAD('ab', 5, 'xy') copies 'ab' to the start and fills the 3 bytes after it with
    // 'xyx', giving 'abxyx'; LPAD fills the front instead and gives 'xyxab'.
    char* padding = right ? out + textSize : out;
    std::memcpy(right ? out : out + paddingSize, textBytes, size_t(textSize));
    for (qint64 i = 0; i < paddingSize; ++i)
        padding[i] = char(fillerBytes[i % fillerSize]);
    // Ownership of out passes to SQLite, which frees it with sqlite3_free when done, including
    // when the result cannot be used.
    sqlite3_result_text64(context, out, sqlite3_uint64(length), sqlite3_free, SQLITE_UTF8);
}

void rpadFunction(sqlite3_context* c, int n, sqlite3_value** v) { padFunction(c, n, v, true); }
void lpadFunction(sqlite3_context* c, int n, sqlite3_value** v) { padFunction(c, n, v, false); }

void instrFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // Any NULL argument, the start or occurrence included, makes the result NULL.
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) {
            sqlite3_result_null(context);
            return;
        }
    const QString text = textOf(argv[0]);
    const QString part = textOf(argv[1]);
    const qint64 start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
    const qint64 occurrence = argc > 3 ? sqlite3_value_int64(argv[3]) : 1;
    // A start of 0 or an occurrence below 1 finds nothing, so the result is 0 rather than an
    // error.
    if (start == 0 || occurrence < 1) {
        sqlite3_result_int64(context, 0);
        return;
    }
    qint64 found = -1;
    if (start > 0) {
        // Forward search from the 1-based start. INSTR('banana', 'an', 1, 2): the first match is
        // found at index 1, the search resumes at 2 and finds index 3, so the result is 4.
        qsizetype from = start - 1;
        for (qint64 k = 0; k < occurrence; ++k) {
            found = text.indexOf(part, from);
            if (found < 0)
                break;
            from = found + 1;
        }
    } else {
        // A negative start counts back from the end and searches leftwards. INSTR('banana', 'an',
        // -1, 2): from = 5 finds index 3, then from = 2 finds index 1, so the result is 2.
        qsizetype from = text.size() + start;
        for (qint64 k = 0; k < occurrence; ++k) {
            found = from < 0 ? -1 : text.lastIndexOf(part, from);
            if (found < 0)
                break;
            from = found - 1;
        }
    }
    // Converts the 0-based index to 1-based; a search that ran out of matches gives 0.
    sqlite3_result_int64(context, found < 0 ? 0 : found + 1);
}

// NULL equals only NULL here. Two numbers compare as doubles, so 1 matches 1.0; any other pair
// compares as text.
bool sameValue(sqlite3_value* a, sqlite3_value* b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    if (isNumber(a) && isNumber(b))
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    return textOf(a) == textOf(b);
}

void decodeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // DECODE needs at least an expression, one search value and its result, so fewer arguments
    // fail with Oracle error 938.
    if (argc < 3) {
        resultError(context, ServerError::oracle(938));
        return;
    }
    // Search/result pairs start at argument 1. DECODE(x, a, ra, b, rb, d) has argc 6: pairs are
    // tried at i = 1 and 3, the loop stops at i = 5, and argv[5] is the default. With argc 5, i
    // ends at 5 and the result is NULL.
    int i = 1;
    for (; i + 1 < argc; i += 2)
        if (sameValue(argv[0], argv[i])) {
            // The matched argument is returned as it is, keeping its type.
            sqlite3_result_value(context, argv[i + 1]);
            return;
        }
    if (i < argc)
        sqlite3_result_value(context, argv[i]);
    else
        sqlite3_result_null(context);
}

// Oracle's ||: a NULL operand counts as the empty text, and an empty result is NULL.
// Joined as the UTF-8 bytes SQLite holds: the text is the same as through QString.
void concatFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // First pass: sums the UTF-8 sizes of the non-NULL operands. 'ab' || NULL || 12 gives 2 + 0 +
    // 2 = 4 bytes, 'ab12'.
    qsizetype size = 0;
    for (int i = 0; i < argc; ++i)
        if (!isNull(argv[i])) {
            sqlite3_value_text(argv[i]);   // numbers become their text before their size is read
            size += sqlite3_value_bytes(argv[i]);
        }
    // All operands NULL or empty: the result is NULL, not ''.
    if (size == 0) {
        sqlite3_result_null(context);
        return;
    }
    // One buffer of the summed size; the second pass copies each operand at its offset, and SQLite
    // frees the buffer with sqlite3_free.
    auto* text = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(size)));
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    qsizetype at = 0;
    for (int i = 0; i < argc; ++i)
        if (!isNull(argv[i])) {
            const int bytes = sqlite3_value_bytes(argv[i]);
            std::memcpy(text + at, sqlite3_value_text(argv[i]), size_t(bytes));
            at += bytes;
        }
    sqlite3_result_text64(context, text, sqlite3_uint64(size), sqlite3_free, SQLITE_UTF8);
}

void nvlFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    // The chosen argument is passed through unchanged, keeping its type: NVL(NULL, 5) gives the
    // integer 5.
    sqlite3_result_value(context, isNull(argv[0]) ? argv[1] : argv[0]);
}

QString numberText(double value, int decimals)
{
    // The C locale always writes '.' as the decimal mark, whatever the system locale.
    return QLocale::c().toString(value, 'f', decimals);
}

void toCharFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    // The cases are tried in order: a date in storage form, a number with a format, a float, and
    // then any value as text.
    SqliteConnection* connection = connectionOf(context);
    try {
        if (auto date = dateOf(argv[0])) {
            // A missing or NULL format falls back to the session's nlsDateFormat, which is why the
            // one-argument form is registered as not deterministic.
            const QString format = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : connection->context()->nlsDateFormat;
            resultText(context, OracleDates::format(*date, format));
            return;
        }
    } catch (const ServerError& error) {
        resultError(context, error);
        return;
    }
    if (isNumber(argv[0]) && argc > 1 && !isNull(argv[1])) {
        // Number formats: the count of digits after the decimal mark sets the decimals.
        QString format = textOf(argv[1]).toUpper();
        format.remove(QLatin1String("FM"));
        // The later of '.' and 'D' marks the decimals. 'FM999.99' becomes '999.99': the mark is at
        // 3 of 6 characters, so 2 decimals, and 3.14159 gives '3.14'.
        const int mark = std::max(int(format.indexOf(QLatin1Char('.'))), int(format.indexOf(QLatin1Char('D'))));
        const int decimals = mark < 0 ? 0 : int(format.size()) - mark - 1;
        resultText(context, numberText(sqlite3_value_double(argv[0]), decimals));
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
        // A float without a format is written with at most 15 significant digits, so 0.1 prints as
        // '0.1'.
        resultText(context, QString::number(sqlite3_value_double(argv[0]), 'g', 15));
        return;
    }
    resultText(context, textOf(argv[0]));
}

void toDateFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    // An argument that is already a date in storage form, with no format, is returned unchanged
    // instead of being parsed again.
    if (auto date = dateOf(argv[0]); date && argc == 1) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    // As in TO_CHAR, a missing or NULL format means the session's nlsDateFormat.
    const QString format = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : connectionOf(context)->context()->nlsDateFormat;
    try {
        resultText(context, OracleDates::toStorage(OracleDates::parse(textOf(argv[0]), format)));
    } catch (const ServerError& error) {
        resultError(context, error);
    }
}

void toNumberFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    // NULL and numbers are returned as they are; only other values are parsed.
    if (isNull(argv[0]) || isNumber(argv[0])) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    // Surrounding blanks are ignored. Whole numbers stay integers ('42' gives 42), others become
    // doubles ('4.5'), and unparsable text fails with Oracle error 1722.
    const QString text = textOf(argv[0]).trimmed();
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok) {
        sqlite3_result_int64(context, whole);
        return;
    }
    const double value = text.toDouble(&ok);
    if (!ok) {
        resultError(context, ServerError::oracle(1722));
        return;
    }
    sqlite3_result_double(context, value);
}

void truncFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    if (auto date = dateOf(argv[0])) {
        // Without a unit a date is cut to its day at midnight. Month units give the first of the
        // month and year units the first of January; any other unit is also treated as the day.
        const QString unit = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]).toUpper() : QStringLiteral("DD");
        QDate day = date->date();
        if (unit == QLatin1String("MM") || unit == QLatin1String("MON") || unit == QLatin1String("MONTH"))
            day = QDate(day.year(), day.month(), 1);
        else if (unit == QLatin1String("YYYY") || unit == QLatin1String("YEAR") || unit == QLatin1String("YY"))
            day = QDate(day.year(), 1, 1);
        resultText(context, OracleDates::toStorage(QDateTime(day, QTime(0, 0))));
        return;
    }
    // A NULL or missing places argument reads as 0 and gives an integer. TRUNC(3.789, 2): 378.9 is
    // cut to 378, then divided by 100 to give 3.78.
    const int places = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    const double value = sqlite3_value_double(argv[0]);
    if (places == 0) {
        sqlite3_result_int64(context, qint64(std::trunc(value)));
        return;
    }
    const double scale = std::pow(10.0, places);
    sqlite3_result_double(context, std::trunc(value * scale) / scale);
}

void sysdateFunction(sqlite3_context* context, int, sqlite3_value**)
{
    QDateTime now = Clock::now();
    // Milliseconds are dropped, so the stored text keeps whole seconds.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    resultText(context, OracleDates::toStorage(now));
}

void userenvFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    // A NULL or unrecognised parameter fails with Oracle error 2003; the match is
    // case-insensitive.
    const QString parameter = isNull(argv[0]) ? QString() : textOf(argv[0]).toUpper();
    SqliteConnection* connection = connectionOf(context);
    if (parameter == QLatin1String("SESSIONID"))
        sqlite3_result_int64(context, connection->context()->sessionId);
    else if (parameter == QLatin1String("TERMINAL"))
        resultText(context, QSysInfo::machineHostName());
    else if (parameter == QLatin1String("LANGUAGE"))
        resultText(context, QStringLiteral("AMERICAN_AMERICA.WE8MSWIN1252"));
    else if (parameter == QLatin1String("LANG"))
        resultText(context, QStringLiteral("US"));
    else
        resultError(context, ServerError::oracle(2003));
}

void userFunction(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, connectionOf(context)->context()->user);
}

void nextvalFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    try {
        // nextValue may throw EngineFailure, which is turned into an SQL error so that it never
        // unwinds through SQLite.
        sqlite3_result_int64(context, connectionOf(context)->nextValue(textOf(argv[0])));
    } catch (const EngineFailure& failure) {
        resultError(context, failure.error);
    }
}

void currvalFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    // Reads the session's currentValues by upper-case name without advancing anything; a name
    // missing from that map fails with Oracle error 8002, with the name inserted into its message.
    const QString name = textOf(argv[0]).toUpper();
    const auto& values = connectionOf(context)->context()->currentValues;
    const auto found = values.find(name);
    if (found == values.end()) {
        resultError(context, ServerError::oracle(8002, oracleMessage(8002).arg(name)));
        return;
    }
    sqlite3_result_int64(context, found->second);
}

// One registration: an arguments count of -1 accepts any number of arguments. Deterministic
// functions are flagged to SQLite as giving the same result for the same arguments.
struct FunctionEntry {
    const char* name;
    int arguments;
    bool deterministic;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
};

// One name with two argument counts is registered twice, once per count. Entries that depend on
// the clock, the session or a sequence are marked not deterministic.
const FunctionEntry kFunctions[] = {
    {"upper", 1, true, upperFunction},
    {"lower", 1, true, lowerFunction},
    {"rpad", 2, true, rpadFunction},
    {"rpad", 3, true, rpadFunction},
    {"lpad", 2, true, lpadFunction},
    {"lpad", 3, true, lpadFunction},
    {"instr", 3, true, instrFunction},
    {"instr", 4, true, instrFunction},
    {"decode", -1, true, decodeFunction},
    {"nvl", 2, true, nvlFunction},
    {"ORA_CONCAT", -1, true, concatFunction},
    {"to_char", 1, false, toCharFunction},
    {"to_char", 2, true, toCharFunction},
    {"to_date", 1, false, toDateFunction},
    {"to_date", 2, true, toDateFunction},
    {"to_number", 1, true, toNumberFunction},
    {"trunc", 1, true, truncFunction},
    {"trunc", 2, true, truncFunction},
    {"SYSDATE", 0, false, sysdateFunction},
    {"ORA_SYSDATE", 0, false, sysdateFunction},
    {"ORA_USERENV", 1, false, userenvFunction},
    {"ORA_USER", 0, false, userFunction},
    {"ORA_NEXTVAL", 1, false, nextvalFunction},
    {"ORA_CURRVAL", 1, false, currvalFunction},
};

} // namespace

void registerOracleFunctions(SqliteConnection* connection)
{
    sqlite3* db = connection->handle();
    for (const FunctionEntry& entry : kFunctions) {
        const int flags = SQLITE_UTF8 | (entry.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The connection is the user data of every function, which connectionOf reads back.
        sqlite3_create_function_v2(db, entry.name, entry.arguments, flags, connection, entry.function, nullptr,
                                   nullptr, nullptr);
    }
    // Registers the case-folding collation for the connection's handle under the name
    // KALMOR_NOCASE.
    sqlite3_create_collation_v2(db, "KALMOR_NOCASE", SQLITE_UTF8, nullptr, noCaseCollation, nullptr);
}

} // namespace kalmor::db::sqlite
