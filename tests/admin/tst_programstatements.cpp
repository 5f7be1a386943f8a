// Every statement and block the program runs, as the program writes it, against a real
// demo database: each must run on the engine and give the value, the row count or the
// Oracle error the program expects. Runs on SQLite, and on PostgreSQL when
// $KALMOR_TEST_PG names a server (a connection string of a role that creates databases).

#include "TestDatabase.h"
#include "TestPlaces.h"
#include "TestServer.h"
#include "admin/DemoDatabase.h"
#include "db/Database.h"
#include "db/postgres/PostgresAdmin.h"
#include "db/Dynaset.h"
#include "db/Session.h"
#include "suite/SuiteProcedures.h"
#include "util/VbError.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kalmor;

class TestProgramStatements : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanupTestCase();
    void statements_data();
    void statements();

private:
    // Holds the SQLite demo file for the whole test case, since the database made in init is
    // reused by every later row.
    QTemporaryDir m_dir;
    std::unique_ptr<test::TestPlaces> m_places;
    db::Session m_session;
    // Keyed by the engine name of the global data row, so each engine keeps one open database
    // across all its rows.
    std::map<QString, std::unique_ptr<db::Database>> m_databases;   // by engine
    // The database of the current row, set by init; statements() fails at once if it is still
    // null.
    db::Database* m_database = nullptr;
    // The server database made for PostgreSQL; stays empty when that engine never ran, so cleanup
    // drops nothing.
    QString m_serverDatabase;
};

void TestProgramStatements::initTestCase_data()
{
    test::addEngineRows();
}

void TestProgramStatements::initTestCase()
{
    // Done once, before init makes any engine's database.
    suite::installSuiteProcedures();
    m_places = std::make_unique<test::TestPlaces>();
}

void TestProgramStatements::init()
{
    KALMOR_SKIP_UNAVAILABLE_ENGINE();
    // One demo database per engine, made when the engine's first row runs; the rows of an
    // engine then run in order on it, as the program's routines follow each other.
    QFETCH_GLOBAL(QString, engine);
    // operator[] inserts a null pointer for an engine seen the first time, so the check below
    // builds its database only once.
    auto& database = m_databases[engine];
    if (!database) {
        admin::DemoSetup setup;
        // The second number gives the 40 obligations that the row "code prefix, empty text"
        // expects to find.
        setup.size = {20, 40};
        setup.accountPassword = QStringLiteral("segredo");
        setup.userPassword = QStringLiteral("demo123");
        QString address;
        if (engine == QLatin1String("postgres")) {
            // Roles belong to the whole server: a name of its own, so that no other test's
            // password for it changes meanwhile.
            m_serverDatabase = test::TestServer::newDatabaseName(QStringLiteral("statements"));
            // Only PostgreSQL gets a named account; on SQLite setup.account keeps whatever
            // DemoSetup holds by default, and the connection string below uses it either way.
            setup.account = QStringLiteral("KALMOR_STATEMENTS");
            // The demo is built through the superuser's address, while the program's statements
            // later go through the ordinary address.
            setup.path = test::TestServer::superuserAddress(m_serverDatabase);
            address = test::TestServer::address(m_serverDatabase);
        } else {
            setup.path = m_dir.filePath(QStringLiteral("demo.sqlite"));
            address = QStringLiteral("sqlite:") + setup.path;
        }
        admin::createDemoDatabase(setup);
        // The password half must match setup.accountPassword, or the login fails for every row.
        database = m_session.OpenDatabase(address, setup.account + QStringLiteral("/segredo"), 3);
    }
    m_database = database.get();
}

void TestProgramStatements::cleanupTestCase()
{
    // Closes every connection first, since PostgreSQL does not drop a database that still has
    // sessions on it.
    m_databases.clear();
    if (!m_serverDatabase.isEmpty())
        test::TestServer::dropDatabase(m_serverDatabase);
}

void TestProgramStatements::statements_data()
{
    // expected: "*" runs; "+" gives a non-empty first value; "=text" that first value;
    // "#n" n rows; "!n" fails with Oracle error n. binds: "NAME=value;..." (N... number).
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("binds");
    QTest::addColumn<QString>("expected");
    // Adds one data row: tag, statement, binds and expected outcome, in the notation described
    // above.
    auto row = [](const char* tag, const QString& sql, const QString& binds, const QString& expected) {
        QTest::newRow(tag) << sql << binds << expected;
    };
    // Shared head of the three code search rows, which differ only in their WHERE and bind.
    const QString S = QStringLiteral("SELECT OBRFIS.ID OBRFIS_ID, OBRFIS.SIGLA SIGLA,OBRFIS.TITULO TITULO FROM OBR_OBRIGACAO_FISCAL OBRFIS");
    row("date format", "alter session set NLS_DATE_FORMAT = 'DD-MM-YYYY'", "", "*");
    row("sql trace", "Alter session set sql_trace = true", "", "*");
    row("session number", "select userenv('sessionid') from dual", "", "+");
    row("trace marker", "select /*sessionid=7*/ 'sessionid=7' from dual", "", "=sessionid=7");
    row("suite users", "Select count(*) from tvk_usuario", "", "+");
    row("stored password form", "Select senha from tvk_usuario where rownum = 1", "", "+");
    // A successful connection answers with error 20001, which carries the reply; a wrong password
    // gives 20002.
    row("user connection", "BEGIN TVK_CONECTA_USUARIO('DEMO','demo123', 'TARVIS', '', '', 'PC01');END;", "", "!20001");
    row("user connection refused", "BEGIN TVK_CONECTA_USUARIO('DEMO','errada', 'TARVIS', '', '', 'PC01');END;", "", "!20002");
    row("older user connection", "Begin TVK_CONECTA_USUARIO('DEMO','demo123', 'TARVIS'); End;", "", "!6550");
    row("user connection, identifier longer than its column",
        "BEGIN TVK_CONECTA_USUARIO('DEMO','demo123', 'TARVIS', '', :C9, 'PC01');END;",
        "C9=" + QString(40000, u'x'), "!12899");
    // ORA-12899 is Oracle's error for a value too large for its column; the engine must refuse the
    // long text the same way.
    row("text longer than its column",
        "Update cor_pessoa set mnemonico = :C8 where pfj_codigo = (select min(pfj_codigo) from cor_pessoa)",
        "C8=" + QString(61, u'M'), "!12899");
    // Rows run in order on one database, so ConexaoId 1 set here is the one the "unregister
    // connection" row deletes.
    row("register session id", "Update tvk_conexao Set SessionId = :C0 Where ConexaoId = :N0", "C0=7;N0=1", "*");
    row("user's own account", "Select db_username, db_password from tvk_usuario where usu_codigo = 'DEMO'", "", "#1");
    row("unregister connection", "Delete from tvk_conexao Where ConexaoId = :N0", "N0=1", "*");
    row("establishment pick list",
        "SELECT EST.EST_CODIGO S1, PFJ.MNEMONICO S2 FROM COR_ESTABELECIMENTO EST,COR_PESSOA PFJ,COR_SEG_ESTABELECIMENTO SEG "
        "WHERE EST.EST_CODIGO LIKE '%' AND PFJ.PFJ_CODIGO = EST.EST_CODIGO and SEG.EST_CODIGO = PFJ.PFJ_CODIGO  "
        "and SEG.USU_CODIGO = 'DEMO' and IND_ESTABELECIMENTO ='S' ORDER BY 1", "", "+");
    row("obligations of an establishment",
        "SELECT rpad(OBRFIS.SIGLA, 20) S0,KALMOR.ID SID FROM OBR_OBRIGACAO_FISCAL OBRFIS, OBR_OBR_EST KALMOR,COR_SEG_ESTABELECIMENTO SEG  "
        "WHERE OBRFIS.ID = KALMOR.OBRFIS_ID AND  KALMOR.EST_CODIGO = SEG.EST_CODIGO AND  SEG.USU_CODIGO = 'DEMO' "
        "AND KALMOR.EST_CODIGO = (select min(EST_CODIGO) from OBR_OBR_EST) ORDER BY 1", "", "+");
    // "N1=" leaves an empty value, which statements() binds as null, so ID = null matches no row.
    row("base set", "SELECT OBRFIS_ID , EST_CODIGO , ID  FROM OBR_OBR_EST WHERE ID = :N1", "N1=", "#0");
    row("lookup set", "SELECT OBRFIS.SIGLA SIGLA, OBRFIS.TITULO TITULO FROM OBR_OBR_EST KALMOR,OBR_OBRIGACAO_FISCAL OBRFIS "
        "WHERE KALMOR.ID = (select min(ID) from OBR_OBR_EST) AND OBRFIS.ID = KALMOR.OBRFIS_ID", "", "+");
    row("sequence key", "SELECT OBR_SEQ_GERAL.nextval from sys.dual", "", "+");
    row("code exact", S + " WHERE OBRFIS.SIGLA = :C1", "C1=DCTF", "#1");
    row("code prefix", S + " WHERE OBRFIS.SIGLA LIKE :C1 || '%'", "C1=DCTFWEBX", "#0");
    // The empty bind becomes null, and all 40 obligations must still match, so null || '%' has to
    // behave as '%' does on Oracle.
    row("code prefix, empty text", S + " WHERE OBRFIS.SIGLA LIKE :C1 || '%'", "C1=", "#40");
    row("directory login column", "SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE COLUMN_NAME = 'IND_USA_AD' AND TABLE_NAME = 'TVK_USUARIO'", "", "=1");
    row("directory login flag", "select ind_usa_ad from tvk_usuario where usu_codigo = 'DEMO'", "", "#1");
    row("user exists", "select count(*) from tvk_usuario where upper(usu_codigo) = 'DEMO'", "", "=1");
    row("banner", "SELECT descricao From TVK_MENSAGEM_BANNER Where TRUNC(SYSDATE) >= TRUNC(DT_INICIO) and TRUNC(SYSDATE) <= TRUNC(DT_FIM)", "", "*");
    row("security parameters",
        "SELECT QTD_DIAS_INATIVIDADE , QTD_MAX_TENTATIVA_ERRADA_LOGIN , QTD_DIAS_ATIVIDADE_SENHA , QTD_DIAS_AVISO_TROCA_SENHA , "
        "QTD_MIN_REUSO_SENHA , QTD_MIN_CARACTERES , QTD_MIN_CARAC_NUMERICOS , DH_INCLUSAO , QTD_MIN_CARAC_ALFA , VALIDA_DOMINIO_SENHA , "
        "QTD_MIN_CARAC_LOGIN , QTD_MIN_CARAC_NUM_LOGIN , QTD_MIN_CARAC_ALFA_LOGIN , REGISTRA_LOG  FROM TVK_PARAMETRO_SEGURANCA WHERE IND_ATIVO = :N0",
        "N0=S", "#1");
    row("suite user", "SELECT USU_CODIGO , DH_ULTIMO_LOGIN , NUM_TENTATIVA_ERRADA_LOGIN , DATA_VALIDADE , ATIVO_FLAG, IND_SENHA_ATIVA  "
        "FROM TVK_USUARIO  WHERE USU_CODIGO = :N0", "N0=DEMO", "#1");
    // The lockout columns may only be written between DISABLE and ENABLE; the next row writes one
    // without them and must get 604.
    row("account update", "BEGIN TVK_USUARIO_PKG.DISABLE;UPDATE TVK_USUARIO SET  num_tentativa_errada_login = 0,ativo_flag = 'S',"
        "ind_senha_ativa = 'S' where usu_codigo = 'DEMO';COMMIT;TVK_USUARIO_PKG.ENABLE;END;", "", "*");
    row("account update without the package", "UPDATE TVK_USUARIO SET num_tentativa_errada_login = 2 where usu_codigo = 'DEMO'", "", "!604");
    row("password date", "Select ususenha.dh_inclusao from TVK_USUARIO_SENHA ususenha WHERE ususenha.USU_CODIGO = 'DEMO' order by dh_inclusao desc ", "", "*");
    row("security switch", "Select tvk_seguranca_desativada From dual", "", "=N");
    row("audit switch", "Select REGISTRA_LOG from tvk_parametro_seguranca where ind_ativo = 'S'", "", "#1");
    row("audit record", "Begin Insert Into tvk_sox_log   (usuario_logado, evento, nome_regra, conteudo_de, conteudo_para, conteudo_xml) "
        "Values   ('DEMO',    '1',    'regra',    'de',    'para',    '<x/>'); commit; End;", "", "*");
    // Sets NOVATO's password, which the two server password checks that follow rely on.
    row("password change", "Update tvk_usuario set senha ='Nova1234', IND_SENHA_ATIVA= 'S'Where usu_codigo ='NOVATO'", "", "*");
    row("server password check", "Declare return_value Boolean; Begin return_value := TVK_VALIDA_SENHA ('NOVATO','Outra4567'); End;", "", "*");
    row("server password check refused", "Declare return_value Boolean; Begin return_value := TVK_VALIDA_SENHA ('NOVATO','NOVATO'); End;", "", "!20022");
    row("forbidden words", "select count(1) from TVK_CAD_DOMINIO_SENHA where instr('Nova1234', dominio) > 0", "", "+");
    row("Oracle version", "Select * from v$version where banner like 'Oracle%'", "", "#1");
    row("suite modules", "select SIS_CODIGO, NOME from TVK_MODULO order by NOME", "", "#5");
    row("revisions", "select decode(SIS_CODIGO, 'COR', 'Corporativo', 'KALMOR', 'Kalmor', 'TARVIS', 'Menu', "
        "'OBR', 'Obrigações', 'TVK', 'Segurança', SIS_CODIGO), Codigo, to_char(Data, 'DD/MM/YYYY'), Descricao, SP "
        "from tvk_revisao order by codigo", "", "=Segurança");
    row("revisions of a module", "select decode(SIS_CODIGO, 'COR', 'Corporativo', 'KALMOR', 'Kalmor', 'TARVIS', 'Menu', "
        "'OBR', 'Obrigações', 'TVK', 'Segurança', SIS_CODIGO), Codigo, to_char(Data, 'DD/MM/YYYY'), Descricao, SP "
        "from tvk_revisao where SIS_CODIGO = :C0 order by codigo", "C0=OBR", "#2");
    row("set transaction", "Begin    Commit;    Set Transaction Read Only; End;", "", "*");
    row("rollback segment", "Begin \n   Commit; \n   Set Transaction Use Rollback Segment RBS01; \nEnd;", "", "!1534");
    // Must come right before the next row, which reads back this session's date format.
    row("alter session from the about window", "Alter Session Set NLS_DATE_FORMAT = 'DD/MM/YYYY'", "", "*");
    row("current session value", "Select value from v$nls_parameters Where parameter = 'NLS_DATE_FORMAT'", "", "=DD/MM/YYYY");
}

void TestProgramStatements::statements()
{
    // Guards against a statement of the program that the engine cannot run, or that
    // answers otherwise than the program's routine expects.
    QFETCH(QString, sql);
    QFETCH(QString, binds);
    QFETCH(QString, expected);
    QVERIFY(m_database);
    // Binds look like "C0=7;N0=1"; empty pieces are skipped, and section(..., 1) keeps everything
    // after the first '=' so a value may itself contain '='.
    for (const QString& bind : binds.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = bind.section(QLatin1Char('='), 0, 0);
        const QString value = bind.section(QLatin1Char('='), 1);
        // Parameters live on the shared database: a name used by an earlier row is reused and
        // takes the new value, and any parameter set by an earlier row stays bound for the rows
        // after it.
        db::Parameter* parameter = m_database->Parameters().find(name);
        if (!parameter)
            parameter = &m_database->Parameters().Add(name, QVariant(), 1);
        // An empty value binds as null rather than as an empty string.
        parameter->setValue(value.isEmpty() ? QVariant() : QVariant(value));
        // The first letter picks the type: N0 binds as a number, C8 as text.
        parameter->setServerType(name.startsWith(QLatin1Char('N')) ? db::ServerType::Number : db::ServerType::Text);
    }
    // Only statements beginning with select, in any case, are opened as a dynaset; alter, update,
    // delete and PL/SQL blocks are run with DbExecuteSQL.
    const bool select = sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive);
    // Clears the previous row's server error, so the number compared in the catch belongs to this
    // statement.
    m_database->LastServerErrReset();
    try {
        if (!select) {
            m_database->DbExecuteSQL(sql);
            // A non-select that ran must have expected "*"; a row expecting "!n" that reaches here
            // fails.
            QVERIFY2(expected == QLatin1String("*"), "the statement ran");
            return;
        }
        // Every expected form but "!" is checked against this set; a select expected to fail that
        // still runs falls to the last branch and fails.
        auto set = m_database->DbCreateDynaset(sql, 0);
        if (expected.startsWith(QLatin1Char('#')))
            QCOMPARE(set->RecordCount(), expected.mid(1).toLongLong());
        else if (expected.startsWith(QLatin1Char('+')))
            QVERIFY(!set->Eof() && !set->Fields(0).Value().toString().isEmpty());
        else if (expected.startsWith(QLatin1Char('=')))
            QCOMPARE(set->Eof() ? QString() : set->Fields(0).Value().toString(), expected.mid(1));
        else
            QVERIFY2(expected == QLatin1String("*"), "the statement ran");
    } catch (const VbError& error) {
        // Any error on a row not expecting one fails with the engine's description.
        if (!expected.startsWith(QLatin1Char('!')))
            QFAIL(qPrintable(error.description()));
        // "!20001" compares the server's error number 20001, read from the database rather than
        // from the thrown VbError.
        QCOMPARE(m_database->LastServerErr(), expected.mid(1).toInt());
    }
}

QTEST_GUILESS_MAIN(TestProgramStatements)
#include "tst_programstatements.moc"
