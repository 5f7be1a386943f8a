// Start-up to the criterion window: the real kalmor executable on an SQLite demo database
// (started as the demo launcher starts it: /SEG=, /U= for the database account, /I= for a
// demo suite user) against a bare Qt program that opens a window, opens the same file and
// runs one query. Both are timed from just before the process is started until their
// window has been drawn for the first time, seen by a plugin loaded into them
// (bench/startup/WindowProbe.cpp) that then ends them; beside it, for reference, the time
// to the start of that first paint. Warm: every program runs twice before the timed
// rounds, which alternate the two.
//
// The bare program must print the demo's number of establishments, and kalmor must reach
// the window named frmlgAskQry (the criterion window); otherwise the program fails.
//
// For reference, the processor time each start used (user and system, all its threads, until
// the probe ends it), which a second processor cannot hide; and the password hash the start
// waits for twice: the program's against Nettle's own PBKDF2 on a database account's
// rounds, which must give the same key.
//
//   bench_startup [ROUNDS]      (default 10)

#include "Report.h"
#include "Rounds.h"

#include "admin/DemoDatabase.h"
#include "db/PasswordHash.h"
#include "db/sqlite/SqliteAdmin.h"
#include "suite/SuiteProcedures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nettle/pbkdf2.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include <sys/resource.h>

using namespace kalmor;
using namespace kalmor::bench;

namespace {

const QString kAccountPassword = QStringLiteral("Bench-Conta-1");
const QString kUserPassword = QStringLiteral("Bench-Usuario-2");

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// User and system time of the children ended and waited for so far.
double childrenCpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ns = [](const timeval& t) { return double(t.tv_sec) * 1e9 + double(t.tv_usec) * 1e3; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

qint64 establishments(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    qint64 count = -1;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM COR_ESTABELECIMENTO", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    return count;
}

class Starter {
public:
    explicit Starter(const QString& home) : m_home(home)
    {
        m_demo = QDir(home).filePath(QStringLiteral("demo.sqlite"));
        suite::installSuiteProcedures();
        admin::DemoSetup demo;
        demo.path = m_demo;
        demo.accountPassword = kAccountPassword;
        demo.userPassword = kUserPassword;
        admin::createDemoDatabase(demo);
        m_establishments = establishments(m_demo);
    }

    // Starts one program and returns the nanoseconds until its window has been drawn; the
    // nanoseconds to the start of that paint go to paintStarts(kalmor), its processor time
    // to cpuTimes(kalmor). One program runs at a time, so the children's times grow by its
    // own alone.
    double start(bool kalmor)
    {
        const QString runtime = QDir(m_home).filePath(QStringLiteral("run-%1").arg(++m_runs));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString out = QDir(runtime).filePath(QStringLiteral("shown"));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), m_home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(m_home).filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(m_home).filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("KALMOR_PROGRAM_DIR"), m_home);
        environment.insert(QStringLiteral("KALMOR_PROFILE_DIR"), m_home);
        environment.insert(QStringLiteral("KALMOR_DEMO_DATABASE"), m_demo);
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(PROBE_PLUGIN_PATH));
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("kalmorbenchprobe"));
        environment.insert(QStringLiteral("KALMOR_BENCH_PROBE_WINDOW"),
                           kalmor ? QStringLiteral("frmlgAskQry") : QStringLiteral("bare"));
        environment.insert(QStringLiteral("KALMOR_BENCH_PROBE_OUT"), out);

        QProcess program;
        program.setProcessEnvironment(environment);
        const double cpuBefore = childrenCpuNs();
        const qint64 started = monotonicNs();
        if (kalmor)
            program.start(QStringLiteral(KALMOR_PROGRAM),
                          {QStringLiteral("/SEG=SSSSS99"), QStringLiteral("/U=KALMOR/") + kAccountPassword + QStringLiteral("@demo"),
                           QStringLiteral("/I=DEMO/") + kUserPassword + QStringLiteral("@0")});
        else
            program.start(QStringLiteral(BARE_PROGRAM), {m_demo});
        if (!program.waitForFinished(120000)) {
            program.kill();
            program.waitForFinished();
        }
        m_cpuTimes[kalmor ? 0 : 1].push_back(childrenCpuNs() - cpuBefore);
        const QByteArray output = program.readAllStandardOutput();
        const QByteArray errors = program.readAllStandardError();
        QFile shown(out);
        if (!shown.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("%1 showed no window: %2")
                                         .arg(kalmor ? QStringLiteral("kalmor") : QStringLiteral("the bare program"),
                                              QString::fromUtf8(errors))
                                         .toStdString());
        const QList<QByteArray> fields = shown.readAll().trimmed().split(' ');
        if (!kalmor && output.trimmed().toLongLong() != m_establishments)
            valuesDiffer(QStringLiteral("the bare program counted %1 establishments, the demo has %2")
                             .arg(QString::fromUtf8(output.trimmed()))
                             .arg(m_establishments));
        if (kalmor && fields.value(0) != "frmlgAskQry")
            valuesDiffer(QStringLiteral("kalmor showed %1 rather than the criterion window").arg(QString::fromUtf8(fields.value(0))));
        QDir(runtime).removeRecursively();
        m_paintStarts[kalmor ? 0 : 1].push_back(double(fields.value(1).toLongLong() - started));
        return double(fields.value(2).toLongLong() - started);
    }

    const std::vector<double>& paintStarts(bool kalmor) const { return m_paintStarts[kalmor ? 0 : 1]; }
    const std::vector<double>& cpuTimes(bool kalmor) const { return m_cpuTimes[kalmor ? 0 : 1]; }

private:
    QString m_home;
    QString m_demo;
    qint64 m_establishments = 0;
    int m_runs = 0;
    std::vector<double> m_paintStarts[2];
    std::vector<double> m_cpuTimes[2];
};

void comparePasswordHashes(int rounds)
{
    const QByteArray password = kAccountPassword.toUtf8();
    const QByteArray salt = db::newSalt();
    const int iterations = db::sqlite::kDefaultPasswordIterations;
    QByteArray kalmorKey;
    QByteArray nettleKey(db::kPasswordHashBytes, '\0');
    const auto samples = alternate(
        {{QStringLiteral("kalmor's password hash"),
          [&] { return nanosecondsOf([&] { kalmorKey = db::passwordHash(kAccountPassword, salt, iterations); }); }},
         {QStringLiteral("Nettle's PBKDF2"), [&] {
              return nanosecondsOf([&] {
                  pbkdf2_hmac_sha256(size_t(password.size()), reinterpret_cast<const uint8_t*>(password.constData()),
                                     unsigned(iterations), size_t(salt.size()),
                                     reinterpret_cast<const uint8_t*>(salt.constData()), size_t(nettleKey.size()),
                                     reinterpret_cast<uint8_t*>(nettleKey.data()));
              });
          }}},
        1, rounds);
    if (kalmorKey != nettleKey)
        valuesDiffer(QStringLiteral("the password hashes differ: %1 against %2")
                         .arg(QString::fromLatin1(kalmorKey.toHex()), QString::fromLatin1(nettleKey.toHex())));
    const QString work = QStringLiteral("password hash, PBKDF2-HMAC-SHA256, %L1 rounds").arg(iterations);
    printSamples(work, samples, 1e6, QStringLiteral("ms"));
    if (exitCode() == 0)
        tableRow(work + QStringLiteral(" (against Nettle's PBKDF2)"), samples[0], samples[1], 1e6, QStringLiteral("ms"),
                 QStringLiteral("(for reference)"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    try {
        QTemporaryDir home;
        Starter starter(home.path());
        constexpr int warmups = 2;
        const auto samples = alternate({{QStringLiteral("kalmor to the criterion window"), [&] { return starter.start(true); }},
                                        {QStringLiteral("bare Qt window + one query"), [&] { return starter.start(false); }}},
                                       warmups, rounds);
        printSamples(QStringLiteral("start-up to the window drawn, warm, SQLite demo"), samples, 1e6, QStringLiteral("ms"));
        // The warm-up runs are left out, as alternate() leaves them out of the times.
        auto timedRuns = [&](const std::vector<double>& (Starter::*of)(bool) const) {
            std::vector<Samples> sides(2);
            for (int side = 0; side < 2; ++side) {
                sides[size_t(side)].name = samples[size_t(side)].name;
                const std::vector<double>& all = (starter.*of)(side == 0);
                sides[size_t(side)].values.assign(all.begin() + warmups, all.end());
            }
            return sides;
        };
        const std::vector<Samples> paintStarts = timedRuns(&Starter::paintStarts);
        printSamples(QStringLiteral("start-up to the start of the window's first paint, warm, SQLite demo"), paintStarts, 1e6,
                     QStringLiteral("ms"));
        const std::vector<Samples> cpuTimes = timedRuns(&Starter::cpuTimes);
        printSamples(QStringLiteral("start-up, processor time of the whole run (user + system, every thread)"), cpuTimes, 1e6,
                     QStringLiteral("ms"));
        if (exitCode() == 0) {
            goalLine(QStringLiteral("start-up to the criterion window, SQLite demo: kalmor ÷ bare Qt program"),
                     samples[0].median() / samples[1].median(), 2.0);
            tableRow(QStringLiteral("start-up to the criterion window drawn, warm, SQLite demo"), samples[0], samples[1], 1e6,
                     QStringLiteral("ms"), QStringLiteral("≤ 2×"));
            tableRow(QStringLiteral("start-up to the start of its first paint, warm, SQLite demo"), paintStarts[0],
                     paintStarts[1], 1e6, QStringLiteral("ms"), QStringLiteral("(for reference)"));
            tableRow(QStringLiteral("start-up, processor time of the whole run, every thread, SQLite demo"), cpuTimes[0],
                     cpuTimes[1], 1e6, QStringLiteral("ms"), QStringLiteral("(for reference)"));
        }
        comparePasswordHashes(rounds);
    } catch (const std::exception& e) {
        failed(QStringLiteral("bench_startup: ") + QString::fromLocal8Bit(e.what()));
    }
    return exitCode();
}
