// The program's save of a link (process_save_helper runs the obligations block's save
// path) interrupted the hard way: the process killed with SIGKILL before and after its
// commit and at random moments of a run of saves, and the disk full in the middle of
// saves. Afterwards the database file is whole (integrity and foreign key checks), holds
// every link whose commit was reported, and no link that was never committed.

#include "admin/DemoDatabase.h"
#include "db/sqlite/SqliteHandles.h"
#include "suite/SuiteProcedures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>

using namespace kalmor;

namespace {

const QString kPassword = QStringLiteral("segredo-do-teste");

// What a database file holds, read the way any SQLite client reads it (a -wal left
// behind by a killed process is applied first).
struct FileState {
    QString integrity;
    int foreignKeyProblems = -1;
    int halfWritten = -1;
    QSet<qint64> links;
};

FileState inspect(const QString& path)
{
    FileState state;
    db::sqlite::ConnectionHandle db;
    if (db::sqlite::openConnection(QFile::encodeName(path), SQLITE_OPEN_READWRITE, db) != SQLITE_OK) {
        state.integrity = QString::fromUtf8(sqlite3_errmsg(db.get()));
        return state;
    }
    auto rows = [&](const char* sql, auto onRow) {
        db::sqlite::StatementHandle statement;
        if (db::sqlite::prepareStatement(db.get(), sql, -1, statement) == SQLITE_OK)
            while (sqlite3_step(statement.get()) == SQLITE_ROW)
                onRow(statement.get());
    };
    rows("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
        state.integrity += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    });
    state.foreignKeyProblems = 0;
    rows("PRAGMA foreign_key_check", [&](sqlite3_stmt*) { ++state.foreignKeyProblems; });
    rows("SELECT count(*) FROM OBR_OBR_EST L WHERE L.EST_CODIGO IS NULL OR L.OBRFIS_ID IS NULL"
         " OR NOT EXISTS (SELECT 1 FROM COR_ESTABELECIMENTO E WHERE E.EST_CODIGO = L.EST_CODIGO)"
         " OR NOT EXISTS (SELECT 1 FROM OBR_OBRIGACAO_FISCAL O WHERE O.ID = L.OBRFIS_ID)",
         [&](sqlite3_stmt* s) { state.halfWritten = sqlite3_column_int(s, 0); });
    rows("SELECT ID FROM OBR_OBR_EST", [&](sqlite3_stmt* s) { state.links.insert(sqlite3_column_int64(s, 0)); });
    return state;
}

// The helper's lines as they come; waits for a line that begins with `prefix`.
class Helper {
public:
    Helper(const QString& database, const QString& mode)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KALMOR_DB_PASSWORD"), kPassword);
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(KALMOR_SAVE_HELPER), {database, mode});
    }
    ~Helper()
    {
        if (m_process.state() != QProcess::NotRunning)
            kill();
    }

    // The value after `prefix` of the next line that begins with it; -1 when the helper
    // ended first or nothing came within a minute.
    qint64 waitFor(const QString& prefix)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            while (m_read < m_lines.size()) {
                const QString line = m_lines[m_read++];
                if (line.startsWith(prefix))
                    return line.mid(prefix.size()).trimmed().toLongLong();
            }
            if (!readMore(waited))
                return -1;
        }
    }
    void kill()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(60000);
        collect();
    }
    QSet<qint64> committed()
    {
        collect();
        QSet<qint64> ids;
        for (const QString& line : std::as_const(m_lines))
            if (line.startsWith(QLatin1String("committed ")))
                ids.insert(line.mid(10).toLongLong());
        return ids;
    }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    bool readMore(const QElapsedTimer& waited)
    {
        if (waited.elapsed() > 60000 || m_process.state() == QProcess::NotRunning) {
            collect();
            return m_read < m_lines.size();
        }
        m_process.waitForReadyRead(1000);
        collect();
        return true;
    }
    void collect()
    {
        m_pending += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
    qsizetype m_read = 0;
};

} // namespace

class tst_SaveInterrupted : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_template;

    // A fresh copy of the demo database for one test.
    QString freshDatabase(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        QFile::copy(m_template, path);
        return path;
    }

private slots:
    void initTestCase()
    {
        kalmor::suite::installSuiteProcedures();
        m_template = m_dir.filePath(QStringLiteral("template.sqlite"));
        admin::DemoSetup setup;
        setup.path = m_template;
        // Room for thousands of links: a run of saves goes on while the test is scheduled
        // out, and one that finds nothing left to link has nothing to be killed in.
        setup.size = {100, 60};
        setup.accountPassword = kPassword;
        setup.userPassword = QStringLiteral("Demo2026");
        admin::createDemoDatabase(setup);
    }

    void killedAroundCommit_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("committed");
        QTest::newRow("before the commit") << QStringLiteral("before-commit") << false;
        QTest::newRow("after the commit") << QStringLiteral("after-commit") << true;
    }

    // Guards against a save killed before its commit leaving a half-written link or a
    // file the next start cannot read, and against one killed right after its commit
    // losing the link it reported.
    void killedAroundCommit()
    {
        QFETCH(QString, moment);
        QFETCH(bool, committed);
        const QString path = freshDatabase(moment + QStringLiteral(".sqlite"));
        const int before = inspect(path).links.size();
        Helper helper(path, moment);
        const qint64 id = helper.waitFor(QStringLiteral("ready "));
        QVERIFY2(id > 0, qPrintable(helper.errors()));
        helper.kill();
        const FileState after = inspect(path);
        QCOMPARE(after.integrity, QStringLiteral("ok"));
        QCOMPARE(after.foreignKeyProblems, 0);
        QCOMPARE(after.halfWritten, 0);
        QCOMPARE(after.links.contains(id), committed);
        QCOMPARE(after.links.size(), before + (committed ? 1 : 0));
    }

    // Guards against a kill at any moment of a save damaging the file or losing a
    // committed link: ten runs of saves on one file, each killed at another moment, the
    // next run going on with the file the last one left.
    void killedWhileSaving()
    {
        const QString path = freshDatabase(QStringLiteral("saving.sqlite"));
        QSet<qint64> committed;
        for (int round = 0; round < 10; ++round) {
            const QSet<qint64> before = inspect(path).links;
            Helper helper(path, QStringLiteral("until-killed"));
            QVERIFY2(helper.waitFor(QStringLiteral("committed ")) > 0, qPrintable(helper.errors()));
            QTest::qSleep((round * 7) % 23);
            helper.kill();
            committed += helper.committed();
            const FileState after = inspect(path);
            QCOMPARE(after.integrity, QStringLiteral("ok"));
            QCOMPARE(after.foreignKeyProblems, 0);
            QCOMPARE(after.halfWritten, 0);
            QVERIFY(after.links.contains(committed));
            // At most the one save whose "committed" line the kill cut off is there unreported.
            QVERIFY(after.links.size() - before.size() - helper.committed().size() <= 1);
        }
    }

    // Guards against a full disk during saves losing links committed before it, damaging
    // the file, or leaving a session that no longer answers. A small file system of its own
    // (tmpfs in a private mount namespace, which needs root) is the full disk.
    void fullDiskLosesNothingCommitted()
    {
        QProcess probe;
        probe.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("true")});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP("no private mount namespace here (needs root): cannot make a small disk");

        const QString source = freshDatabase(QStringLiteral("full.sqlite"));
        const int before = inspect(source).links.size();
        const qint64 room = (QFileInfo(source).size() + 192 * 1024) / 1024;
        QDir mount(m_dir.filePath(QStringLiteral("small-disk")));
        QDir out(m_dir.filePath(QStringLiteral("after-full")));
        QVERIFY(mount.mkpath(QStringLiteral(".")) && out.mkpath(QStringLiteral(".")));
        const QString script = QStringLiteral(
            "set -e\n"
            "mount -t tmpfs -o size=%1k kalmor-full \"$1\"\n"
            "cp \"$2\" \"$1/demo.sqlite\"\n"
            "set +e\n"
            "\"$3\" \"$1/demo.sqlite\" until-full\n"
            "echo \"exit $?\"\n"
            "cp \"$1\"/demo.sqlite* \"$4\"/\n").arg(room);
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KALMOR_DB_PASSWORD"), kPassword);
        run.setProcessEnvironment(environment);
        run.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                              QStringLiteral("sh"), mount.path(), source, QStringLiteral(KALMOR_SAVE_HELPER),
                                              out.path()});
        QVERIFY(run.waitForFinished(600000));
        const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const QString errors = QString::fromUtf8(run.readAllStandardError());
        QVERIFY2(lines.contains(QStringLiteral("failed")), qPrintable(lines.join(u'\n') + errors));
        QVERIFY2(lines.contains(QStringLiteral("exit 0")), qPrintable(lines.join(u'\n') + errors));
        // The user was told why: the server error of a full disk.
        QVERIFY2(errors.contains(QStringLiteral("ORA-01653")) || errors.contains(QStringLiteral("ORA-01114")),
                 qPrintable(errors));

        QSet<qint64> committed;
        qint64 answered = -1;
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("committed ")))
                committed.insert(line.mid(10).toLongLong());
            if (line.startsWith(QLatin1String("answers ")))
                answered = line.mid(8).toLongLong();
        }
        QVERIFY2(!committed.isEmpty(), "the disk was full before the first save");
        QCOMPARE(answered, qint64(before + committed.size()));

        const FileState after = inspect(out.filePath(QStringLiteral("demo.sqlite")));
        QCOMPARE(after.integrity, QStringLiteral("ok"));
        QCOMPARE(after.foreignKeyProblems, 0);
        QCOMPARE(after.halfWritten, 0);
        QVERIFY(after.links.contains(committed));
        QCOMPARE(after.links.size(), before + committed.size());
    }
};

QTEST_GUILESS_MAIN(tst_SaveInterrupted)
#include "tst_SaveInterrupted.moc"
