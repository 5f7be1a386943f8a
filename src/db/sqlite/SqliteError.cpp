#include "db/sqlite/SqliteError.h"

#include "db/sqlite/SqliteHandles.h"

#include "db/OracleMessages.h"

#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

namespace kalmor::db::sqlite {

namespace {

const QString kOwner = QStringLiteral("KALMOR");

// The name of the unique index behind "UNIQUE constraint failed: T.A, T.B".
QString uniqueConstraintName(sqlite3* db, const QString& message, int rc)
{
    // Some messages name the index directly ("index 'X'"); that name is used uppercased, with no
    // query.
    static const QRegularExpression indexForm(QStringLiteral("index '([^']+)'"));
    if (auto match = indexForm.match(message); match.hasMatch())
        return match.captured(1).toUpper();
    // Otherwise the list after the colon is read: "UNIQUE constraint failed: emp.a, emp.b" gives
    // table "emp" (taken from the last item) and columns A and B.
    const QString list = message.section(QLatin1Char(':'), 1).trimmed();
    QString table;
    QStringList columns;
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        table = item.trimmed().section(QLatin1Char('.'), 0, 0);
        columns << item.trimmed().section(QLatin1Char('.'), 1).toUpper();
    }
    // No table could be read from the message, so a generic name is used instead of a query.
    if (table.isEmpty())
        return QStringLiteral("SYS_UK");
    // A primary key is named TABLE_PK without looking at the indexes.
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return table.toUpper() + QStringLiteral("_PK");
    // Sorted so that the comparison with each index's sorted columns ignores column order.
    columns.sort();

    // Runs a query and hands each row to onRow; a statement that fails to prepare yields no rows,
    // which leaves the fallback name below.
    auto query = [&](const QString& sql, auto onRow) {
        StatementHandle statement;
        if (prepareStatement(db, sql.toUtf8().constData(), -1, statement) == SQLITE_OK)
            while (sqlite3_step(statement.get()) == SQLITE_ROW)
                onRow(statement.get());
    };
    auto text = [](sqlite3_stmt* s, int c) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c))); };
    const QString quotedTable = QString(table).replace(QLatin1Char('\''), QStringLiteral("''"));
    QString found;
    query(QStringLiteral("SELECT name, origin FROM pragma_index_list('%1') WHERE \"unique\" = 1").arg(quotedTable),
          [&](sqlite3_stmt* s) {
              // The first matching unique index wins, and later rows are skipped.
              if (!found.isEmpty())
                  return;
              const QString index = text(s, 0);
              const QString origin = text(s, 1);
              QStringList indexColumns;
              query(QStringLiteral("SELECT name FROM pragma_index_info('%1')").arg(QString(index).replace(QLatin1Char('\''), QStringLiteral("''"))),
                    [&](sqlite3_stmt* c) { indexColumns << text(c, 0).toUpper(); });
              indexColumns.sort();
              // Only an index on exactly the violated columns, taken as a set, counts.
              if (indexColumns != columns)
                  return;
              // Indexes from a primary key (origin "pk") and SQLite's automatic ones
              // (sqlite_autoindex…) get table-based names; any other index is reported under its
              // own name.
              if (origin == QLatin1String("pk"))
                  found = table.toUpper() + QStringLiteral("_PK");
              else if (index.startsWith(QLatin1String("sqlite_autoindex")))
                  found = table.toUpper() + QStringLiteral("_UK");
              else
                  found = index.toUpper();
          });
    return found.isEmpty() ? table.toUpper() + QStringLiteral("_UK") : found;
}

// The text after the first colon, for example "NOT NULL constraint failed: emp.name" gives
// "emp.name".
QString afterColon(const QString& message)
{
    return message.section(QLatin1Char(':'), 1).trimmed();
}

} // namespace

SqliteError::SqliteError(int code, const QString& message, const QString& context)
    : VbError(VbErr::Automation, context.isEmpty() ? message : QStringLiteral("%1: %2").arg(context, message))
    , m_code(code)
    , m_message(message)
{
}

SqliteError SqliteError::lastOn(sqlite3* db, const QString& context)
{
    if (!db)
        return SqliteError(SQLITE_NOMEM, QStringLiteral("out of memory"), context);
    return SqliteError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), context);
}

SqliteError SqliteError::ofCode(int rc, const QString& context)
{
    return SqliteError(rc, QString::fromUtf8(sqlite3_errstr(rc)), context);
}

ServerError mapSqliteError(sqlite3* db, const SqliteError& failure, int offset, bool dml, bool deleting,
                           bool compile)
{
    const int rc = failure.code();
    const QString& message = failure.message();
    // Errors raised by the schema's own code in the Oracle form are taken as they are.
    static const QRegularExpression oracleForm(QStringLiteral("^ORA-(\\d{5}): "));
    // A trigger's RAISE with "ORA-20001: …" yields number 20001, with the message kept unchanged
    // as the text.
    if (auto match = oracleForm.match(message); match.hasMatch()) {
        ServerError error;
        error.number = match.captured(1).toInt();
        error.text = message;
        // Within DML, numbers 20000 to 20999 are reported under 604, with 604's line placed above
        // the original message.
        if (dml && error.number >= 20000 && error.number <= 20999) {
            error.text = oracleLine(604) + QLatin1Char('\n') + message;
            error.number = 604;
        }
        return error;
    }

    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE (2067) & 0xff
    // = 19, which is SQLITE_CONSTRAINT.
    const int primary = rc & 0xff;
    ServerError error;
    if (primary == SQLITE_CONSTRAINT) {
        switch (rc) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            error = ServerError::oracle(1, oracleMessage(1)
                                               .arg(kOwner, uniqueConstraintName(db, message, rc)));
            break;
        case SQLITE_CONSTRAINT_NOTNULL: {
            // The column comes as TABLE.COLUMN and is split into the two arguments of message
            // 1400.
            const QString column = afterColon(message);
            error = ServerError::oracle(1400, oracleMessage(1400)
                                                  .arg(kOwner, column.section(QLatin1Char('.'), 0, 0).toUpper(),
                                                       column.section(QLatin1Char('.'), 1).toUpper()));
            break;
        }
        case SQLITE_CONSTRAINT_CHECK: {
            // SQLite keeps no declared text length: the schema checks each one with a
            // constraint named LEN$TABLE$COLUMN, reported as Oracle reports the length.
            const QString name = afterColon(message).toUpper();
            // "LEN$EMP$NAME" splits into three parts and gives 12899 naming EMP and NAME; any
            // other name gives 2290 naming the constraint itself.
            const QStringList lengthCheck = name.split(QLatin1Char('$'));
            if (lengthCheck.size() == 3 && lengthCheck[0] == QLatin1String("LEN"))
                error = ServerError::oracle(12899, (oracleMessage(12899) + QStringLiteral(" \"%1\".\"%2\".\"%3\""))
                                                       .arg(kOwner, lengthCheck[1], lengthCheck[2]));
            else
                error = ServerError::oracle(2290, oracleMessage(2290).arg(kOwner, name));
            break;
        }
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            // The message names no foreign key, so SYS_FK is used; a delete that leaves child rows
            // gets 2292, and any other statement gets 2291.
            error = deleting ? ServerError::oracle(2292, oracleMessage(2292).arg(kOwner, QStringLiteral("SYS_FK")))
                             : ServerError::oracle(2291, oracleMessage(2291).arg(kOwner, QStringLiteral("SYS_FK")));
            break;
        case SQLITE_CONSTRAINT_TRIGGER:
            // A trigger's RAISE whose text lacks the ORA- prefix becomes 20000 with the raw
            // message, wrapped under 604 inside DML as above.
            error = ServerError::oracle(20000, message);
            if (dml) {
                error.text.prepend(oracleLine(604) + QLatin1Char('\n'));
                error.number = 604;
            }
            break;
        default:
            error = ServerError::oracle(2290, oracleMessage(2290).arg(kOwner, QStringLiteral("SYS_CK")));
            break;
        }
    } else if (message.startsWith(QLatin1String("no such table:"))) {
        error = ServerError::oracle(942);
    } else if (message.startsWith(QLatin1String("no such column:")) || message.startsWith(QLatin1String("no such function:"))) {
        error = ServerError::oracle(904, oracleMessage(904).arg(afterColon(message).toUpper()));
    } else if (message.contains(QLatin1String("has no column named"))) {
        // "table emp has no column named X" gives 904 naming X.
        error = ServerError::oracle(904, oracleMessage(904)
                                             .arg(message.section(QLatin1String("has no column named"), 1).trimmed().toUpper()));
    } else if (message.startsWith(QLatin1String("wrong number of arguments to function"))) {
        error = ServerError::oracle(909);
    } else if (message.contains(QLatin1String("syntax error"))) {
        // A syntax error at offset 0 is read as an unknown statement (900); any other offset,
        // including -1, gives 933.
        error = offset == 0 ? ServerError::oracle(900)
                            : ServerError::oracle(933);
    } else if (message.contains(QLatin1String("incomplete input"))) {
        error = ServerError::oracle(921);
    } else if (message.startsWith(QLatin1String("unrecognized token"))) {
        error = ServerError::oracle(911);
    } else if (message.startsWith(QLatin1String("ambiguous column name"))) {
        error = ServerError::oracle(918);
    } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        error = ServerError::oracle(54);
    } else if (primary == SQLITE_READONLY) {
        error = ServerError::oracle(16000);
    } else if (primary == SQLITE_NOTADB) {
        // A file that is not a database gets 1122 with a second line, 1210.
        error = ServerError::oracle(1122);
        error.addLine(oracleLine(1210));
    } else if (primary == SQLITE_CORRUPT) {
        error = ServerError::oracle(1578);
    } else if (primary == SQLITE_FULL) {
        error = ServerError::oracle(1653);
    } else if (primary == SQLITE_IOERR) {
        error = ServerError::oracle(1114);
    } else if (primary == SQLITE_CANTOPEN) {
        error = ServerError::oracle(1157);
    } else if (primary == SQLITE_AUTH || primary == SQLITE_PERM) {
        error = ServerError::oracle(1031);
    } else if (primary == SQLITE_MISMATCH) {
        error = ServerError::oracle(1722);
    } else if (primary == SQLITE_TOOBIG) {
        error = ServerError::oracle(1489);
    } else {
        // Anything unrecognised becomes 600, with "sqlite" and the extended code as its arguments.
        error = ServerError::oracle(600, oracleMessage(600).arg(QStringLiteral("sqlite")).arg(rc));
    }
    Q_UNUSED(compile);
    error.addLine(QStringLiteral("SQLite: %1").arg(message));
    // An unknown offset (-1) and offset 0 both give position 0.
    error.position = offset > 0 ? offset : 0;
    return error;
}

} // namespace kalmor::db::sqlite
