// The admin command kalmor-db, run as a child process the way an administrator or the
// program's run script runs it.

#include "AdminFixture.h"

#include "db/sqlite/SqliteAdmin.h"

#include <QProcess>

#include <sys/stat.h>

using namespace kalmor;
using namespace kalmor::admin;
using namespace kalmor::test;

namespace {

// The outcome of one child run: its exit status and both output streams, decoded as UTF-8.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool named by the KALMOR_DB_TOOL macro. The caller's variables are added on top of this
// process's environment. It waits up to two minutes, and a longer run stops the whole test binary
// through qFatal.
Run kalmorDb(const QStringList& args, const QMap<QString, QString>& env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Both password variables are dropped from the inherited environment, so only the values a
    // test passes reach the tool, and a value set in the shell running the tests cannot change an
    // outcome.
    e.remove(QStringLiteral("KALMOR_DB_PASSWORD"));
    e.remove(QStringLiteral("KALMOR_USER_PASSWORD"));
    for (auto it = env.begin(); it != env.end(); ++it)
        e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(KALMOR_DB_TOOL), args);
    p.closeWriteChannel(); // no terminal, nothing typed
    if (!p.waitForFinished(120000))
        qFatal("kalmor-db did not finish");
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class AdminCommandTest : public QObject {
    Q_OBJECT

private slots:
    // Registers the suite's procedures in this process, so that SQL run here through SqliteFile
    // can call them, as the login check below does.
    void initTestCase() { suite::installSuiteProcedures(); }

    void administratorSession()
    {
        // Guards against a command that fails to build a usable database from nothing, or
        // that shows a password it was given.
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("empresa.sqlite"));
        const QString accountSecret = QStringLiteral("Conta-Secreta-91");
        const QString userSecret = QStringLiteral("Usuario2026x");

        // Each step runs only if the one before exited with 0; on a failure, the tool's error
        // stream becomes the failure message.
        Run r = kalmorDb({QStringLiteral("create"), db});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Passwords reach the tool only through the environment, never through the argument list.
        r = kalmorDb({QStringLiteral("add-account"), db, QStringLiteral("kalmor")},
                     {{QStringLiteral("KALMOR_DB_PASSWORD"), accountSecret}});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = kalmorDb({QStringLiteral("add-user"), db, QStringLiteral("maria"), QStringLiteral("--name"),
                      QStringLiteral("Maria Souza"), QStringLiteral("--db-account"), QStringLiteral("kalmor_maria")},
                     {{QStringLiteral("KALMOR_USER_PASSWORD"), userSecret}});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // seed gets only the user password variable; its output must report 40 establishments and
        // 9 system users.
        r = kalmorDb({QStringLiteral("seed"), db, QStringLiteral("--establishments"), QStringLiteral("40"),
                      QStringLiteral("--obligations"), QStringLiteral("30")},
                     {{QStringLiteral("KALMOR_USER_PASSWORD"), userSecret}});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("estabelecimentos: 40")));
        QVERIFY(r.out.contains(QStringLiteral("usuários do sistema: 9")));
        // The user was created as maria, and passwd succeeds when given the upper-case name; the
        // SQL checks below also find the user under the code MARIA.
        r = kalmorDb({QStringLiteral("passwd"), db, QStringLiteral("MARIA")},
                     {{QStringLiteral("KALMOR_USER_PASSWORD"), QStringLiteral("Trocada2026")}});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        // QCOMPARE checks the account names as an ordered list, both in upper case, although
        // add-account and --db-account were given lower-case names.
        QCOMPARE(db::sqlite::accountNames(db), (QStringList{QStringLiteral("KALMOR"), QStringLiteral("KALMOR_MARIA")}));
        SqliteFile f(db);
        QCOMPARE(f.scalar(QStringLiteral("SELECT NOME || '/' || DB_USERNAME FROM TVK_USUARIO WHERE USU_CODIGO = 'MARIA'")).toString(),
                 QStringLiteral("Maria Souza/KALMOR_MARIA"));
        // The new password has 11 characters, so a stored length of 24 shows that the plain text
        // is not what is kept.
        QCOMPARE(f.scalar(QStringLiteral("SELECT length(DB_PASSWORD) FROM TVK_USUARIO WHERE USU_CODIGO = 'MARIA'")).toInt(), 24);
        // The changed password is bound as parameter 1; the call must raise a VbError whose
        // description starts with the coded prefix, and returning a row fails the test.
        SqliteStatement login = f.prepare(QStringLiteral("SELECT TVK_CONECTA_USUARIO('MARIA', ?1, 'TARVIS', '', '', 'PC')"));
        login.bind(1, QStringLiteral("Trocada2026"));
        try {
            login.next();
            QFAIL("the procedure always answers with an error");
        } catch (const VbError& e) {
            QVERIFY2(e.description().startsWith(u"ORA-20001: "), qPrintable(e.description()));
        }
    }

    void passwordsNeverShow()
    {
        // Guards against a password echoed in the command's output or error texts.
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("d.sqlite"));
        QCOMPARE(kalmorDb({QStringLiteral("create"), db}).exitCode, 0);
        const QString secret = QStringLiteral("NaoMostrar77");
        // The second add-account repeats the first so that the texts of the failure path are
        // checked too; every run gets the same value in both password variables.
        for (const QStringList& args : {QStringList{QStringLiteral("add-account"), db, QStringLiteral("K1")},
                                        QStringList{QStringLiteral("add-account"), db, QStringLiteral("K1")}, // exists: fails
                                        QStringList{QStringLiteral("add-user"), db, QStringLiteral("U1")}}) {
            const Run r = kalmorDb(args, {{QStringLiteral("KALMOR_DB_PASSWORD"), secret},
                                          {QStringLiteral("KALMOR_USER_PASSWORD"), secret}});
            // The secret must appear in neither stream, for the successful runs and for the
            // failing one alike.
            QVERIFY(!r.out.contains(secret));
            QVERIFY(!r.err.contains(secret));
        }
    }

    void helpAndVersion_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        // help is checked for one usage line only; version must match the whole line built from
        // KALMOR_PROJECT_VERSION, final newline included.
        QTest::newRow("help") << QStringLiteral("--help") << QStringLiteral("kalmor-db demo [PATH]");
        QTest::newRow("version") << QStringLiteral("--version")
                                 << QStringLiteral("kalmor-db " KALMOR_PROJECT_VERSION "\n");
    }
    void helpAndVersion()
    {
        // Guards against an answer on the error stream or with a failure status (package
        // tools and scripts call these to check the command works), and a version that is
        // not the project's.
        QFETCH(QString, option);
        QFETCH(QString, expected);
        const Run r = kalmorDb({option});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY2(r.out.contains(expected), qPrintable(r.out));
    }

    void badRequests_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // Status 2 is expected for a malformed call, and 1 for a well-formed passwd whose database
        // file does not exist.
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{QStringLiteral("drop")} << 2;
        QTest::newRow("missing path") << QStringList{QStringLiteral("create")} << 2;
        QTest::newRow("bad size") << QStringList{QStringLiteral("seed"), QStringLiteral("x.sqlite"), QStringLiteral("--establishments"), QStringLiteral("many")} << 2;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("seed"), QStringLiteral("x.sqlite"), QStringLiteral("--fast")} << 2;
        QTest::newRow("no password anywhere") << QStringList{QStringLiteral("add-account"), QStringLiteral("x.sqlite"), QStringLiteral("K")} << 2;
        QTest::newRow("missing database") << QStringList{QStringLiteral("passwd"), QStringLiteral("/nonexistent/x.sqlite"), QStringLiteral("U")} << 1;
    }
    void badRequests()
    {
        // Guards against a wrong call that crashes, succeeds silently or creates files.
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        // Only the passwd row gets a password, so its status 1 comes from the missing database
        // rather than a missing password, which the add-account row expects as 2.
        const Run r = kalmorDb(args, args.value(0) == u"passwd"
                                         ? QMap<QString, QString>{{QStringLiteral("KALMOR_USER_PASSWORD"), QStringLiteral("x")}}
                                         : QMap<QString, QString>{});
        QCOMPARE(r.exitCode, exitCode);
        // Every failure must begin its error text with the command's name and a colon.
        QVERIFY(r.err.startsWith(QStringLiteral("kalmor-db: ")));
        // The path is relative and no working directory is set, so both the child and this check
        // use the test's current directory.
        QVERIFY(!QFile::exists(QStringLiteral("x.sqlite")));
    }

    void demoCreatesTheDemoDatabase()
    {
        // Guards against a demo database the program's run script cannot log in to.
        QTemporaryDir dir;
        // The folder demo does not exist in the new temporary directory, so a successful run shows
        // the tool created it.
        const QString db = dir.filePath(QStringLiteral("demo/demo.sqlite"));
        const Run r = kalmorDb({QStringLiteral("demo"), db, QStringLiteral("--establishments"), QStringLiteral("20"),
                                QStringLiteral("--obligations"), QStringLiteral("20")},
                               {{QStringLiteral("KALMOR_DB_PASSWORD"), QStringLiteral("kalmor-demo")},
                                {QStringLiteral("KALMOR_USER_PASSWORD"), QStringLiteral("Demo2026")}});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The output must name the database account and list the three demo users.
        QVERIFY(r.out.contains(QStringLiteral("conta do banco: KALMOR")));
        QVERIFY(r.out.contains(QStringLiteral("DEMO, GESTOR, NOVATO")));
        // After demo, KALMOR must be the only database account.
        QCOMPARE(db::sqlite::accountNames(db), QStringList{QStringLiteral("KALMOR")});
        // Running demo again on an existing file must fail with status 1.
        QCOMPARE(kalmorDb({QStringLiteral("demo"), db}, {{QStringLiteral("KALMOR_DB_PASSWORD"), QStringLiteral("a")},
                                                        {QStringLiteral("KALMOR_USER_PASSWORD"), QStringLiteral("b")}}).exitCode, 1);
    }

    void demoFilesAreTheOwnersAlone()
    {
        // Guards against password hashes readable by every user of the machine: the demo
        // database and the -wal and -shm files beside it are the owner's alone, whatever
        // the creating shell's umask says.
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("demo.sqlite"));
        // The child inherits this umask, so the permission checks show that the tool narrows the
        // permissions itself; the previous mask is restored straight after the run.
        const mode_t previous = umask(022);
        const Run r = kalmorDb({QStringLiteral("demo"), db, QStringLiteral("--establishments"), QStringLiteral("5"),
                                QStringLiteral("--obligations"), QStringLiteral("5")},
                               {{QStringLiteral("KALMOR_DB_PASSWORD"), QStringLiteral("kalmor-demo")},
                                {QStringLiteral("KALMOR_USER_PASSWORD"), QStringLiteral("Demo2026")}});
        umask(previous);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The -wal and -shm files exist while a connection is open.
        SqliteFile open(db);
        // A no-op update writes through this connection, so the -wal and -shm files are in place
        // for the stat calls; the connection stays open until the test returns.
        open.exec(QStringLiteral("UPDATE COR_PESSOA SET MNEMONICO = MNEMONICO"));
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            struct stat info {};
            QVERIFY2(stat(QFile::encodeName(db + suffix).constData(), &info) == 0, qPrintable(db + suffix));
            // Only the permission bits are compared: read and write for the owner, nothing for the
            // group or others.
            QCOMPARE(info.st_mode & 0777, mode_t(0600));
        }
    }
};

// Runs the tests under a QCoreApplication rather than a widget application.
QTEST_GUILESS_MAIN(AdminCommandTest)
#include "tst_admincommand.moc"
