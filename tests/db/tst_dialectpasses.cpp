// The passes of the Oracle-dialect translator, each on its own: SQL in, SQL out. No engine
// is needed; what each pass writes is pinned here so that a change to one pass shows in
// its own table.

#include "db/SqlTokenizer.h"
#include "db/Translator.h"
#include "db/dialect/Concatenation.h"
#include "db/dialect/RowLimit.h"
#include "db/dialect/TokenEdits.h"
#include "db/dialect/TokenRewrites.h"
#include "db/dialect/TokenScan.h"
#include "db/dialect/UpdatableTable.h"

#include <QtTest>

using namespace kalmor::db;
using namespace kalmor::db::dialect;

namespace {

// Runs one pass over the whole text and writes the result.
template <typename Pass>
QString applied(const QString& sql, Pass pass)
{
    // Tokenizes the text, runs one pass over the whole token range starting from empty edits (one
    // slot per token), and renders the edits back to text.
    const std::vector<SqlToken> tokens = tokenizeSql(sql);
    const TokenEdits edits = pass(tokens, TokenEdits(tokens.size()));
    return renderEdits(tokens, 0, tokens.size(), edits).text;
}

// Expects the name already in upper case. The tables pass it to RewriteOptions and to Translator,
// so SYSDATE and TVK_SEGURANCA_DESATIVADA written bare become calls with "()".
bool parameterless(const QString& upperName)
{
    return upperName == QLatin1String("SYSDATE") || upperName == QLatin1String("TVK_SEGURANCA_DESATIVADA");
}

} // namespace

class TestDialectPasses : public QObject {
    Q_OBJECT
private slots:
    void rowLimit_data();
    void rowLimit();
    void concatenation_data();
    void concatenation();
    void tokenRewrites_data();
    void tokenRewrites();
    void updatableTable_data();
    void updatableTable();
    void passesInOrder_data();
    void passesInOrder();
    void positionsPointIntoTheOriginal();
};

// The pass removes the ROWNUM test and its WHERE or AND, and writes LIMIT at the end of the
// statement, or before the closing parenthesis of a subquery. Whitespace around the removed tokens
// stays, which is why the expected texts carry runs of spaces.
void TestDialectPasses::rowLimit_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("= 1 alone in WHERE") << "select a from t where rownum = 1" << "select a from t   LIMIT 1";
    // No row can have ROWNUM equal to 5, because the first row read is always number 1. So the
    // pass reads no row at all, with LIMIT 0.
    QTest::newRow("= N other than 1 reads no row") << "select a from t where rownum = 5" << "select a from t   LIMIT 0";
    QTest::newRow("<= N") << "select a from t where rownum <= 3" << "select a from t   LIMIT 3";
    // "< N" allows N - 1 rows: < 3 gives LIMIT 2.
    QTest::newRow("< N") << "select a from t where rownum < 3" << "select a from t   LIMIT 2";
    QTest::newRow("< 0 is no row, not a negative limit") << "select a from t where rownum < 0" << "select a from t   LIMIT 0";
    // The AND before the test goes, and LIMIT is written after ORDER BY, at the end of the
    // statement.
    QTest::newRow("AND before it goes") << "select a from t where b = 1 and rownum <= 2 order by a"
                                        << "select a from t where b = 1   order by a LIMIT 2";
    QTest::newRow("AND after it goes") << "select a from t where rownum <= 2 and b = 1"
                                       << "select a from t where   b = 1 LIMIT 2";
    QTest::newRow("in a subquery, before its parenthesis")
        << "select * from (select a from t where b = 1 and rownum <= 2) x"
        << "select * from (select a from t where b = 1   LIMIT 2 ) x";
    QTest::newRow("other comparisons stay") << "select a from t where rownum > 1" << "select a from t where rownum > 1";
    // The limit must be a number literal; with a bind the test is left as written.
    QTest::newRow("a bind is not a number") << "select a from t where rownum <= :N" << "select a from t where rownum <= :N";
    QTest::newRow("ROWNUM as a value stays") << "select rownum from t" << "select rownum from t";
}

void TestDialectPasses::rowLimit()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(applied(sql, [](const std::vector<SqlToken>& tokens, TokenEdits edits) {
                 return dialect::rowLimit(tokens, 0, tokens.size(), std::move(edits));
             }),
             expected);
}

// The chain becomes one ORA_CONCAT call. Each "||" is written as ", " with the whitespace around
// it kept, so "a || b" turns into "a ,  b" and "2)||'-'" into "2), '-'".
void TestDialectPasses::concatenation_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("chain of three") << "select a || b || c from t" << "select ORA_CONCAT(a ,  b ,  c) from t";
    QTest::newRow("calls and dotted names are whole operands")
        << "select rpad(T.A, 2)||'-'||S.T.B x from T" << "select ORA_CONCAT(rpad(T.A, 2), '-', S.T.B) x from T";
    // The chain inside f's argument is rewritten on its own, and the call that results is one
    // operand of the outer chain.
    QTest::newRow("chain inside a call's argument")
        << "select f(a || b) || c from t" << "select ORA_CONCAT(f(ORA_CONCAT(a ,  b)) ,  c) from t";
    // Only the operands next to "||" are joined; "1 -" stays outside the call.
    QTest::newRow("binds tighter than minus") << "select 1 - a || b from t" << "select 1 - ORA_CONCAT(a ,  b) from t";
    QTest::newRow("leading sign belongs to the operand") << "select -a || b from t" << "select ORA_CONCAT(-a ,  b) from t";
    QTest::newRow("bind and literal in LIKE")
        << "select x from t where a like :C1 || '%'" << "select x from t where a like ORA_CONCAT(:C1 ,  '%')";
    QTest::newRow("CASE ... END and parenthesis operands")
        << "select case when a = 1 then 'x' end || (b) from t"
        << "select ORA_CONCAT(case when a = 1 then 'x' end ,  (b)) from t";
    QTest::newRow("NULL is an operand") << "select NULL || a from t" << "select ORA_CONCAT(NULL ,  a) from t";
    // When an operand is missing, because a keyword follows "||", the whole chain is left as
    // written rather than half rewritten.
    QTest::newRow("a keyword is not an operand: left as written") << "select a || from t" << "select a || from t";
    QTest::newRow("inside a literal nothing changes") << "select '||' from t" << "select '||' from t";
}

void TestDialectPasses::concatenation()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(applied(sql, [](const std::vector<SqlToken>& tokens, TokenEdits edits) {
                 return dialect::concatenation(tokens, 0, tokens.size(), std::move(edits));
             }),
             expected);
}

// completesFunctions turns on completing bare parameterless names. binds is the list of bind names
// the pass reports, and usesSequence says whether a NEXTVAL was seen.
void TestDialectPasses::tokenRewrites_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("completesFunctions");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("binds");
    QTest::addColumn<bool>("usesSequence");
    const QStringList none;
    // Bind names are written in upper case. Each name is listed once, in the order it first
    // appears, so :c1 and :C1 give the single entry C1.
    QTest::newRow("binds in upper case, each once")
        << "select a from t where b = :c1 or c = :C1 or d = :x" << true
        << "select a from t where b = :C1 or c = :C1 or d = :X" << QStringList{"C1", "X"} << false;
    QTest::newRow("the empty text is NULL")
        << "update t set a = '', b = 'x'" << true << "update t set a = NULL, b = 'x'" << none << false;
    // The spaces around the dot do not stop "sys . dual" from becoming DUAL.
    QTest::newRow("sys.dual") << "select 1 from sys . dual" << true << "select 1 from DUAL" << none << false;
    QTest::newRow("NEXTVAL as a whole select item is named NEXTVAL")
        << "select seq_a.nextval, 1 from dual" << true << "select ORA_NEXTVAL('SEQ_A') AS NEXTVAL, 1 from dual"
        << none << true;
    // CURRVAL is named the same way as NEXTVAL, but only NEXTVAL sets usesSequence.
    QTest::newRow("CURRVAL as the last item") << "select s.currval from dual" << true
                                              << "select ORA_CURRVAL('S') AS CURRVAL from dual" << none << false;
    QTest::newRow("NEXTVAL inside an expression keeps no name")
        << "select s.nextval + 1 from dual" << true << "select ORA_NEXTVAL('S') + 1 from dual" << none << true;
    QTest::newRow("NEXTVAL in VALUES") << "insert into t (id) values (s.nextval)" << true
                                       << "insert into t (id) values (ORA_NEXTVAL('S'))" << none << true;
    // A dotted name followed by "(" is a package call, so its dot becomes "_". The next row shows
    // that a dotted name not followed by "(" stays as written.
    QTest::newRow("package procedure") << "select pkg.proc(1) from dual" << true << "select pkg_proc(1) from dual"
                                       << none << false;
    QTest::newRow("a dotted column stays") << "select t.a, o.t.b from t" << true << "select t.a, o.t.b from t" << none
                                           << false;
    QTest::newRow("userenv") << "select userenv('sessionid') from dual" << true
                             << "select ORA_USERENV('sessionid') from dual" << none << false;
    QTest::newRow("a function without parentheses is called")
        << "select sysdate, tvk_seguranca_desativada from dual" << true
        << "select sysdate(), tvk_seguranca_desativada() from dual" << none << false;
    // A name after AS, a name after a dot, and a name already followed by "(" are not completed.
    QTest::newRow("not an alias, a member, or a call already")
        << "select a as sysdate, t.sysdate, sysdate(1) from t" << true
        << "select a as sysdate, t.sysdate, sysdate(1) from t" << none << false;
    // With completesFunctions false, and query false because the text does not start with
    // "select", the bare sysdate stays as written.
    QTest::newRow("not in other statements than queries and writes")
        << "create view v as select sysdate d from dual" << false
        << "create view v as select sysdate d from dual" << none << false;
    QTest::newRow("literals, quoted names and comments stay")
        << "select ':N1 sys.dual', \"dual\" /* X.nextval */ from T" << true
        << "select ':N1 sys.dual', \"dual\" /* X.nextval */ from T" << none << false;
}

void TestDialectPasses::tokenRewrites()
{
    QFETCH(QString, sql);
    QFETCH(bool, completesFunctions);
    QFETCH(QString, expected);
    QFETCH(QStringList, binds);
    QFETCH(bool, usesSequence);
    const std::vector<SqlToken> tokens = tokenizeSql(sql);
    RewriteOptions options;
    // query is true only for text that begins with lower-case "select". The update and insert rows
    // run with false and still get their '' and NEXTVAL rewrites, but no AS name.
    options.query = sql.startsWith(QLatin1String("select"));
    options.completesFunctions = completesFunctions;
    options.parameterless = parameterless;
    const RewrittenTokens rewritten = rewriteTokens(tokens, 0, tokens.size(), options, TokenEdits(tokens.size()));
    QCOMPARE(renderEdits(tokens, 0, tokens.size(), rewritten.edits).text, expected);
    QCOMPARE(rewritten.binds, binds);
    QCOMPARE(rewritten.usesSequence, usesSequence);
}

// table and qualifier are empty when the query has no single table a row could be written back to.
// from is the character offset of the query's own FROM even then.
void TestDialectPasses::updatableTable_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<int>("from");   // where the query's own FROM starts; -1: none
    // "select a, b " is 12 characters long, so FROM starts at offset 12. The qualifier is the
    // table name itself when there is no alias.
    QTest::newRow("one table") << "select a, b from T where a = 1" << "T" << "T" << 12;
    // The alias x becomes the qualifier. "select x.a " is 11 characters, so FROM starts at 11.
    QTest::newRow("with its alias") << "select x.a from T x order by 1" << "T" << "x" << 11;
    QTest::newRow("a keyword is no alias") << "select a from T where a = 1" << "T" << "T" << 9;
    // The subquery's FROM is skipped. The outer one starts after "select (select max(b) from U) m
    // ", at offset 32.
    QTest::newRow("a subquery's FROM is not the query's")
        << "select (select max(b) from U) m from T" << "T" << "T" << 32;
    QTest::newRow("join") << "select a from T join U on T.id = U.id" << "" << "" << 9;
    QTest::newRow("two tables") << "select a from T, U" << "" << "" << 9;
    QTest::newRow("grouped") << "select a from T group by a" << "" << "" << 9;
    QTest::newRow("distinct") << "select distinct a from T" << "" << "" << 18;
    QTest::newRow("set operator") << "select a from T union select a from U" << "" << "" << 9;
    // The comma after ORDER BY a is taken as a second table, so no table is reported.
    QTest::newRow("a list after FROM (ORDER BY a, b) is read as two tables")
        << "select a from T order by a, b" << "" << "" << 9;
    QTest::newRow("schema-qualified") << "select a from S.T" << "" << "" << 9;
    QTest::newRow("DUAL") << "select 1 from dual" << "" << "" << 9;
    // With no FROM, the pass returns npos, which updatableTable() maps to -1.
    QTest::newRow("no FROM") << "select 1" << "" << "" << -1;
}

void TestDialectPasses::updatableTable()
{
    QFETCH(QString, sql);
    QFETCH(QString, table);
    QFETCH(QString, qualifier);
    QFETCH(int, from);
    const std::vector<SqlToken> tokens = tokenizeSql(sql);
    const UpdatableTable found = dialect::updatableTable(tokens, 0, tokens.size(), TokenEdits(tokens.size()));
    QCOMPARE(found.table, table);
    QCOMPARE(found.qualifier, qualifier);
    // found.from is a token index; its start gives the character offset that the table compares
    // against.
    QCOMPARE(found.from == npos ? -1 : tokens[found.from].start, from);
}

void TestDialectPasses::passesInOrder_data()
{
    // The translator runs the passes in order on each statement: a later pass reads what
    // the earlier ones changed (a rewritten token is not read again, a call inside a chain
    // is not a whole item), and the query's FROM is found in the engine text.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("fromText");   // the engine text from the FROM on
    // Each pass leaves its own mark: the sequence call named NEXTVAL, the chain, sysdate(), '' as
    // NULL, and the ROWNUM test moved to LIMIT 1 at the end. The FROM offset is then found in that
    // rewritten text.
    QTest::newRow("every pass once")
        << "select s.nextval, a || :b, sysdate from T x where rownum = 1 and c = ''"
        << "select ORA_NEXTVAL('S') AS NEXTVAL, ORA_CONCAT(a ,  :B), sysdate() from T x where   c = NULL LIMIT 1"
        << "T" << "from T x where   c = NULL LIMIT 1";
    QTest::newRow("NEXTVAL inside a chain keeps no name")
        << "select s.nextval || 'x' from dual" << "select ORA_CONCAT(ORA_NEXTVAL('S') ,  'x') from dual" << ""
        << "from dual";
    // The trailing ";" is not copied into the engine text.
    QTest::newRow("a trailing semicolon is no part of the statement")
        << "select a from T;" << "select a from T" << "T" << "from T";
    // The block holds one procedure call, so it runs as a SELECT. The chain in its argument is
    // rewritten too, with :a in upper case and '' as NULL. There is no FROM, so fromText is empty.
    QTest::newRow("a call of a block runs as a query")
        << "BEGIN pkg.proc(:a || '');END;" << "SELECT pkg_proc(ORA_CONCAT(:A ,  NULL))" << "" << "";
    QTest::newRow("a procedure without arguments")
        << "BEGIN TVK_USUARIO_PKG.DISABLE;END;" << "SELECT TVK_USUARIO_PKG_DISABLE()" << "" << "";
}

void TestDialectPasses::passesInOrder()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QString, table);
    QFETCH(QString, fromText);
    const Translator translator(parameterless);
    const Translation translation = translator.translate(sql);
    // Every row is a single statement, so only the front one is read.
    QCOMPARE(translation.statements.size(), std::size_t(1));
    const EngineStatement& statement = translation.statements.front();
    QCOMPARE(statement.sql, expected);
    QCOMPARE(statement.singleTable, table);
    // A negative fromOffset means there is no FROM, and it compares as an empty string.
    QCOMPARE(statement.fromOffset < 0 ? QString() : statement.sql.mid(statement.fromOffset), fromText);
}

void TestDialectPasses::positionsPointIntoTheOriginal()
{
    // An engine error anywhere in rewritten text points at the construct it came from;
    // in text copied as written, at the same character.
    const QString sql = QStringLiteral("select s.nextval, a || b, zz from T where rownum = 1");
    const Translator translator(parameterless);
    const EngineStatement statement = translator.translate(sql).statements.front();
    // Finds the engine text in the translated SQL and maps its offset back into the text as
    // written.
    const auto original = [&](const QString& engineText) {
        return statement.positions.toOriginal(int(statement.sql.indexOf(engineText)));
    };
    // The inserted function name maps to the start of the construct it replaced, "s.nextval".
    QCOMPARE(original(QStringLiteral("ORA_NEXTVAL")), int(sql.indexOf(QLatin1String("s.nextval"))));
    QCOMPARE(original(QStringLiteral("ORA_CONCAT")), int(sql.indexOf(QLatin1String("a ||"))));
    // The comma written in place of "||" maps to where "||" stood.
    QCOMPARE(original(QStringLiteral(",  b")), int(sql.indexOf(QLatin1String("||"))));
    // zz is copied as written, so it maps to its own character even though the rewrites before it
    // changed the length of the text.
    QCOMPARE(original(QStringLiteral("zz")), int(sql.indexOf(QLatin1String("zz"))));
    // LIMIT has no source text of its own, so it maps to sql.size(), one past the last character.
    QCOMPARE(original(QStringLiteral("LIMIT")), int(sql.size()));
}

QTEST_GUILESS_MAIN(TestDialectPasses)
#include "tst_dialectpasses.moc"
