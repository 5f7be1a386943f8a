/*
 * Fetches the next value of a named database sequence as a 32-bit key. ldNextIdSeq checks the name
 * against an identifier pattern and builds a SELECT of its nextval. It runs the statement on the
 * database inside ldHandleSqlOr, so any failure is reported and answers 0. toKey then converts the
 * single NEXTVAL field, refusing null, non-numeric and out-of-range values with separate VbErrors.
 */
#include "ld/SequenceKeys.h"

#include "db/Dynaset.h"
#include "ld/OraObjects.h"
#include "ld/SqlErrors.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace kalmor {

namespace {

// The name is written into the statement, so only identifiers may pass.
bool isSequenceName(const QString& name)
{
    static const QRegularExpression identifier(
        QStringLiteral(R"(^[A-Za-z][A-Za-z0-9_$#]*(\.[A-Za-z][A-Za-z0-9_$#]*)?$)"));
    return identifier.match(name).hasMatch();
}

qint32 toKey(const QVariant& value)
{
    if (value.isNull())
        throw VbError(VbErr::InvalidUseOfNull);
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw VbError(VbErr::TypeMismatch);
    // std::nearbyint rounds in the current rounding mode, which by default sends halves to the
    // even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(number);
    // The range test runs on the rounded double, so 2147483647.4 passes as 2147483647 while
    // 2147483648 raises Overflow.
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        throw VbError(VbErr::Overflow);
    return qint32(rounded);
}

} // namespace

qint32 ldNextIdSeq(const QString& sequenceName)
{
    // Declared outside the body because the handler holds a reference to it and reads the
    // statement text only after a failure.
    QString sql;
    return ldHandleSqlOr("LD.BAS", "ldNextIdSeq", sql, qint32(0), [&] {
        if (!isSequenceName(sequenceName))
            throw VbError::withDetail(VbErr::InvalidArgument, QStringLiteral("sequência '%1'").arg(sequenceName));
        sql = QStringLiteral("SELECT ") + sequenceName + QStringLiteral(".nextval from sys.dual");
        db::Database& database = ldDatabase();
        // Cleared first so that a server error number read after a failure belongs to this
        // statement and not to an earlier one.
        database.LastServerErrReset();
        const auto dynaset = database.DbCreateDynaset(sql, db::DynasetOption::Default);
        return toKey(dynaset->Fields(QStringLiteral("NEXTVAL")).Value());
    });
}

} // namespace kalmor
