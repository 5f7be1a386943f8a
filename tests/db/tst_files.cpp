// Database files as the program meets them: found through an alias, the demo alias or
// an address; read-only, locked or changed by the administrator; schema scripts run
// into them. Every failure is an Oracle-style error, never a crash or an open
// transaction. These are properties of the SQLite engine.

#include "DbTestDatabase.h"
#include "TestPlaces.h"
#include "db/DatabaseLocation.h"
#include "db/PasswordHash.h"
#include "db/sqlite/SqliteHandles.h"
#include "platform/PrivateProfile.h"
#include "util/VbError.h"

#include <QDir>
#include <QtTest>

#include <sqlite3.h>
#include <unistd.h>

using namespace kalmor;

namespace {

// Runs `step` as an unprivileged user when the test runs as root, so that file
// permissions bind as they do for a user of the program.
template <typename Step>
void asPlainUser(Step step)
{
    const bool root = geteuid() == 0;
    if (root && (setegid(65534) != 0 || seteuid(65534) != 0))
        QSKIP("cannot drop root privileges to test file permissions");
    step();
    if (root && (seteuid(0) != 0 || setegid(0) != 0))
        qFatal("cannot return to root");
}

int openError(const QString& address, const QString& connect = QStringLiteral("kalmor/secret"))
{
    db::Session session;
    try {
        session.OpenDatabase(address, connect, 3);
    } catch (const VbError& error) {
        if (error.number() != 440 || session.LastServerErrText() != error.description())
            return -1;
        return session.LastServerErr();
    }
    return 0;
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addEngineRows(); }
    void init()
    {
        KALMOR_SKIP_UNAVAILABLE_ENGINE();
        if (test::onPostgres())
            QSKIP("postgres: database files are an SQLite matter");
    }

    void aliasesAndTheDemoDatabase();
    void aliasWrittenByTheProgramIsFound();
    void unknownAccountCostsAsMuchAsAKnownOne();
    void changedPasswordTakesEffect();
    void readOnlyFile_data();
    void readOnlyFile();
    void lockedFile();
    void schemaScriptsRunStatementByStatement();
};

void TestFiles::aliasesAndTheDemoDatabase()
{
    // Guards against an alias that is not found (case, blanks, section), one that names
    // another alias, and a demo alias that does not lead to the per-user demo file.
    test::TestPlaces places;
    test::DbTestDatabase fixture;
    QFile aliases(QDir(places.profileFolder()).filePath(db::DatabaseLocation::aliasesFileName()));
    QVERIFY(aliases.open(QIODevice::WriteOnly));
    aliases.write(QStringLiteral("[Outros]\r\nPROD=sqlite:/nao/existe.sqlite\r\n[aliases]\r\n"
                                 "Prod = %1\r\nPERDIDO=sqlite:%2\r\nLOOP=prod\r\n")
                      .arg(fixture.address(), QDir(places.profileFolder()).filePath("perdido.sqlite"))
                      .toUtf8());
    aliases.close();
    QCOMPARE(openError(QStringLiteral("prod")), 0);
    QCOMPARE(openError(QStringLiteral(" PROD ")), 0);
    QCOMPARE(openError(QStringLiteral("PERDIDO")), 1034);
    QCOMPARE(openError(QStringLiteral("LOOP")), 12154);
    QCOMPARE(openError(QStringLiteral("NENHUM")), 12154);
    QCOMPARE(openError(QString()), 12154);

    qputenv("KALMOR_DEMO_DATABASE", fixture.path().toUtf8());
    QCOMPARE(openError(QStringLiteral("Demo")), 0);
    qunsetenv("KALMOR_DEMO_DATABASE");
    QVERIFY(db::DatabaseLocation::demoDatabasePath().endsWith(QLatin1String("/kalmor/demo.sqlite")));
}

void TestFiles::aliasWrittenByTheProgramIsFound()
{
    // Guards against the aliases file being read otherwise than the program writes INI
    // files (Windows-1252): a folder named with "€" or "ç" must lead to the database.
    test::TestPlaces places;
    test::DbTestDatabase fixture;
    const QString folder = QDir(places.profileFolder()).filePath(QStringLiteral("Preços €"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("dados.sqlite"));
    QVERIFY(QFile::copy(fixture.path(), path));
    QVERIFY(PrivateProfile::writeText(db::DatabaseLocation::aliasesFileName(), QStringLiteral("Aliases"),
                                      QStringLiteral("EURO"), QStringLiteral("sqlite:") + path));
    QCOMPARE(openError(QStringLiteral("euro")), 0);
}

void TestFiles::unknownAccountCostsAsMuchAsAKnownOne()
{
    // Guards against a logon that refuses an unknown account without the password work a
    // known one costs: the time of the answer would tell which accounts exist. The work
    // is counted, not timed.
    test::DbTestDatabase fixture;
    const quint64 start = db::hashIterationsDone();
    QCOMPARE(openError(fixture.address(), QStringLiteral("kalmor/errada")), 1017);
    const quint64 known = db::hashIterationsDone() - start;
    QCOMPARE(openError(fixture.address(), QStringLiteral("ninguem/errada")), 1017);
    const quint64 unknown = db::hashIterationsDone() - start - known;
    QVERIFY(known > 0);
    QCOMPARE(unknown, known);
}

void TestFiles::changedPasswordTakesEffect()
{
    // Guards against a password change that keeps the old password valid, accepts an
    // unknown account, or leaves the account locked out.
    test::DbTestDatabase fixture;
    db::sqlite::changePassword(fixture.path(), QStringLiteral("Kalmor"), QStringLiteral("nova senha"), 10);
    QCOMPARE(openError(fixture.address(), QStringLiteral("kalmor/secret")), 1017);
    QCOMPARE(openError(fixture.address(), QStringLiteral("kalmor/nova senha")), 0);
    QVERIFY_THROWS_EXCEPTION(VbError, db::sqlite::changePassword(fixture.path(), QStringLiteral("outro"), QStringLiteral("x"), 10));
    QVERIFY_THROWS_EXCEPTION(VbError, db::sqlite::changePassword(fixture.path(), QStringLiteral("kalmor"), QString(), 10));
    QCOMPARE(openError(fixture.address(), QStringLiteral("kalmor/nova senha")), 0);
    QCOMPARE(db::sqlite::accountNames(fixture.path()), QStringList{QStringLiteral("KALMOR")});
}

void TestFiles::readOnlyFile_data()
{
    QTest::addColumn<bool>("wal");
    QTest::newRow("rollback journal") << false;
    QTest::newRow("write-ahead log") << true;
}

void TestFiles::readOnlyFile()
{
    // Guards against a file the user may only read: it must still be readable, and a
    // write must fail with Oracle's read-only error instead of crashing or keeping a
    // transaction open.
    QFETCH(bool, wal);
    test::DbTestDatabase fixture;
    if (wal) {
        db::sqlite::ConnectionHandle raw;
        QCOMPARE(db::sqlite::openConnection(fixture.path().toUtf8(), SQLITE_OPEN_READWRITE, raw), SQLITE_OK);
        QCOMPARE(sqlite3_exec(raw.get(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    QFile::setPermissions(QFileInfo(fixture.path()).absolutePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(fixture.path(), QFile::ReadOwner | QFile::ReadOther);
    asPlainUser([&] {
        db::Session session;
        std::unique_ptr<db::Database> database;
        try {
            database = session.OpenDatabase(fixture.address(), QStringLiteral("kalmor/secret"), 3);
        } catch (const VbError& error) {
            // Reading a write-ahead log needs its shared-memory file, which a user
            // without write access cannot create: refused as a read-only database.
            QVERIFY2(wal, qPrintable(error.description()));
            QCOMPARE(session.LastServerErr(), 16000);
            return;
        }
        QVERIFY(!wal);
        QCOMPARE(test::DbTestDatabase::selectValue(*database, "select count(*) from OBR_OBR_EST").toLongLong(), 2);
        QVERIFY(test::DbTestDatabase::selectValue(*database, "select userenv('sessionid') from dual").toLongLong() > 0);
        QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (1, 1)")));
        QCOMPARE(database->LastServerErr(), 16000);
        QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral("BEGIN UPDATE SALDO SET VALOR = 1; END;")));
        QVERIFY(database->LastServerErrText().contains(QLatin1String("ORA-16000")));
        session.DbBeginTrans();
        QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral("delete from SALDO")));
        session.DbRollBack();
        QCOMPARE(test::DbTestDatabase::selectValue(*database, "select count(*) from SALDO").toLongLong(), 0);
    });
}

void TestFiles::lockedFile()
{
    // Guards against a file locked by another program: the call must fail with the busy
    // error, and once the lock is gone the same database object must work again (no
    // transaction of the failed call left behind).
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    db::sqlite::ConnectionHandle other;
    QCOMPARE(db::sqlite::openConnection(fixture.path().toUtf8(), SQLITE_OPEN_READWRITE, other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    QVERIFY_THROWS_EXCEPTION(VbError, database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (1, 1)")));
    QCOMPARE(database->LastServerErr(), 54);
    QCOMPARE(openError(fixture.address()), 54);

    QCOMPARE(sqlite3_exec(other.get(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    other.reset();
    QCOMPARE(database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (1, 1)")), 1);
    QCOMPARE(openError(fixture.address()), 0);
}

void TestFiles::schemaScriptsRunStatementByStatement()
{
    // Guards against a script cut inside a trigger (a CASE ... END, a ';' in a string)
    // or failing on a trailing comment, and against half a script being kept.
    test::DbTestDatabase fixture;
    auto database = fixture.open();
    database->runEngineScript(QStringLiteral(
        "CREATE TABLE LOG_TXT(T TEXT); -- the log\n"
        "CREATE TRIGGER SALDO_LOG AFTER INSERT ON SALDO BEGIN\n"
        "  INSERT INTO LOG_TXT VALUES (CASE WHEN NEW.VALOR > 10 THEN 'alto;' ELSE 'baixo; END' END);\n"
        "  INSERT INTO LOG_TXT VALUES ('fim; BEGIN');\n"
        "END;\n"
        "/* nothing after this */\n"));
    database->DbExecuteSQL(QStringLiteral("insert into SALDO (ID, VALOR) values (1, 20)"));
    auto log = database->DbCreateDynaset(QStringLiteral("select T from LOG_TXT order by rowid"), 0);
    QCOMPARE(log->Fields(0).Value().toString(), QStringLiteral("alto;"));
    log->DbMoveNext();
    QCOMPARE(log->Fields(0).Value().toString(), QStringLiteral("fim; BEGIN"));

    QVERIFY_THROWS_EXCEPTION(VbError, database->runEngineScript(QStringLiteral("CREATE TABLE META(A); CREATE TABLE META(B);")));
    QCOMPARE(test::DbTestDatabase::selectValue(*database, "select count(*) from sqlite_schema where name = 'META'").toLongLong(), 0);

    // The suite's own schema files, on a fresh file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suite.sqlite"));
    db::sqlite::createDatabaseFile(path);
    db::sqlite::addAccount(path, QStringLiteral("kalmor"), QStringLiteral("secret"), 10);
    db::Session session;
    auto suite = session.OpenDatabase(QStringLiteral("sqlite:") + path, QStringLiteral("kalmor/secret"), 3);
    QDir schema(QStringLiteral(KALMOR_SOURCE_DIR "/schema/sqlite"));
    const QStringList files = schema.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    qint64 triggers = 0;
    for (const QString& name : files) {
        QFile file(schema.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString script = QString::fromUtf8(file.readAll());
        triggers += script.count(QRegularExpression(QStringLiteral("\\bCREATE\\s+TRIGGER\\b"), QRegularExpression::CaseInsensitiveOption));
        try {
            suite->runEngineScript(script);
        } catch (const VbError& error) {
            QFAIL(qPrintable(name + QStringLiteral(": ") + error.description()));
        }
    }
    QCOMPARE(test::DbTestDatabase::selectValue(*suite, "select count(*) from sqlite_schema where type = 'trigger'").toLongLong(), triggers);
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
