// The suite's schema on a PostgreSQL server, through the program's own database layer:
// the named constraints, the user connection procedure and its reply protocol, stored
// passwords, the guard of the lockout columns, and demo data equal to the SQLite file's.
// Needs $KALMOR_TEST_PG (a connection string of a role that creates databases and roles).

#include "TestServer.h"

#include "admin/DemoDatabase.h"
#include "admin/SchemaInstaller.h"
#include "admin/SuiteUsers.h"
#include "db/Database.h"
#include "db/Dynaset.h"
#include "db/Session.h"
#include "db/postgres/PostgresAdmin.h"
#include "suite/SuiteProcedures.h"
#include "util/VbError.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalmor;

namespace {

const QString kAccount = QStringLiteral("KALMOR_SCHEMA");
const QString kPassword = QStringLiteral("segredo");

using test::TestServer;

QString server() { return TestServer::connection(); }

// The first line of the error of running sql (empty when it succeeds).
QString errorOf(db::Database& database, const QString& sql)
{
    try {
        database.DbExecuteSQL(sql);
    } catch (const VbError&) {
        return database.LastServerErrText();
    }
    return {};
}

QString value(db::Database& database, const QString& sql)
{
    auto set = database.DbCreateDynaset(sql, 14);
    return set->Eof() ? QString() : set->Fields(0).Value().toString();
}

// Column `column` of every row, trailing blanks cut.
QStringList column(db::Database& database, const QString& sql, int column)
{
    QStringList values;
    for (auto set = database.DbCreateDynaset(sql, 14); !set->Eof(); set->DbMoveNext())
        values << set->Fields(column).Value().toString().trimmed();
    return values;
}

} // namespace

class TestServerSchema : public QObject {
    Q_OBJECT

private:
    QString m_name;
    QString m_address;
    db::Session m_session;

    std::unique_ptr<db::Database> open() { return m_session.OpenDatabase(m_address, kAccount + u'/' + kPassword, 3); }

private slots:
    void initTestCase()
    {
        suite::installSuiteProcedures();
        if (!TestServer::configured())
            QSKIP(qPrintable(TestServer::notConfigured()));
        m_name = TestServer::newDatabaseName(QStringLiteral("schema"));
        // The database's own collation is linguistic, as on many servers (an ICU collation
        // needs no locale installed); the schema is installed into it as it is.
        db::postgres::PostgresAdmin(server()).value(
            QStringLiteral("CREATE DATABASE %1 LOCALE_PROVIDER icu ICU_LOCALE 'en-US' TEMPLATE template0 ENCODING 'UTF8'")
                .arg(m_name));
        admin::DemoSetup setup;
        setup.path = TestServer::superuserAddress(m_name);
        setup.size = {30, 50};
        setup.account = kAccount;
        setup.accountPassword = kPassword;
        setup.userPassword = QStringLiteral("demo123");
        admin::createDemoDatabase(setup);
        m_address = TestServer::address(m_name);
    }

    void cleanupTestCase()
    {
        if (m_name.isEmpty())
            return;
        TestServer::dropDatabase(m_name);
        db::postgres::PostgresAdmin(server()).runScript(QStringLiteral("DROP ROLE IF EXISTS kalmor_scram_%1").arg(QCoreApplication::applicationPid()));
    }

    void demoDataEqualsTheFileDatabase()
    {
        // Guards against demo data that differs between the engines, so that a test or a
        // demonstration on the server would see other establishments and links.
        QTemporaryDir dir;
        admin::DemoSetup setup;
        setup.path = dir.filePath(QStringLiteral("demo.sqlite"));
        setup.size = {30, 50};
        setup.accountPassword = kPassword;
        setup.userPassword = QStringLiteral("demo123");
        admin::createDemoDatabase(setup);
        const admin::SeedCounts file = admin::countRows(setup.path);
        const admin::SeedCounts onServer = admin::countRows(TestServer::superuserAddress(m_name));
        QCOMPARE(onServer.links, file.links);
        QCOMPARE(onServer.generated, file.generated);
        QCOMPARE(onServer.grants, file.grants);
        QCOMPARE(onServer.establishments, file.establishments);

        db::Session session;
        auto sqlite = session.OpenDatabase(QStringLiteral("sqlite:") + setup.path, QStringLiteral("KALMOR/") + kPassword, 3);
        auto postgres = open();
        const QString digest = QStringLiteral(
            "select count(*) || '/' || sum(ID * OBRFIS_ID) || '/' || min(EST_CODIGO) || '/' || max(EST_CODIGO) from OBR_OBR_EST");
        QCOMPARE(value(*postgres, digest), value(*sqlite, digest));
        const QString next = QStringLiteral("SELECT OBR_SEQ_GERAL.nextval from sys.dual");
        QCOMPARE(value(*postgres, next), value(*sqlite, next));
    }

    void textOrdersByCharacterCode()
    {
        // Guards against text ordered and compared by the database's linguistic collation
        // (A-C AB Abc ABD) instead of by character code as on Oracle and SQLite (A-C AB ABD
        // Abc): the obligations list and the pick list would come in another order, and the
        // pick list's find box, which walks the sorted list by character code, would miss
        // entries. upper() must still fold accented letters of those columns.
        QTemporaryDir dir;
        admin::DemoSetup setup;
        setup.path = dir.filePath(QStringLiteral("demo.sqlite"));
        setup.size = {2, 2};
        setup.accountPassword = kPassword;
        setup.userPassword = QStringLiteral("demo123");
        admin::createDemoDatabase(setup);
        db::Session fileSession;
        auto sqlite = fileSession.OpenDatabase(QStringLiteral("sqlite:") + setup.path, QStringLiteral("KALMOR/") + kPassword, 3);
        auto postgres = open();
        const QString insert = QStringLiteral(
            "insert into OBR_OBRIGACAO_FISCAL (ID, SIGLA, TITULO) values (9001, 'Abc', 'ação fiscal');"
            "insert into OBR_OBRIGACAO_FISCAL (ID, SIGLA, TITULO) values (9002, 'ABD', 'Outra');"
            "insert into OBR_OBRIGACAO_FISCAL (ID, SIGLA, TITULO) values (9003, 'A-C', 'Hífen');"
            "insert into OBR_OBRIGACAO_FISCAL (ID, SIGLA, TITULO) values (9004, 'AB', 'Duas')");
        m_session.DbBeginTrans();
        const auto rollBack = qScopeGuard([this] { m_session.DbRollBack(); });
        for (const QString& statement : insert.split(u';')) {
            postgres->DbExecuteSQL(statement);
            sqlite->DbExecuteSQL(statement);
        }
        const QStringList byCode = {QStringLiteral("A-C"), QStringLiteral("AB"), QStringLiteral("ABD"), QStringLiteral("Abc")};
        const QString list = QStringLiteral(
            "SELECT rpad(OBRFIS.SIGLA, 20) S0 FROM OBR_OBRIGACAO_FISCAL OBRFIS WHERE OBRFIS.ID > 9000 ORDER BY 1");
        const QString pickList = QStringLiteral(
            "SELECT RPAD(OBRFIS.SIGLA, 20) || RPAD(OBRFIS.TITULO, 20) S0, OBRFIS.SIGLA FROM OBR_OBRIGACAO_FISCAL OBRFIS "
            "WHERE OBRFIS.ID > 9000 ORDER BY 1");
        const QString after = QStringLiteral("select count(*) from OBR_OBRIGACAO_FISCAL where ID > 9000 and SIGLA > 'ABD'");
        const QString upper = QStringLiteral("select upper(TITULO) from OBR_OBRIGACAO_FISCAL where ID = 9001");
        for (db::Database* database : {postgres.get(), sqlite.get()}) {
            QCOMPARE(column(*database, list, 0), byCode);
            QCOMPARE(column(*database, pickList, 1), byCode);
            QCOMPARE(value(*database, after), QStringLiteral("1"));
            QCOMPARE(value(*database, upper), QStringLiteral("AÇÃO FISCAL"));
        }
    }

    void namedConstraints_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        const QString link = QStringLiteral("insert into OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) values (OBR_SEQ_GERAL.nextval, '%1', %2)");
        QTest::newRow("link twice") << link.arg("SP000001").arg(1) << "ORA-00001: unique constraint (KALMOR.KALMOR_KALMOR2_UK) violated";
        QTest::newRow("unknown establishment") << link.arg("XX99").arg(1)
            << "ORA-02291: integrity constraint (KALMOR.KALMOR_EST_FK) violated - parent key not found";
        QTest::newRow("unknown obligation") << link.arg("SP000001").arg(999)
            << "ORA-02291: integrity constraint (KALMOR.KALMOR_OBRFIS_FK) violated - parent key not found";
        QTest::newRow("link with generated obligations") << "delete from OBR_OBR_EST where ID = 1"
            << "ORA-02292: integrity constraint (KALMOR.OBRGER_KALMOR_FK) violated - child record found";
        QTest::newRow("linked obligation") << "delete from OBR_OBRIGACAO_FISCAL where ID = 1"
            << "ORA-02292: integrity constraint (KALMOR.KALMOR_OBRFIS_FK) violated - child record found";
        QTest::newRow("linked obligation renumbered") << "update OBR_OBRIGACAO_FISCAL set ID = 998 where ID = 1"
            << "ORA-02292: integrity constraint (KALMOR.KALMOR_OBRFIS_FK) violated - child record found";
        QTest::newRow("link moved to no obligation") << "update OBR_OBR_EST set OBRFIS_ID = 999 where ID = 1"
            << "ORA-02291: integrity constraint (KALMOR.KALMOR_OBRFIS_FK) violated - parent key not found";
    }
    void namedConstraints()
    {
        // Guards against a constraint that fires without the name the obligations block
        // turns into its plain message, or with the wrong side (parent / child).
        QFETCH(QString, sql);
        QFETCH(QString, error);
        auto database = open();
        m_session.DbBeginTrans();
        const QString got = errorOf(*database, sql).section(QLatin1Char('\n'), 0, 0);
        m_session.DbRollBack();
        QCOMPARE(got, error);
    }

    void connectionProcedureKeepsTheConnectionItRepliesWith()
    {
        // Guards against the connection row being undone with the error that carries the
        // reply (the server rolls back what a failing call wrote), and against a refusal
        // that registers a connection.
        auto database = open();
        auto other = open();
        const QString before = value(*other, QStringLiteral("select count(*) from tvk_conexao"));
        QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral(
            "BEGIN TVK_CONECTA_USUARIO('DEMO','errada', 'TARVIS', '', '', 'PC01');END;")));
        QCOMPARE(database->LastServerErr(), 20002);
        QCOMPARE(value(*other, QStringLiteral("select count(*) from tvk_conexao")), before);

        QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral(
            "BEGIN TVK_CONECTA_USUARIO('demo','demo123', 'TARVIS', '', '', 'PC01');END;")));
        QCOMPARE(database->LastServerErr(), 20001);
        // Read before the next call, which clears it.
        const QString replyText = database->LastServerErrText().section(QLatin1Char('\n'), 0, 0);
        const QString sessionId = value(*database, QStringLiteral("select userenv('sessionid') from dual"));
        const QRegularExpression reply(QStringLiteral("^ORA-20001: /TIPO=U /SOFTKILL=N /SESSIONID=%1 /CONEXAO=(\\d+)$").arg(sessionId));
        const auto match = reply.match(replyText);
        QVERIFY2(match.hasMatch(), qPrintable(replyText));
        QCOMPARE(value(*other, QStringLiteral("select USU_CODIGO || '/' || MAQUINA from tvk_conexao where CONEXAOID = %1").arg(match.captured(1))),
                 QStringLiteral("DEMO/PC01"));
    }

    void passwordsAreStoredHashed()
    {
        // Guards against a password kept readable, or one that no longer logs in after the
        // change password window's own statement.
        auto database = open();
        database->DbExecuteSQL(QStringLiteral("Update tvk_usuario set senha ='Nova1234', IND_SENHA_ATIVA= 'S'Where usu_codigo ='GESTOR'"));
        const QString stored = value(*database, QStringLiteral("select senha from tvk_usuario where usu_codigo = 'GESTOR'"));
        QVERIFY(!stored.contains(QStringLiteral("Nova1234")));
        QVERIFY(stored.startsWith(QStringLiteral("BF.")));
        QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral(
            "BEGIN TVK_CONECTA_USUARIO('GESTOR','Nova1234', 'TARVIS', '', '', 'PC01');END;")));
        QCOMPARE(database->LastServerErr(), 20001);
        QCOMPARE(value(*database, QStringLiteral("select count(*) from tvk_usuario_senha where usu_codigo = 'GESTOR'")), QStringLiteral("2"));
    }

    void valueShapedLikeAStoredFormIsAPassword()
    {
        // Guards against a password that begins like a stored hash being kept in the clear
        // (as its own stored form): the hash of a one-letter password must not let the
        // letter log in, and whatever was written is what logs in.
        auto database = open();
        const QString lookalike = value(*database, QStringLiteral("select 'BF.' || crypt('a', gen_salt('bf', 4)) from dual"));
        database->DbExecuteSQL(QStringLiteral("Update tvk_usuario set senha ='%1', IND_SENHA_ATIVA= 'S'Where usu_codigo ='GESTOR'").arg(lookalike));
        QVERIFY(value(*database, QStringLiteral("select senha from tvk_usuario where usu_codigo = 'GESTOR'")) != lookalike);
        QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral(
            "BEGIN TVK_CONECTA_USUARIO('GESTOR','a', 'TARVIS', '', '', 'PC01');END;")));
        QCOMPARE(database->LastServerErr(), 20002);
        QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral(
            "BEGIN TVK_CONECTA_USUARIO('GESTOR','%1', 'TARVIS', '', '', 'PC01');END;").arg(lookalike)));
        QCOMPARE(database->LastServerErr(), 20001);
    }

    void accountPasswordNeverReachesTheServerInTheClear()
    {
        // Guards against CREATE ROLE ... PASSWORD 'clear text', which the server writes to
        // its log (and shows in pg_stat_activity): it must get the SCRAM verifier only.
        const QString role = QStringLiteral("KALMOR_SCRAM_%1").arg(QCoreApplication::applicationPid());
        const QString secret = QStringLiteral("Visivel-No-Log-4711");
        const QString logged = TestServer::superuserAddress(m_name)
            + QStringLiteral("&options=-c%20log_statement%3Dall");
        admin::addServerAccount(logged, role, secret);
        admin::addServerAccount(logged, role, secret);   // the role exists: ALTER ROLE
        db::postgres::PostgresAdmin admin(server());
        QVERIFY(admin.value(QStringLiteral("select rolpassword from pg_authid where rolname = $1"), {role.toLower()})
                    .startsWith(QStringLiteral("SCRAM-SHA-256$")));
        db::Session session;
        QVERIFY(session.OpenDatabase(m_address, role + u'/' + secret, 3));

        const QString cluster = TestServer::clusterFolder();
        if (cluster.isEmpty())
            QSKIP("the server's log is not at hand (KALMOR_TEST_PG_CLUSTER is not set)");
        QFile log(cluster + QStringLiteral("/server.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY2(text.contains(role.toLower().toUtf8()), "the statements were not logged");
        QVERIFY(!text.contains(secret.toUtf8()));
    }

    void lockoutGuardIsPerSession()
    {
        // Guards against the lockout columns being writable without the package, and
        // against one session's DISABLE opening them to every other session.
        auto a = open();
        auto b = open();
        int attempt = 0;
        const auto lock = [&attempt] {
            return QStringLiteral("UPDATE TVK_USUARIO SET NUM_TENTATIVA_ERRADA_LOGIN = %1 WHERE USU_CODIGO = 'NOVATO'").arg(++attempt);
        };
        QVERIFY(errorOf(*a, lock()).startsWith(QLatin1String("ORA-00604: ")));
        QCOMPARE(a->LastServerErrText().section(QLatin1Char('\n'), 1, 1).left(11), QStringLiteral("ORA-20010: "));
        a->DbExecuteSQL(QStringLiteral("BEGIN TVK_USUARIO_PKG.DISABLE;END;"));
        QCOMPARE(errorOf(*a, lock()), QString());
        QVERIFY(errorOf(*b, lock()).startsWith(QLatin1String("ORA-00604: ")));
        a->DbExecuteSQL(QStringLiteral("BEGIN TVK_USUARIO_PKG.ENABLE;END;"));
        QVERIFY(errorOf(*a, lock()).startsWith(QLatin1String("ORA-00604: ")));
    }
};

QTEST_GUILESS_MAIN(TestServerSchema)
#include "tst_serverschema.moc"
