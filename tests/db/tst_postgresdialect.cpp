// The PostgreSQL passes over the translator's engine text, each on its own: SQL in, SQL
// out. No server is needed; what the server is sent is pinned here.

#include "db/SqlTokenizer.h"
#include "db/postgres/PostgresDialect.h"

#include <QtTest>

using namespace kalmor::db;
using namespace kalmor::db::postgres;

namespace {

// Passed to returningIdentity as the condition that marks an update of a single row by its
// identity; only an update whose WHERE is this exact condition gets the RETURNING tail.
const QString kIdentityCondition = QStringLiteral("ctid = :ORA_ROWID");
// The exact tail expected after an insert or an update by identity, leading space included,
// because returningIdentity compares the whole rendered text with the input plus this tail.
const QString kReturning = QStringLiteral(" RETURNING ctid, xmin");

// Runs a single pass on its own: the pass gets one empty edit slot per token, and the whole token
// range is rendered with the edits it returns. No other pass touches the text, so each test pins
// that one pass alone.
template <typename Pass>
QString applied(const QString& sql, Pass pass)
{
    const std::vector<SqlToken> tokens = tokenizeSql(sql);
    const TokenEdits edits = pass(tokens, TokenEdits(tokens.size()));
    return dialect::renderEdits(tokens, 0, tokens.size(), edits).text;
}

} // namespace

class TestPostgresDialect : public QObject {
    Q_OBJECT
private slots:
    void likeEscapes_data();
    void likeEscapes();
    void numberBinds();
    void foldingCaseFunctions_data();
    void foldingCaseFunctions();
    void concatFunction_data();
    void concatFunction();
    void derivedTableAliases_data();
    void derivedTableAliases();
    void returningIdentity_data();
    void returningIdentity();
    void allPassesKeepWhereEachTokenCameFrom();
};

// ESCAPE '' goes after the whole right operand of LIKE or NOT LIKE. The operand ends at AND, a
// closing parenthesis, ORDER BY, a comparison operator or the end of the statement. A || chain
// belongs to the operand. A LIKE that already names an ESCAPE is left alone.
void TestPostgresDialect::likeEscapes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("at the end") << "select a from t where a like 'x%'" << "select a from t where a like 'x%' ESCAPE ''";
    QTest::newRow("before the next condition")
        << "select a from t where a like :P and b = 1" << "select a from t where a like :P ESCAPE '' and b = 1";
    QTest::newRow("inside a parenthesis") << "select a from t where (a like 'x')" << "select a from t where (a like 'x' ESCAPE '')";
    QTest::newRow("the operand is a whole expression")
        << "select a from t where a like upper(:P) || '%' order by a"
        << "select a from t where a like upper(:P) || '%' ESCAPE '' order by a";
    QTest::newRow("NOT LIKE") << "select a from t where a not like 'x'" << "select a from t where a not like 'x' ESCAPE ''";
    QTest::newRow("an ESCAPE named stays") << "select a from t where a like 'x!%' escape '!'"
                                           << "select a from t where a like 'x!%' escape '!'";
    // Here the operand is just b: the = ends it, so the escape goes before the comparison and not
    // after c.
    QTest::newRow("before a comparison") << "select a like b = c" << "select a like b ESCAPE '' = c";
}

void TestPostgresDialect::likeEscapes()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(applied(sql, postgres::likeEscapes), expected);
}

// Binds are numbered in order of first appearance, and a repeated name reuses its number: :A is
// $1, :B is $2, and the second :A is $1 again. firstUses holds the character offset where each
// name first appears. "select " is 7 characters long, so :A starts at 7, and :B starts at 27.
void TestPostgresDialect::numberBinds()
{
    const QString sql = QStringLiteral("select :A from t where b = :B or c = :A");
    const std::vector<SqlToken> tokens = tokenizeSql(sql);
    const NumberedBinds numbered = postgres::numberBinds(tokens, TokenEdits(tokens.size()));
    QCOMPARE(dialect::renderEdits(tokens, 0, tokens.size(), numbered.edits).text,
             QStringLiteral("select $1 from t where b = $2 or c = $1"));
    QCOMPARE(numbered.names, (QStringList{"A", "B"}));
    QCOMPARE(numbered.firstUses, (std::vector<int>{7, 27}));
}

void TestPostgresDialect::foldingCaseFunctions_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // Only UPPER and LOWER called as functions are renamed, in any letter case and with or without
    // a space before the parenthesis. A bare word such as a column is not a call, and a
    // schema-qualified name stays the server's own function.
    QTest::newRow("calls") << "select upper(a), Lower (b) from t" << "select ORA_UPPER(a), ORA_LOWER (b) from t";
    QTest::newRow("a column named UPPER stays") << "select upper from t" << "select upper from t";
    QTest::newRow("a qualified function stays") << "select pg_catalog.upper(a) from t" << "select pg_catalog.upper(a) from t";
}

void TestPostgresDialect::foldingCaseFunctions()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(applied(sql, postgres::foldingCaseFunctions), expected);
}

void TestPostgresDialect::concatFunction_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // ORA_CONCAT becomes CONCAT wrapped in NULLIF(..., ''), so a concatenation that comes out
    // empty gives NULL.
    QTest::newRow("one call") << "select ORA_CONCAT(a , 'x') from t" << "select NULLIF(CONCAT(a , 'x'), '') from t";
    // Each closing parenthesis must be matched through the inner calls, so every NULLIF tail
    // closes its own CONCAT and not an inner call's.
    QTest::newRow("nested, with calls inside")
        << "select ORA_CONCAT(f(a), ORA_CONCAT(b, c)) from t"
        << "select NULLIF(CONCAT(f(a), NULLIF(CONCAT(b, c), '')), '') from t";
    // The space before the parenthesis is dropped from the output. A bare ORA_CONCAT with no
    // parenthesis after it is not a call and stays as written.
    QTest::newRow("space before the parenthesis") << "select ORA_CONCAT (a, b)" << "select NULLIF(CONCAT(a, b), '')";
    QTest::newRow("the name alone stays") << "select ORA_CONCAT from t" << "select ORA_CONCAT from t";
}

void TestPostgresDialect::concatFunction()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(applied(sql, postgres::concatFunction), expected);
}

void TestPostgresDialect::derivedTableAliases_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // An unnamed subquery in FROM or JOIN gets ORA_DERIVED_n after its closing parenthesis, before
    // any WHERE or ON. The numbers start at 1 and follow the order of the text, nested subqueries
    // included.
    QTest::newRow("unnamed, at the end") << "select * from (select a from t)" << "select * from (select a from t) ORA_DERIVED_1";
    QTest::newRow("unnamed, before WHERE, numbered in order")
        << "select * from (select a from t) where a in (select a from (select a from u))"
        << "select * from (select a from t) ORA_DERIVED_1 where a in (select a from (select a from u) ORA_DERIVED_2)";
    QTest::newRow("joined subquery") << "select * from t join (select a from u) on 1 = 1"
                                     << "select * from t join (select a from u) ORA_DERIVED_1 on 1 = 1";
    QTest::newRow("named stays") << "select * from (select a from t) x" << "select * from (select a from t) x";
    // A parenthesis around a table name holds no SELECT, so no alias is added.
    QTest::newRow("a parenthesis that is no subquery stays") << "select * from (t)" << "select * from (t)";
}

void TestPostgresDialect::derivedTableAliases()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(applied(sql, postgres::derivedTableAliases), expected);
}

void TestPostgresDialect::returningIdentity_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("returning");   // what is added at the end
    QTest::addColumn<int>("returned");
    // The enum is stored as an int, so the data column and the result can be compared with
    // QCOMPARE.
    const int none = int(ReturnedIdentity::None);
    QTest::newRow("insert with values") << "insert into t (a) values (1)" << kReturning << int(ReturnedIdentity::Inserted);
    QTest::newRow("insert default values") << "insert into t default values" << kReturning << int(ReturnedIdentity::Inserted);
    // An insert from a query, a statement that already has RETURNING, an update by any other
    // condition, and a delete even by identity are all left unchanged and report None.
    QTest::newRow("insert from a query") << "insert into t (a) select 1 from dual" << "" << none;
    QTest::newRow("insert returning already") << "insert into t (a) values (1) returning a" << "" << none;
    QTest::newRow("update by identity") << "update t set a = 1 where " + kIdentityCondition << kReturning
                                        << int(ReturnedIdentity::Updated);
    QTest::newRow("other updates") << "update t set a = 1 where b = 2" << "" << none;
    QTest::newRow("delete") << "delete from t where " + kIdentityCondition << "" << none;
}

void TestPostgresDialect::returningIdentity()
{
    QFETCH(QString, sql);
    QFETCH(QString, returning);
    QFETCH(int, returned);
    const std::vector<SqlToken> tokens = tokenizeSql(sql);
    const IdentityReturn out = postgres::returningIdentity(tokens, sql, kIdentityCondition, TokenEdits(tokens.size()));
    // The rendered text must equal the input plus the expected tail, so the pass may only append
    // and never alter what comes before.
    QCOMPARE(dialect::renderEdits(tokens, 0, tokens.size(), out.edits).text, sql + returning);
    QCOMPARE(int(out.returned), returned);
}

void TestPostgresDialect::allPassesKeepWhereEachTokenCameFrom()
{
    // The passes in order on one statement, and the place of each token written: a server
    // error position is taken back through these places.
    const QString sql = QStringLiteral("select upper(ORA_CONCAT(:X, b)) from (select b from t) where b like :X");
    // The true argument says the folding functions exist in the database. The passes then run in
    // order: binds, case folding, concatenation, LIKE escapes and derived aliases, all on the
    // original tokens.
    const PostgresStatement statement = toPostgres(sql, true, kIdentityCondition);
    QCOMPARE(statement.text, QStringLiteral("select ORA_UPPER(NULLIF(CONCAT($1, b), '')) from (select b from t) ORA_DERIVED_1 "
                                            "where b like $1 ESCAPE ''"));
    QCOMPARE(statement.verb, QStringLiteral("SELECT"));
    QCOMPARE(statement.binds, QStringList{"X"});
    const std::vector<SqlToken> tokens = tokenizeSql(sql);
    // starts pairs each offset in the engine text with an offset in the original text. Every
    // original offset must be the start of a real token, or a server error position could not be
    // mapped back.
    for (const auto& [engine, original] : statement.starts) {
        const auto token = std::find_if(tokens.begin(), tokens.end(), [&](const SqlToken& t) { return t.start == original; });
        QVERIFY(token != tokens.end());
        // Words copied unchanged must appear at their engine offset. UPPER and ORA_CONCAT are
        // skipped because the passes rewrite their text.
        if (token->kind == SqlToken::Kind::Word && !token->isWord("UPPER") && !token->isWord("ORA_CONCAT"))
            QCOMPARE(statement.text.mid(engine, token->length), token->text.toString());
    }
    // Without the folding functions in the database, upper() stays the server's.
    QVERIFY(toPostgres(sql, false, kIdentityCondition).text.startsWith(QLatin1String("select upper(NULLIF(")));
}

QTEST_GUILESS_MAIN(TestPostgresDialect)
#include "tst_postgresdialect.moc"
