// The SQL trace of a session: passwords masked, and a trace file that cannot be written
// never stops the program's statements.

#include "DbTestDatabase.h"
#include "TestPlaces.h"
#include "db/PasswordMask.h"
#include "util/VbError.h"

#include <QDir>
#include <QtTest>

using namespace kalmor;

// Checks on every engine row that passwords are masked in SQL texts and in the session's trace
// file, and that an unwritable trace file is reported without breaking the connection. The
// data-driven pair gives each statement straight to db::MaskPasswords, so it needs no database.
// The other two open a fixture database, switch on sql_trace through DbExecuteSQL and read the
// file that traceFilePath names. fullDiskForTheTrace depends on the trace file being
// kalmor_<session id>.trc in the trace folder of the TestPlaces profile.
class TestTrace : public QObject {
    Q_OBJECT
private slots:
    // Qt runs every test function once for each global row that addEngineRows adds, and init runs
    // before each of these runs.
    void initTestCase_data() { test::addEngineRows(); }
    void init() { KALMOR_SKIP_UNAVAILABLE_ENGINE(); }

    void passwordsAreMasked_data();
    void passwordsAreMasked();
    void traceFileHoldsNoPassword();
    void fullDiskForTheTrace();
};

void TestTrace::passwordsAreMasked_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    // The mask is read once from passwordMask, so the expected texts follow whatever it returns.
    // Each password literal is replaced whole by m, and the quotes around it stay.
    const QString m = db::passwordMask();
    QTest::newRow("user connection")
        << "BEGIN TVK_CONECTA_USUARIO('DEMO','s3cr3t', 'TARVIS', '', '', 'PC01');END;"
        << "BEGIN TVK_CONECTA_USUARIO('DEMO','" + m + "', 'TARVIS', '', '', 'PC01');END;";
    // A doubled quote is part of the password, so 'it''s' becomes one masked value and no fragment
    // is left behind.
    QTest::newRow("older user connection, quote in the password")
        << "Begin TVK_CONECTA_USUARIO('DEMO','it''s', 'TARVIS'); End;"
        << "Begin TVK_CONECTA_USUARIO('DEMO','" + m + "', 'TARVIS'); End;";
    QTest::newRow("as the engine runs it")
        << "SELECT TVK_CONECTA_USUARIO('DEMO','it''s', 'TARVIS', NULL, NULL, 'PC01')"
        << "SELECT TVK_CONECTA_USUARIO('DEMO','" + m + "', 'TARVIS', NULL, NULL, 'PC01')";
    QTest::newRow("password check")
        << "Declare return_value Boolean; Begin return_value := TVK_VALIDA_SENHA ('DEMO','Nova123'); End;"
        << "Declare return_value Boolean; Begin return_value := TVK_VALIDA_SENHA ('DEMO','" + m + "'); End;";
    QTest::newRow("password change")
        << "Update tvk_usuario set senha ='Nova123', IND_SENHA_ATIVA= 'S'Where usu_codigo ='DEMO'"
        << "Update tvk_usuario set senha ='" + m + "', IND_SENHA_ATIVA= 'S'Where usu_codigo ='DEMO'";
    QTest::newRow("forbidden words")
        << "select count(1) from TVK_CAD_DOMINIO_SENHA where instr('Nova123', dominio) > 0"
        << "select count(1) from TVK_CAD_DOMINIO_SENHA where instr('" + m + "', dominio) > 0";
    QTest::newRow("connect text") << "KALMOR/segredo@demo" << "KALMOR/" + m + "@demo";
    QTest::newRow("insert with a column list")
        << "INSERT INTO TVK_USUARIO (USU_CODIGO, SENHA) VALUES ('DEMO','pw')"
        << "INSERT INTO TVK_USUARIO (USU_CODIGO, SENHA) VALUES ('DEMO','" + m + "')";
    // Without a column list the password value cannot be told apart from the others, so every
    // quoted value in this tvk_usuario insert is masked.
    QTest::newRow("insert into the users without a column list")
        << "insert into tvk_usuario values ('DEMO', 'Demo', 'pw')"
        << "insert into tvk_usuario values ('" + m + "', '" + m + "', '" + m + "')";
    QTest::newRow("named arguments")
        << "BEGIN TVK_CONECTA_USUARIO(P_USUARIO => 'DEMO', P_SENHA => 'pw', P_SISTEMA => 'TARVIS'); END;"
        << "BEGIN TVK_CONECTA_USUARIO(P_USUARIO => 'DEMO', P_SENHA => '" + m + "', P_SISTEMA => 'TARVIS'); END;";
    QTest::newRow("function around the value")
        << "update tvk_usuario set senha = upper('pw') where usu_codigo = 'DEMO'"
        << "update tvk_usuario set senha = upper('" + m + "') where usu_codigo = 'DEMO'";
    QTest::newRow("concatenated value")
        << "update tvk_usuario set senha = 'p' || 'w' , ind_senha_ativa = 'S'"
        << "update tvk_usuario set senha = '" + m + "' || '" + m + "' , ind_senha_ativa = 'S'";
    QTest::newRow("value before the column")
        << "select 1 from tvk_usuario where 'pw' = senha and usu_codigo = 'DEMO'"
        << "select 1 from tvk_usuario where '" + m + "' = senha and usu_codigo = 'DEMO'";
    QTest::newRow("role password") << "ALTER ROLE kalmor LOGIN PASSWORD 'pw'" << "ALTER ROLE kalmor LOGIN PASSWORD '" + m + "'";
    // An unquoted password after identified by is replaced bare. A quoted one keeps its double
    // quotes.
    QTest::newRow("identified by") << "alter user KALMOR identified by pw" << "alter user KALMOR identified by " + m;
    QTest::newRow("quoted password identified by")
        << "create user KALMOR identified by \"p w\"" << "create user KALMOR identified by \"" + m + "\"";
    // The user ends at the first slash, and the password runs from there to the @ with any further
    // slashes included: se/gredo becomes one mask.
    QTest::newRow("connect text with a slash in the password")
        << "KALMOR/se/gredo@demo" << "KALMOR/" + m + "@demo";
    QTest::newRow("comment and case do not hide it")
        << "UPDATE TVK_USUARIO SET /* nova */ SENHA\n=\n'pw' WHERE USU_CODIGO = 'X'"
        << "UPDATE TVK_USUARIO SET /* nova */ SENHA\n=\n'" + m + "' WHERE USU_CODIGO = 'X'";
    // These rows and all rows after them must come back unchanged: other columns' values, bind
    // placeholders, a read of the column, and instr or a slash used where no password is involved.
    QTest::newRow("flags beside the password stay")
        << "update tvk_usuario set ind_senha_ativa = 'N', dh_inclusao = sysdate where usu_codigo = 'NOVATO'"
        << "update tvk_usuario set ind_senha_ativa = 'N', dh_inclusao = sysdate where usu_codigo = 'NOVATO'";
    QTest::newRow("bound values hold nothing to mask")
        << "BEGIN TVK_CONECTA_USUARIO(:C1, :C2, 'TARVIS', '', '', 'PC01');END;"
        << "BEGIN TVK_CONECTA_USUARIO(:C1, :C2, 'TARVIS', '', '', 'PC01');END;";
    QTest::newRow("reading the column") << "Select senha from tvk_usuario where rownum = 1"
                                        << "Select senha from tvk_usuario where rownum = 1";
    QTest::newRow("instr elsewhere") << "select instr('abc', 'b') from dual" << "select instr('abc', 'b') from dual";
    QTest::newRow("division") << "select 10/2 from dual" << "select 10/2 from dual";
}

void TestTrace::passwordsAreMasked()
{
    // Guards against a password reaching a written text in the clear, and against
    // masking texts that hold none.
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    // MaskPasswords works on the text alone, so the result does not depend on the engine row.
    QCOMPARE(db::MaskPasswords(statement), expected);
}

void TestTrace::traceFileHoldsNoPassword()
{
    // Guards against the trace writing the program's statement, or the engine's
    // rewriting of it, with the password in the clear.
    test::TestPlaces places;
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    // Both statements are expected to throw, which shows that failing statements still reach the
    // trace.
    database->DbExecuteSQL(QStringLiteral("alter session set sql_trace = True"));
    QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral(
        "BEGIN TVK_CONECTA_USUARIO('DEMO','s3cr3t', 'TARVIS', '', '', 'PC01');END;")));
    QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral(
        "Update tvk_usuario set senha ='Nova123', IND_SENHA_ATIVA= 'S'Where usu_codigo ='DEMO'")));
    QFile trace(database->traceFilePath());
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QByteArray text = trace.readAll();
    // The masked prefix proves that the call was written, so the absence checks below cannot pass
    // merely because the file is empty.
    QVERIFY(text.contains("TVK_CONECTA_USUARIO('DEMO','" + db::passwordMask().toUtf8()));
    QVERIFY(!text.contains("s3cr3t"));
    QVERIFY(!text.contains("Nova123"));
}

void TestTrace::fullDiskForTheTrace()
{
    // Guards against a full disk turning every statement into a failure, or switching
    // the trace on without saying that it cannot be written.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full on this system");
    test::TestPlaces places;
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    // The session id is part of the trace file's name, so the link has to exist under that exact
    // name before tracing is switched on.
    const qint64 sid = test::DbTestDatabase::selectValue(*database, "select userenv('sessionid') from dual").toLongLong();
    const QString folder = QDir(places.profileFolder()).filePath(QStringLiteral("trace"));
    QVERIFY(QDir().mkpath(folder));
    // Linking the expected trace path to /dev/full makes every write to the trace file fail.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), QDir(folder).filePath(QStringLiteral("kalmor_%1.trc").arg(sid))));
    try {
        // Switching the trace on must throw the "cannot write" error. If it returns normally,
        // QFAIL ends the test.
        database->DbExecuteSQL(QStringLiteral("alter session set sql_trace = true"));
        QFAIL("the trace was switched on");
    } catch (const VbError& error) {
        QVERIFY(error.description().contains(QLatin1String("cannot write the trace file")));
    }
    // After the refusal no trace file is recorded, and the connection still answers queries with
    // the fixture's two OBR_OBR_EST rows.
    QVERIFY(database->traceFilePath().isEmpty());
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select count(*) from OBR_OBR_EST").toLongLong(), 2);
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestTrace)
#include "tst_trace.moc"
