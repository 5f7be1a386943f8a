// Transactions, bind parameters and sequence keys on a real database of each engine through
// the program's session objects, with the scripted user interface answering every box.

#include "TestDatabase.h"

#include "db/Dynaset.h"
#include "ld/BindParameters.h"
#include "ld/Logon.h"
#include "ld/OraObjects.h"
#include "ld/SequenceKeys.h"
#include "ld/Transactions.h"
#include "util/ProgramEnd.h"
#include "util/VbError.h"

#include "ScriptedUserInterface.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace kalmor;
using kalmor::test::TestDatabase;
using kalmor::test::ScriptedUserInterface;
using kalmor::test::ShownThing;

namespace {

// PARENT/CHILD: the child's key to its parent is checked only when the transaction
// commits, so a commit can fail on its own.
const kalmor::test::TestSchema kSchema{QStringLiteral(R"SQL(
CREATE TABLE NOTA(ID INTEGER PRIMARY KEY, TEXTO TEXT);
CREATE TABLE PARENT(ID INTEGER PRIMARY KEY);
CREATE TABLE CHILD(ID INTEGER PRIMARY KEY,
                   PARENT_ID INTEGER REFERENCES PARENT(ID) DEFERRABLE INITIALLY DEFERRED);
INSERT INTO ORA_SEQUENCES(NAME, LAST_VALUE, INCREMENT_BY) VALUES ('OBR_SEQ_GERAL', 100, 1);
)SQL"), QStringLiteral(R"SQL(
CREATE TABLE NOTA(ID INTEGER PRIMARY KEY, TEXTO TEXT);
CREATE TABLE PARENT(ID INTEGER PRIMARY KEY);
CREATE TABLE CHILD(ID INTEGER PRIMARY KEY,
                   PARENT_ID INTEGER REFERENCES PARENT(ID) DEFERRABLE INITIALLY DEFERRED);
CREATE SEQUENCE OBR_SEQ_GERAL START WITH 101;
)SQL")};

qint64 countRows(db::Database& database, const QString& table)
{
    const auto set = database.DbCreateDynaset(QStringLiteral("select count(*) from ") + table, 0);
    return set->Fields(0).Value().toLongLong();
}

} // namespace

class TestDataAccess : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedUserInterface::Installation> ui;
    std::unique_ptr<TestDatabase> database;

    ScriptedUserInterface& shown() { return **ui; }

private slots:
    void initTestCase_data() { kalmor::test::addEngineRows(); }
    void init()
    {
        // Skipped before anything is set up: a skip in init() is not followed by cleanup().
        KALMOR_SKIP_UNAVAILABLE_ENGINE();
        resetProgramEnd();
        ui = std::make_unique<ScriptedUserInterface::Installation>();
        database = std::make_unique<TestDatabase>(QStringLiteral("KALMOR"), QStringLiteral("secret"), kSchema);
        QVERIFY(ldCreateSession(database->address(), database->connect(), false));
    }

    void cleanup()
    {
        releaseOraSession();
        database.reset();
        const auto unexpected = shown().unexpected();
        ui.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.value(0).describe()));
    }

    void commitMakesWritesVisibleToOthers()
    {
        // Guards against a commit that reports success while the writes stay private.
        auto other = database->open();
        QVERIFY(ldTransactionBegin());
        OraDatabase()->DbExecuteSQL(QStringLiteral("insert into NOTA (ID, TEXTO) values (1, 'a')"));
        QCOMPARE(countRows(*other, QStringLiteral("NOTA")), 0);
        QVERIFY(ldTransactionCommit());
        QCOMPARE(countRows(*other, QStringLiteral("NOTA")), 1);
        QVERIFY(shown().shown().isEmpty());
    }

    void rollbackDiscardsWrites()
    {
        // Guards against a rollback that keeps the writes or leaves the transaction open.
        QVERIFY(ldTransactionBegin());
        OraDatabase()->DbExecuteSQL(QStringLiteral("insert into NOTA (ID, TEXTO) values (1, 'a')"));
        ldTransactionRollBack();
        QCOMPARE(countRows(*OraDatabase(), QStringLiteral("NOTA")), 0);
        QVERIFY(!OraSession()->inTransaction());
        QVERIFY(shown().shown().isEmpty());
    }

    void failedCommitShowsServerErrorWithoutStatement()
    {
        // Guards against a failed commit reported as success, or shown with a stale
        // statement; the caller's rollback must still clean up.
        QVERIFY(ldTransactionBegin());
        OraDatabase()->DbExecuteSQL(QStringLiteral("insert into CHILD (ID, PARENT_ID) values (1, 99)"));
        shown().acknowledge();
        QVERIFY(!ldTransactionCommit());
        QCOMPARE(shown().shown().size(), 1);
        const ShownThing& report = shown().last();
        QCOMPARE(report.kind, ShownThing::ServerError);
        QCOMPARE(report.serverError.moduleFile, QStringLiteral("LD.BAS"));
        QCOMPARE(report.serverError.routine, QStringLiteral("ldTransactionCommit"));
        QVERIFY(report.serverError.errorNumber != 0);
        QVERIFY(report.serverError.errorText.startsWith(QStringLiteral("ORA-")));
        QCOMPARE(report.serverError.sqlText, QString());
        QCOMPARE(report.serverError.errorPosition, 0);

        ldTransactionRollBack();
        QCOMPARE(shown().shown().size(), 1);
        QCOMPARE(countRows(*OraDatabase(), QStringLiteral("CHILD")), 0);
    }

    void failedRollbackWarnsAndDiscardsTransaction()
    {
        // Guards against a failed rollback that goes unreported, or that leaves the session
        // unable to begin the next transaction. The rollback fails because no transaction
        // is open: the session refuses it.
        shown().answer(BoxAnswer::Ok);
        shown().answer(BoxAnswer::Ok);
        ldTransactionRollBack();
        QCOMPARE(shown().shown().size(), 2);
        const BoxRequest report = shown().shown().at(0).box;
        QCOMPARE(report.title, QStringLiteral("ERRO"));
        QVERIFY2(report.text.endsWith(QStringLiteral("(Localização: LD.BAS/ldTransactionRollBack)")),
                 qPrintable(report.text));
        const BoxRequest warning = shown().shown().at(1).box;
        QCOMPARE(warning.title, QStringLiteral("Aviso"));
        QCOMPARE(warning.text, QStringLiteral("Não foi possivel fazer Rollback - Cancelando Transação"));
        QVERIFY(!OraSession()->inTransaction());
        QVERIFY(ldTransactionBegin());
        ldTransactionRollBack();
        QCOMPARE(shown().shown().size(), 2);
    }

    void transactionCallsWithoutSessionReport()
    {
        // Guards against a crash or a silent success when there is no session.
        releaseOraSession();
        shown().answer(BoxAnswer::Ok);
        QVERIFY(!ldTransactionBegin());
        shown().answer(BoxAnswer::Ok);
        QVERIFY(!ldTransactionCommit());
        QCOMPARE(shown().shown().size(), 2);
        QVERIFY(shown().shown().at(0).box.text.contains(QStringLiteral("LD.BAS/ldTransactionBegin")));
        QVERIFY(shown().shown().at(1).box.text.contains(QStringLiteral("LD.BAS/ldTransactionCommit")));
    }

    void secondBeginIsRefused()
    {
        // Guards against two nested transactions, which would commit one user's work
        // inside another.
        QVERIFY(ldTransactionBegin());
        shown().answer(BoxAnswer::Ok);
        QVERIFY(!ldTransactionBegin());
        QVERIFY(shown().last().box.text.contains(QStringLiteral("LD.BAS/ldTransactionBegin")));
        ldTransactionRollBack();
    }

    void parameterCreatedOnceThenChanged()
    {
        // Guards against a second parameter of the same name, or a value that is not the
        // one bound to the next statement.
        OraDatabase()->DbExecuteSQL(QStringLiteral("insert into NOTA (ID, TEXTO) values (1, 'a')"));
        OraDatabase()->DbExecuteSQL(QStringLiteral("insert into NOTA (ID, TEXTO) values (2, 'b')"));
        const QString sql = QStringLiteral("select TEXTO from NOTA where ID = :N1");
        ldSetParamVal(QStringLiteral("N1"), QStringLiteral("N"), 1);
        QCOMPARE(OraDatabase()->DbCreateDynaset(sql, 0)->Fields(0).Value().toString(), QStringLiteral("a"));
        ldSetParamVal(QStringLiteral("N1"), QStringLiteral("N"), QStringLiteral("2"));
        QCOMPARE(OraDatabase()->Parameters().Count(), 1);
        QCOMPARE(OraDatabase()->DbCreateDynaset(sql, 0)->Fields(0).Value().toString(), QStringLiteral("b"));
        QVERIFY(shown().shown().isEmpty());
    }

    void serverTypeFollowsEveryCall_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("serverType");
        QTest::newRow("number then text") << "N" << "C" << db::ServerType::Text;
        QTest::newRow("text then number") << "C" << "N" << db::ServerType::Number;
        QTest::newRow("any other letter is text") << "N" << "D" << db::ServerType::Text;
    }

    void serverTypeFollowsEveryCall()
    {
        // Guards against a parameter keeping the type of its first use.
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, serverType);
        ldSetParamVal(QStringLiteral("C1"), first, QStringLiteral("DCTF"));
        ldSetParamVal(QStringLiteral("C1"), second, QStringLiteral("DCTF"));
        QCOMPARE(OraDatabase()->Parameters(QStringLiteral("C1")).ServerType(), serverType);
    }

    void nullValueCreatesParameter()
    {
        // Guards against refusing Null, which is how a key parameter is made before any row.
        ldSetParamVal(QStringLiteral("N1"), QStringLiteral("N"), QVariant());
        const db::Parameter& parameter = OraDatabase()->Parameters(QStringLiteral("N1"));
        QVERIFY(parameter.Value().isNull());
        QCOMPARE(parameter.ServerType(), db::ServerType::Number);
        const auto set = OraDatabase()->DbCreateDynaset(
            QStringLiteral("select count(*) from NOTA where ID = :N1 or :N1 is null"), 0);
        QCOMPARE(set->Fields(0).Value().toLongLong(), 0);
    }

    void controlGivesItsValueAtTheCall_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text box") << "QLineEdit";
        QTest::newRow("label") << "QLabel";
        QTest::newRow("drop-down list") << "QComboBox";
        QTest::newRow("multi-line box") << "QPlainTextEdit";
        QTest::newRow("widget with a text property") << "QPushButton";
    }

    void controlGivesItsValueAtTheCall()
    {
        // Guards against binding the control itself, or a value it had earlier or later.
        QFETCH(QString, kind);
        std::unique_ptr<QWidget> control;
        std::function<void(const QString&)> setText;
        if (kind == QLatin1String("QLineEdit")) {
            auto* w = new QLineEdit;
            setText = [w](const QString& t) { w->setText(t); };
            control.reset(w);
        } else if (kind == QLatin1String("QLabel")) {
            auto* w = new QLabel;
            setText = [w](const QString& t) { w->setText(t); };
            control.reset(w);
        } else if (kind == QLatin1String("QComboBox")) {
            auto* w = new QComboBox;
            w->setEditable(true);
            setText = [w](const QString& t) { w->setEditText(t); };
            control.reset(w);
        } else if (kind == QLatin1String("QPlainTextEdit")) {
            auto* w = new QPlainTextEdit;
            setText = [w](const QString& t) { w->setPlainText(t); };
            control.reset(w);
        } else {
            control.reset(new QWidget);
            control->setObjectName(QStringLiteral("pnlEST_CODIGO"));
            setText = [w = control.get()](const QString& t) { w->setProperty("text", t); };
        }
        setText(QStringLiteral("E1"));
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), control.get());
        setText(QStringLiteral("E2"));
        QCOMPARE(OraDatabase()->Parameters(QStringLiteral("C0")).Value().toString(), QStringLiteral("E1"));
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), control.get());
        QCOMPARE(OraDatabase()->Parameters(QStringLiteral("C0")).Value().toString(), QStringLiteral("E2"));
    }

    void controlWithoutValueIsRefused()
    {
        // Guards against binding something arbitrary for a control that has no value.
        QWidget plain;
        try {
            ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), &plain);
            QFAIL("no failure");
        } catch (const VbError& error) {
            QCOMPARE(error.number(), 438);
        }
        QVERIFY(!OraDatabase()->Parameters().find(QStringLiteral("C0")));
    }

    void parameterWithoutDatabaseReportsOnceThenStaysSilent()
    {
        // Guards against a crash without a database, and against the caller reporting the
        // same failure a second time (32767 keeps the caller's handler quiet).
        releaseOraSession();
        shown().answer(BoxAnswer::Ok);
        try {
            ldSetParamVal(QStringLiteral("N1"), QStringLiteral("N"), 1);
            QFAIL("no failure");
        } catch (const VbError& error) {
            QCOMPARE(error.number(), VbErr::AlreadyReported);
        }
        QCOMPARE(shown().shown().size(), 1);
        QCOMPARE(shown().last().box.title, QStringLiteral("ERRO"));
        QVERIFY(shown().last().box.text.contains(QStringLiteral("LD.BAS/ldSetParamVal")));
    }

    void sequenceGivesIncreasingKeys()
    {
        // Guards against the same key twice, or a key given back by a rollback.
        const qint32 first = ldNextIdSeq(QStringLiteral("OBR_SEQ_GERAL"));
        QVERIFY(ldTransactionBegin());
        const qint32 second = ldNextIdSeq(QStringLiteral("OBR_SEQ_GERAL"));
        ldTransactionRollBack();
        const qint32 third = ldNextIdSeq(QStringLiteral("OBR_SEQ_GERAL"));
        QCOMPARE(first, 101);
        QVERIFY(second > first);
        QVERIFY(third > second);
        QVERIFY(shown().shown().isEmpty());
    }

    void unknownSequenceShowsStatementAndGivesZero()
    {
        // Guards against a missing sequence giving a key, or a report without the statement.
        shown().acknowledge();
        QCOMPARE(ldNextIdSeq(QStringLiteral("NAO_EXISTE")), 0);
        QCOMPARE(shown().shown().size(), 1);
        const ShownThing& report = shown().last();
        QCOMPARE(report.kind, ShownThing::ServerError);
        QCOMPARE(report.serverError.routine, QStringLiteral("ldNextIdSeq"));
        QCOMPARE(report.serverError.sqlText, QStringLiteral("SELECT NAO_EXISTE.nextval from sys.dual"));
        QCOMPARE(report.serverError.errorNumber, 2289);
    }

    void sequenceNameCannotCarrySql()
    {
        // Guards against a name that changes what the statement does.
        shown().answer(BoxAnswer::Ok);
        QCOMPARE(ldNextIdSeq(QStringLiteral("OBR_SEQ_GERAL.nextval from sys.dual; delete from NOTA --")), 0);
        QCOMPARE(shown().last().kind, ShownThing::Box);
        QVERIFY(shown().last().box.text.contains(QStringLiteral("LD.BAS/ldNextIdSeq")));
    }
};

QTEST_MAIN(TestDataAccess)
#include "tst_DataAccess.moc"
