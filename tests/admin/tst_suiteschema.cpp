// The suite's schema on SQLite: the columns the program's statements use, the named
// constraints, and the suite procedures registered on a connection.

#include "AdminFixture.h"

#include "admin/SuiteUsers.h"
#include "app/TextScramble.h"
#include "suite/SuiteProcedures.h"

#include <QRegularExpression>

using namespace kalmor;
using namespace kalmor::admin;
using namespace kalmor::test;

class SuiteSchemaTest : public QObject {
    Q_OBJECT

private:
    AdminFixture* fx = nullptr;

    // A database with one establishment, two obligations, one link and a generated
    // obligation on it, and the user ANA (password "Abc12345").
    void fillSmallCompany()
    {
        SqliteFile f(fx->path);
        f.exec(QStringLiteral(
            "INSERT INTO COR_PESSOA (PFJ_CODIGO, RAZAO_SOCIAL, MNEMONICO) VALUES ('SP01', 'Empresa', 'MATRIZ');"
            "INSERT INTO COR_ESTABELECIMENTO (EST_CODIGO, EMP_CODIGO) VALUES ('SP01', 'E1');"
            "INSERT INTO OBR_OBRIGACAO_FISCAL (ID, SIGLA, TITULO) VALUES (1, 'DCTF', 'Declaração');"
            "INSERT INTO OBR_OBRIGACAO_FISCAL (ID, SIGLA, TITULO) VALUES (2, 'ECD', 'Escrituração');"
            "INSERT INTO OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) VALUES (10, 'SP01', 1);"
            "INSERT INTO OBR_OBRIGACAO_GERADA (ID, OBR_EST_ID, PERIODO, DT_VENCIMENTO) VALUES (20, 10, '01/2026', '2026-02-20 00:00:00');"));
        addSuiteUser(fx->path, SuiteUser{QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("Abc12345"), {}});
    }

    // The reply of TVK_CONECTA_USUARIO, which always ends in an error.
    static QString connect(SqliteFile& f, const QString& user, const QString& password)
    {
        SqliteStatement s = f.prepare(QStringLiteral(
            "SELECT TVK_CONECTA_USUARIO(?1, ?2, 'TARVIS', '', '', 'ESTACAO01')"));
        s.bind(1, user).bind(2, password);
        try {
            s.next();
        } catch (const VbError& e) {
            return e.description();
        }
        return QStringLiteral("<no error>");
    }

private slots:
    void init()
    {
        fx = new AdminFixture;
        fx->create();
    }
    void cleanup()
    {
        delete fx;
        fx = nullptr;
    }

    void columnsUsedByTheProgramExist_data()
    {
        QTest::addColumn<QString>("select");
        // Columns as the program's statements name them (table by table).
        QTest::newRow("establishments") << "SELECT EST.EST_CODIGO, PFJ.MNEMONICO, IND_ESTABELECIMENTO, SEG.USU_CODIGO"
                                           " FROM COR_ESTABELECIMENTO EST, COR_PESSOA PFJ, COR_SEG_ESTABELECIMENTO SEG"
                                           " WHERE PFJ.PFJ_CODIGO = EST.EST_CODIGO AND SEG.EST_CODIGO = PFJ.PFJ_CODIGO";
        QTest::newRow("links") << "SELECT OBRFIS.SIGLA S0, KALMOR.ID SID, OBRFIS.TITULO, KALMOR.OBRFIS_ID,"
                                  " KALMOR.EST_CODIGO FROM OBR_OBRIGACAO_FISCAL OBRFIS, OBR_OBR_EST KALMOR";
        QTest::newRow("users") << "SELECT USU_CODIGO, SENHA, DB_USERNAME, DB_PASSWORD, DH_ULTIMO_LOGIN,"
                                  " NUM_TENTATIVA_ERRADA_LOGIN, DATA_VALIDADE, ATIVO_FLAG, IND_SENHA_ATIVA, IND_USA_AD"
                                  " FROM TVK_USUARIO";
        QTest::newRow("connections") << "SELECT ConexaoId, SessionId FROM tvk_conexao";
        QTest::newRow("policy") << "SELECT QTD_DIAS_INATIVIDADE, QTD_MAX_TENTATIVA_ERRADA_LOGIN, QTD_DIAS_ATIVIDADE_SENHA,"
                                   " QTD_DIAS_AVISO_TROCA_SENHA, QTD_MIN_REUSO_SENHA, QTD_MIN_CARACTERES,"
                                   " QTD_MIN_CARAC_NUMERICOS, DH_INCLUSAO, QTD_MIN_CARAC_ALFA, VALIDA_DOMINIO_SENHA,"
                                   " QTD_MIN_CARAC_LOGIN, QTD_MIN_CARAC_NUM_LOGIN, QTD_MIN_CARAC_ALFA_LOGIN, REGISTRA_LOG"
                                   " FROM TVK_PARAMETRO_SEGURANCA WHERE IND_ATIVO = 'S'";
        QTest::newRow("password history") << "SELECT ususenha.dh_inclusao FROM TVK_USUARIO_SENHA ususenha WHERE ususenha.USU_CODIGO = 'X'";
        QTest::newRow("forbidden words") << "SELECT count(1) FROM TVK_CAD_DOMINIO_SENHA WHERE instr('abc', dominio) > 0";
        QTest::newRow("notice") << "SELECT descricao FROM TVK_MENSAGEM_BANNER WHERE DT_INICIO <= DT_FIM";
        QTest::newRow("audit") << "SELECT usuario_logado, evento, nome_regra, conteudo_de, conteudo_para, conteudo_xml FROM tvk_sox_log";
        QTest::newRow("revisions") << "SELECT Sis_Codigo, Codigo, Data, Descricao, SP FROM tvk_revisao ORDER BY codigo";
    }
    void columnsUsedByTheProgramExist()
    {
        // Guards against a statement of the program naming a column the schema lacks or
        // makes ambiguous.
        QFETCH(QString, select);
        SqliteFile f(fx->path);
        QCOMPARE(errorOf(f, select), QString());
    }

    void newDatabaseIsReadyForLogins()
    {
        // Guards against a created database the login refuses at once: security on, one
        // active policy row, sequences present, WAL mode for the connection procedure.
        SqliteFile f(fx->path);
        QCOMPARE(f.scalar(QStringLiteral("SELECT TVK_SEGURANCA_DESATIVADA()")).toString(), QStringLiteral("N"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM TVK_PARAMETRO_SEGURANCA WHERE IND_ATIVO = 'S'")).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM ORA_SEQUENCES WHERE NAME IN ('OBR_SEQ_GERAL', 'TVK_SEQ_CONEXAO')")).toInt(), 2);
        QCOMPARE(f.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        f.exec(QStringLiteral("UPDATE TVK_PARAMETRO_SISTEMA SET VALOR = 'S' WHERE NOME = 'SEGURANCA_DESATIVADA'"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT TVK_SEGURANCA_DESATIVADA()")).toString(), QStringLiteral("S"));
    }

    void createRefusesAnExistingFile()
    {
        // Guards against `create` overwriting a database that holds data.
        QVERIFY_THROWS_EXCEPTION(VbError, createSuiteDatabase(fx->path));
        SqliteFile f(fx->path);
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM TVK_PARAMETRO_SEGURANCA")).toInt(), 1);
    }

    void namedConstraintsRaiseTheServerText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        QTest::newRow("link twice") << "INSERT INTO OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) VALUES (11, 'SP01', 1)"
                                    << "ORA-00001: unique constraint (KALMOR.KALMOR_KALMOR2_UK) violated";
        QTest::newRow("link moved onto another") << "INSERT INTO OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) VALUES (11, 'SP01', 2);"
                                                    "UPDATE OBR_OBR_EST SET OBRFIS_ID = 1 WHERE ID = 11"
                                                 << "ORA-00001: unique constraint (KALMOR.KALMOR_KALMOR2_UK) violated";
        QTest::newRow("unknown establishment") << "INSERT INTO OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) VALUES (11, 'XX99', 2)"
                                               << "ORA-02291: integrity constraint (KALMOR.KALMOR_EST_FK) violated - parent key not found";
        QTest::newRow("unknown obligation") << "INSERT INTO OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) VALUES (11, 'SP01', 99)"
                                            << "ORA-02291: integrity constraint (KALMOR.KALMOR_OBRFIS_FK) violated - parent key not found";
        QTest::newRow("link with generated obligations") << "DELETE FROM OBR_OBR_EST WHERE ID = 10"
                                                         << "ORA-02292: integrity constraint (KALMOR.OBRGER_KALMOR_FK) violated - child record found";
        QTest::newRow("linked obligation") << "DELETE FROM OBR_OBRIGACAO_FISCAL WHERE ID = 1"
                                           << "ORA-02292: integrity constraint (KALMOR.KALMOR_OBRFIS_FK) violated - child record found";
        QTest::newRow("linked establishment") << "DELETE FROM COR_ESTABELECIMENTO WHERE EST_CODIGO = 'SP01'"
                                              << "ORA-02292: integrity constraint (KALMOR.KALMOR_EST_FK) violated - child record found";
        QTest::newRow("generated for no link") << "INSERT INTO OBR_OBRIGACAO_GERADA (ID, OBR_EST_ID, PERIODO, DT_VENCIMENTO) VALUES (21, 77, '02/2026', '2026-03-20 00:00:00')"
                                               << "ORA-02291: integrity constraint (KALMOR.OBRGER_KALMOR_FK) violated - parent key not found";
        QTest::newRow("allowed link") << "INSERT INTO OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID) VALUES (11, 'SP01', 2)" << "";
    }
    void namedConstraintsRaiseTheServerText()
    {
        // Guards against a constraint that fires without its name (the program turns only
        // named violations into plain messages) or fires on a valid row.
        QFETCH(QString, sql);
        QFETCH(QString, error);
        fillSmallCompany();
        SqliteFile f(fx->path);
        f.exec(QStringLiteral("BEGIN"));
        QCOMPARE(errorOf(f, sql), error);
        f.exec(QStringLiteral("ROLLBACK"));
    }

    void connectionProcedureReplies_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reply"); // a pattern
        QTest::newRow("accepted") << "ANA" << "Abc12345" << "^ORA-20001: /TIPO=U /SOFTKILL=N /SESSIONID=77 /CONEXAO=1$";
        QTest::newRow("code in lower case") << "ana" << "Abc12345" << "^ORA-20001: .* /CONEXAO=1$";
        QTest::newRow("wrong password") << "ANA" << "abc12345" << "^ORA-20002: Usuário ou senha inválidos\\.$";
        QTest::newRow("unknown user") << "BETO" << "Abc12345" << "^ORA-20002: Usuário ou senha inválidos\\.$";
        QTest::newRow("no password") << "ANA" << "" << "^ORA-20002: ";
        QTest::newRow("stored form offered") << "ANA" << "<stored>" << "^ORA-20002: ";
    }
    void connectionProcedureReplies()
    {
        // Guards against a wrong reply protocol, a refusal that tells unknown users from
        // wrong passwords, and a connection row lost with the error that carries the reply.
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, reply);
        fillSmallCompany();
        SqliteFile f(fx->path);
        suite::setSessionId(f.handle(), 77);
        if (password == u"<stored>")
            password = f.scalar(QStringLiteral("SELECT SENHA FROM TVK_USUARIO")).toString();
        const QString got = connect(f, user, password);
        QVERIFY2(QRegularExpression(reply).match(got).hasMatch(), qPrintable(got));

        const bool accepted = got.startsWith(u"ORA-20001");
        SqliteFile other(fx->path); // what any other session sees
        QCOMPARE(other.scalar(QStringLiteral("SELECT count(*) FROM TVK_CONEXAO")).toInt(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(other.scalar(QStringLiteral("SELECT USU_CODIGO || '/' || SESSIONID || '/' || MAQUINA FROM TVK_CONEXAO WHERE CONEXAOID = 1")).toString(),
                     QStringLiteral("ANA/77/ESTACAO01"));
            QVERIFY(!other.scalar(QStringLiteral("SELECT DH_ULTIMO_LOGIN FROM TVK_USUARIO")).toString().isEmpty());
        }
    }

    void connectionInsideAWriteTransactionIsKeptByTheCaller()
    {
        // Guards against a deadlock when the caller already writes (the second connection
        // would wait for the caller's lock).
        fillSmallCompany();
        SqliteFile f(fx->path);
        f.exec(QStringLiteral("BEGIN; UPDATE TVK_CONEXAO SET MAQUINA = NULL"));
        f.exec(QStringLiteral("INSERT INTO TVK_CAD_DOMINIO_SENHA VALUES ('xyz')"));
        QVERIFY(connect(f, QStringLiteral("ANA"), QStringLiteral("Abc12345")).startsWith(u"ORA-20001: "));
        f.exec(QStringLiteral("COMMIT"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM TVK_CONEXAO")).toInt(), 1);
    }

    void refusedAccounts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reply");
        QTest::newRow("deactivated") << "ATIVO_FLAG = 'N'" << "ORA-20003: ";
        QTest::newRow("past validity") << "DATA_VALIDADE = '2020-01-01 00:00:00'" << "ORA-20004: ";
        QTest::newRow("validity today") << "DATA_VALIDADE = datetime('now', 'localtime')" << "ORA-20001: ";
    }
    void refusedAccounts()
    {
        // Guards against a deactivated or expired account getting in with a right password.
        QFETCH(QString, change);
        QFETCH(QString, reply);
        fillSmallCompany();
        SqliteFile f(fx->path);
        f.exec(QStringLiteral("SELECT TVK_USUARIO_PKG_DISABLE(); UPDATE TVK_USUARIO SET %1; SELECT TVK_USUARIO_PKG_ENABLE()").arg(change));
        QVERIFY2(connect(f, QStringLiteral("ANA"), QStringLiteral("Abc12345")).startsWith(reply), qPrintable(reply));
    }

    void passwordsAreStoredHashed()
    {
        // Guards against a password kept readable in the users table, and against losing
        // the mark that tells clients the suite keeps passwords scrambled.
        fillSmallCompany();
        SqliteFile f(fx->path);
        const QString stored = f.scalar(QStringLiteral("SELECT SENHA FROM TVK_USUARIO")).toString();
        QVERIFY(!stored.contains(QStringLiteral("Abc12345")));
        QVERIFY(suite::isStoredPasswordForm(stored));
        QVERIFY(!stored.contains(TextScramble::escapeCharacter()));

        // The change password window's own statement, with a scrambled password.
        const QString scrambled = ScrambleText(QStringLiteral("Nova2026"), TextScramble::kPasswordSeed);
        QVERIFY(scrambled.contains(TextScramble::escapeCharacter()));
        f.exec(QStringLiteral("Update tvk_usuario set senha ='%1', IND_SENHA_ATIVA= 'S'Where usu_codigo ='ANA'").arg(scrambled));
        const QString restored = f.scalar(QStringLiteral("SELECT SENHA FROM TVK_USUARIO")).toString();
        QVERIFY(suite::isStoredPasswordForm(restored));
        QVERIFY(restored.contains(TextScramble::escapeCharacter()));
        QVERIFY(connect(f, QStringLiteral("ANA"), scrambled).startsWith(u"ORA-20001: "));
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM TVK_USUARIO_SENHA WHERE USU_CODIGO = 'ANA'")).toInt(), 2);
        // A user added now follows the scrambled convention of the first user.
        QCOMPARE(passwordAsSent(fx->path, QStringLiteral("Nova2026")), scrambled);
    }

    void storedFormsOfEarlierReleasesStillVerify()
    {
        // Guards against a change of the hash or of the stored form's layout locking out
        // every user of an existing database. The form below has the layout, iteration count
        // and salt size earlier releases wrote, for the password "Abc12345", computed
        // independently of this program.
        const QString earlier = QStringLiteral(
            "PBKDF2.60000.00112233445566778899aabbccddeeff."
            "46406426e41eb91a12d697426dcc134c20093ccdc66ec2a72cb7dd5e27149be8");
        for (const QString& stored : {earlier, earlier + QStringLiteral(".~")}) {
            QVERIFY(suite::isStoredPasswordForm(stored));
            QVERIFY(suite::passwordMatches(QStringLiteral("Abc12345"), stored));
            QVERIFY(!suite::passwordMatches(QStringLiteral("abc12345"), stored));
        }
    }

    void valueShapedLikeAStoredFormIsAPassword()
    {
        // Guards against a value shaped like a stored hash being kept as it is: the hash of
        // a one-letter password written through the change password statement must not let
        // that letter log in (the policy checked the long text, not the letter).
        fillSmallCompany();
        SqliteFile f(fx->path);
        const QString lookalike = suite::storedPasswordForm(QStringLiteral("a"));
        f.exec(QStringLiteral("Update tvk_usuario set senha ='%1', IND_SENHA_ATIVA= 'S'Where usu_codigo ='ANA'").arg(lookalike));
        QVERIFY(connect(f, QStringLiteral("ANA"), QStringLiteral("a")).startsWith(u"ORA-20002: "));
        QVERIFY(connect(f, QStringLiteral("ANA"), lookalike).startsWith(u"ORA-20001: "));
        const QString stored = f.scalar(QStringLiteral("SELECT SENHA FROM TVK_USUARIO WHERE USU_CODIGO = 'ANA'")).toString();
        QVERIFY(stored != lookalike);
        QVERIFY(suite::isStoredPasswordForm(stored));

        // A write that leaves the column as it was is no new password.
        f.exec(QStringLiteral("UPDATE TVK_USUARIO SET SENHA = SENHA, NOME = 'Ana Maria' WHERE USU_CODIGO = 'ANA'"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT SENHA FROM TVK_USUARIO WHERE USU_CODIGO = 'ANA'")).toString(), stored);
        QVERIFY(connect(f, QStringLiteral("ANA"), lookalike).startsWith(u"ORA-20001: "));
    }

    void textsLongerThanTheirColumnAreRefused()
    {
        // Guards against SQLite keeping a text the server refuses: a connection identifier
        // longer than its column would be registered here and refused there.
        fillSmallCompany();
        SqliteFile f(fx->path);
        SqliteStatement s = f.prepare(QStringLiteral(
            "SELECT TVK_CONECTA_USUARIO('ANA', 'Abc12345', 'TARVIS', '', ?1, 'ESTACAO01')"));
        s.bind(1, QString(40000, u'x'));
        QString reply;
        try {
            s.next();
        } catch (const VbError& e) {
            reply = e.description();
        }
        QVERIFY2(reply.startsWith(u"ORA-12899: value too large for column \"KALMOR\".\"TVK_CONEXAO\".\"IDENTIFICADOR\""),
                 qPrintable(reply));
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM TVK_CONEXAO")).toInt(), 0);
        QVERIFY(errorOf(f, QStringLiteral("UPDATE COR_PESSOA SET MNEMONICO = '%1'").arg(QString(61, u'M')))
                    .contains(u"LEN$COR_PESSOA$MNEMONICO"));
        QCOMPARE(errorOf(f, QStringLiteral("UPDATE COR_PESSOA SET MNEMONICO = '%1'").arg(QString(60, u'M'))), QString());
    }

    void serverPasswordCheck_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reply");
        QTest::newRow("new") << "Outra2026" << "1";
        QTest::newRow("current") << "Abc12345" << "ORA-20021: ";
        QTest::newRow("previous") << "Velha2025" << "ORA-20021: ";
        QTest::newRow("user code") << "ana" << "ORA-20022: ";
        QTest::newRow("empty") << "" << "ORA-20020: ";
    }
    void serverPasswordCheck()
    {
        // Guards against the server accepting a password the policy forbids.
        QFETCH(QString, password);
        QFETCH(QString, reply);
        fillSmallCompany();
        setSuitePassword(fx->path, QStringLiteral("ANA"), QStringLiteral("Velha2025"));
        setSuitePassword(fx->path, QStringLiteral("ANA"), QStringLiteral("Abc12345"));
        SqliteFile f(fx->path);
        SqliteStatement s = f.prepare(QStringLiteral("SELECT TVK_VALIDA_SENHA('ANA', ?1)"));
        s.bind(1, password);
        QString got;
        try {
            got = s.next() ? s.value(0).toString() : QString();
        } catch (const VbError& e) {
            got = e.description();
        }
        QVERIFY2(got.startsWith(reply), qPrintable(got));
    }

    void userGuardIsPerSession()
    {
        // Guards against the lockout columns being writable without the package, and
        // against one session's DISABLE opening the table to every other session.
        fillSmallCompany();
        SqliteFile a(fx->path);
        SqliteFile b(fx->path);
        const QString lock = QStringLiteral("UPDATE TVK_USUARIO SET ATIVO_FLAG = 'N' WHERE USU_CODIGO = 'ANA'");
        QVERIFY(errorOf(a, lock).startsWith(u"ORA-20010: "));
        a.exec(QStringLiteral("SELECT TVK_USUARIO_PKG_DISABLE()"));
        QVERIFY(errorOf(b, QStringLiteral("UPDATE TVK_USUARIO SET NUM_TENTATIVA_ERRADA_LOGIN = 2")).startsWith(u"ORA-20010: "));
        QCOMPARE(errorOf(a, lock), QString());
        a.exec(QStringLiteral("SELECT TVK_USUARIO_PKG_ENABLE()"));
        QVERIFY(errorOf(a, QStringLiteral("UPDATE TVK_USUARIO SET ATIVO_FLAG = 'S'")).startsWith(u"ORA-20010: "));
        // What the change password window writes is not guarded.
        QCOMPARE(errorOf(b, QStringLiteral("UPDATE TVK_USUARIO SET IND_SENHA_ATIVA = 'N'")), QString());
    }
};

QTEST_GUILESS_MAIN(SuiteSchemaTest)
#include "tst_suiteschema.moc"
