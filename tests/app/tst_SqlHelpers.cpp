// The SQL helpers of the session code (ExecSql, SelectInto, ReportOraError) and the
// password transform built on them, on a real database of each engine.

#include "TestDatabase.h"

#include "app/PasswordTransform.h"
#include "app/SessionLog.h"
#include "app/SessionState.h"
#include "app/SqlHelpers.h"
#include "app/SuiteUser.h"
#include "app/TextScramble.h"
#include "db/PasswordMask.h"
#include "ld/Logon.h"
#include "ld/OraObjects.h"
#include "platform/Codepage.h"
#include "platform/ComputerIdentity.h"
#include "platform/Places.h"
#include "util/Hourglass.h"
#include "util/ProgramEnd.h"

#include "ScriptedUserInterface.h"
#include "TestPlaces.h"

#include <QFile>
#include <QtTest>

using namespace kalmor;
using kalmor::test::TestDatabase;
using kalmor::test::ScriptedUserInterface;
using kalmor::test::ShownThing;

namespace {

const QString kTables = QStringLiteral(R"SQL(
CREATE TABLE tvk_usuario(usu_codigo TEXT, senha TEXT);
CREATE TABLE tvk_conexao(ConexaoId INTEGER, SessionId TEXT);
CREATE TABLE ITEM(NOME TEXT, QTD INTEGER);
INSERT INTO ITEM VALUES (NULL, 7), ('x  ', 8);
)SQL");
// The same tables on both engines.
const kalmor::test::TestSchema kSchema{kTables, kTables};

// The texts of the log's lines, without their timers.
QStringList logTexts()
{
    QFile file(Places::programFilePath(SessionLogFileName()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    for (const QString& line : Codepage::fromWindows1252(file.readAll()).split(QStringLiteral("\r\n"),
                                                                              Qt::SkipEmptyParts))
        texts << line.section(QStringLiteral(") - "), 1);
    return texts;
}

} // namespace

class TestSqlHelpers : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedUserInterface::Installation> ui;
    std::unique_ptr<kalmor::test::TestPlaces> places;
    std::unique_ptr<TestDatabase> database;

    ScriptedUserInterface& shown() { return **ui; }

private slots:
    void initTestCase_data() { kalmor::test::addEngineRows(); }
    void init()
    {
        KALMOR_SKIP_UNAVAILABLE_ENGINE();
        resetProgramEnd();
        resetSession();
        places = std::make_unique<kalmor::test::TestPlaces>();
        ui = std::make_unique<ScriptedUserInterface::Installation>();
        database = std::make_unique<TestDatabase>(QStringLiteral("KALMOR"), QStringLiteral("secret"), kSchema);
        QVERIFY(ldCreateSession(database->address(), database->connect(), false));
    }

    void cleanup()
    {
        CloseSessionLog();
        releaseOraSession();
        database.reset();
        ResetHourglass();
        const auto unexpected = shown().unexpected();
        ui.reset();
        places.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.value(0).describe()));
    }

    void selectIntoValues_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("count of an empty table") << "Select count(*) from tvk_usuario" << QVariant(qint64(0));
        QTest::newRow("no row") << "select NOME from ITEM where QTD = 0" << QVariant(QString(""));
        QTest::newRow("null first column") << "select NOME, QTD from ITEM where QTD = 7" << QVariant(QString(""));
        QTest::newRow("number") << "select QTD from ITEM where QTD = 7" << QVariant(qint64(7));
        QTest::newRow("trailing blanks kept") << "select NOME from ITEM where QTD = 8" << QVariant(QString("x  "));
    }

    void selectIntoValues()
    {
        // Guards against a missing row or a null read as a failure, a count that is not a
        // number, and trailing blanks cut off.
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        const QVariant value = SelectInto(sql);
        QVERIFY(value.isValid());
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
        QVERIFY(shown().shown().isEmpty());
    }

    void malformedQueryIsReportedAndGivesEmptyValue()
    {
        // Guards against a failed query escaping SelectInto, or reported without the
        // statement and position the server error window marks.
        const QString sql = QStringLiteral("select NOME from ITEM wher QTD = 7");
        shown().acknowledge();
        const QVariant value = SelectInto(sql);
        QVERIFY(!value.isValid());
        QCOMPARE(value.toInt(), 0);
        QCOMPARE(value.toString(), QString());
        QCOMPARE(shown().shown().size(), 1);
        const ServerErrorReport report = shown().last().serverError;
        QCOMPARE(shown().last().kind, ShownThing::ServerError);
        QCOMPARE(report.moduleFile, QStringLiteral("OO4O.BAS"));
        QCOMPARE(report.routine, QStringLiteral("SelectInto"));
        QCOMPARE(report.sqlText, sql);
        QVERIFY(report.errorNumber != 0);
        QVERIFY(report.errorPosition > 0);
    }

    void selectIntoWithoutDatabaseGoesToTheCaller()
    {
        // Guards against SelectInto reporting a missing session itself and answering with
        // the empty value, which callers take for a count of 0 or an empty row.
        releaseOraSession();
        try {
            SelectInto(QStringLiteral("select 1 from dual"));
            QFAIL("no failure reached the caller");
        } catch (const VbError& error) {
            QCOMPARE(error.number(), VbErr::ObjectNotSet);
        }
        QVERIFY(shown().shown().isEmpty());
    }

    void suiteUserWithoutDatabaseIsOneUnexpectedError()
    {
        // Guards against CreateTvkSession reading the failed count of suite users as 0 and
        // telling the user that no users are registered, after a report of its own.
        releaseOraSession();
        shown().acknowledge();
        CreateTvkSession();
        QCOMPARE(shown().shown().size(), 1);
        QCOMPARE(shown().last().kind, ShownThing::UnexpectedError);
        QCOMPARE(shown().last().unexpectedError.location, QStringLiteral("CreateTvkSession"));
        QCOMPARE(shown().last().unexpectedError.errorNumber, VbErr::ObjectNotSet);
        QVERIFY(session().SessionUser.ConnectionId.isEmpty());
    }

    void execSqlCountsRowsAndPassesFailuresOn()
    {
        // Guards against a wrong row count, and against ExecSql swallowing a failure its
        // caller must handle.
        QCOMPARE(ExecSql(QStringLiteral("update ITEM set QTD = QTD + 1")), 2);
        QCOMPARE(HourglassDepth(), 0);
        try {
            ExecSql(QStringLiteral("update NAO_EXISTE set X = 1"));
            QFAIL("no failure");
        } catch (const VbError& error) {
            QCOMPARE(error.number(), VbErr::Automation);
            QCOMPARE(OraDatabase()->LastServerErr(), 942);
        }
        QVERIFY(shown().shown().isEmpty());
    }

    void reportOraErrorChoosesTheReport()
    {
        // Guards against a server error shown as a plain error (losing the statement), and a
        // plain error shown as a stale server error.
        const QString sql = QStringLiteral("delete from NAO_EXISTE");
        try {
            OraDatabase()->DbExecuteSQL(sql);
        } catch (...) {
            shown().acknowledge();
            ReportOraError(QStringLiteral("SEC.BAS"), QStringLiteral("Apagar"), sql);
        }
        QCOMPARE(shown().last().kind, ShownThing::ServerError);
        QCOMPARE(shown().last().serverError.sqlText, sql);
        QCOMPARE(shown().last().serverError.errorNumber, 942);

        OraDatabase()->LastServerErrReset();
        shown().answer(BoxAnswer::Ok);
        ReportOraError(QStringLiteral("SEC.BAS"), QStringLiteral("Apagar"), sql, VbError(13, QStringLiteral("Tipos incompatíveis")));
        QCOMPARE(shown().last().kind, ShownThing::Box);
        QCOMPARE(shown().last().box.text, QStringLiteral("Erro VB 13 Tipos incompatíveis (Localização: SEC.BAS/Apagar)"));
    }

    void statementsLeaveTheirLines()
    {
        // Guards against missing or extra log lines: each call leaves its statement and its
        // end, a failed SelectInto only its statement.
        OpenSessionLog(SessionLogFileName(), true);
        ExecSql(QStringLiteral("update ITEM set QTD = 1"));
        SelectInto(QStringLiteral("select count(*) from ITEM"));
        shown().acknowledge();
        SelectInto(QStringLiteral("select X from NAO_EXISTE"));
        CloseSessionLog();
        const QStringList texts = logTexts();
        QCOMPARE(texts.mid(1, 5), (QStringList{
                                       QStringLiteral("ExecSql - update ITEM set QTD = 1"),
                                       QStringLiteral("ExecSql Fim"),
                                       QStringLiteral("SelectInto - select count(*) from ITEM"),
                                       QStringLiteral("SelectInto - Fim"),
                                       QStringLiteral("SelectInto - select X from NAO_EXISTE"),
                                   }));
        QCOMPARE(texts.size(), 7);
    }

    void registrationLogShowsTheValues()
    {
        // Guards against the log of the user registration showing the bind markers
        // (:C0 ... :C5) instead of what went to the server, and against the password
        // reaching the log now that the values are written in.
        ComputerIdentity::setFixedAnswers(QStringLiteral("ESTACAO01"));
        OpenSessionLog(SessionLogFileName(), true);
        QVERIFY(!ConectaUsuario(QStringLiteral("ANA"), QStringLiteral("segredo"), QStringLiteral("TARVIS"),
                                QString(), QStringLiteral("D'AVILA")));
        session().SessionUser.ConnectionId = QStringLiteral("1234");
        RegisterSessionId(false);
        CloseSessionLog();
        ComputerIdentity::clearFixedAnswers();
        const QStringList texts = logTexts();
        QVERIFY2(texts.contains(QStringLiteral("ExecSql - BEGIN TVK_CONECTA_USUARIO('ANA','%1', 'TARVIS', '', "
                                               "'D''AVILA', 'ESTACAO01');END;").arg(db::passwordMask())),
                 qPrintable(texts.join(u'\n')));
        QVERIFY(texts.contains(QStringLiteral("ExecSql - Update tvk_conexao Set SessionId = '' Where ConexaoId = 1234")));
        QVERIFY(!texts.join(u'\n').contains(QStringLiteral("segredo")));
        QVERIFY(shown().shown().isEmpty());
    }

    void passwordTransform_data()
    {
        QTest::addColumn<QString>("stored");   // senha of the first user; "-" = no user
        QTest::addColumn<bool>("directory");
        QTest::addColumn<bool>("scrambled");
        QTest::newRow("stored as typed") << "plain" << false << false;
        QTest::newRow("stored scrambled") << "ab~cd" << false << true;
        QTest::newRow("null password") << "" << false << false;
        QTest::newRow("no user") << "-" << false << false;
        QTest::newRow("directory login") << "plain" << true << true;
    }

    void passwordTransform()
    {
        // Guards against sending a password in the wrong form, which the server refuses.
        QFETCH(QString, stored);
        QFETCH(bool, directory);
        QFETCH(bool, scrambled);
        if (stored != QLatin1String("-"))
            ExecSql(QStringLiteral("insert into tvk_usuario (usu_codigo, senha) values ('DEMO', '%1')").arg(stored));
        session().DirectoryLoginActive = directory;
        QCOMPARE(PasswordsStoredScrambled(), stored.contains(QLatin1Char('~')));
        const QString password = QStringLiteral("Senha123");
        QCOMPARE(TransformPassword(password),
                 scrambled ? ScrambleText(password, TextScramble::kPasswordSeed) : password);
        QVERIFY(shown().shown().isEmpty());
    }

    void directoryLoginNeedsNoDatabase()
    {
        // Guards against reading the database (and failing without one) for a directory login.
        releaseOraSession();
        session().DirectoryLoginActive = true;
        QCOMPARE(TransformPassword(QStringLiteral("x")), ScrambleText(QStringLiteral("x"), TextScramble::kPasswordSeed));
        QVERIFY(shown().shown().isEmpty());
    }
};

QTEST_MAIN(TestSqlHelpers)
#include "tst_SqlHelpers.moc"
