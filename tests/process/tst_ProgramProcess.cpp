// The program's own executable watched from outside, as another user of the machine sees
// it: the passwords of its command line are gone from /proc/PID/cmdline (what ps shows)
// soon after it starts, and it makes no core file (which would hold them too).

#include "admin/DemoDatabase.h"
#include "suite/SuiteProcedures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>

class tst_ProgramProcess : public QObject {
    Q_OBJECT

private slots:
    void passwordsLeaveTheProcessList()
    {
        // Guards against the database and suite passwords staying readable in the process
        // list for the whole run, and against a core file that would hold them.
        rlimit core{};
        getrlimit(RLIMIT_CORE, &core);
        const bool coreLimitVisible = core.rlim_max != 0;
        core.rlim_cur = core.rlim_max;   // the child starts allowed to dump core
        setrlimit(RLIMIT_CORE, &core);

        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("KALMOR_PROGRAM_DIR"), home.path());
        environment.insert(QStringLiteral("KALMOR_PROFILE_DIR"), home.path());
        // A small demo database: the program starts for real and waits in the criterion
        // window of its main window (where no person sees the windows, its own windows still
        // wait; only message boxes would end it).
        kalmor::admin::DemoSetup demo;
        demo.path = home.filePath(QStringLiteral("demo.sqlite"));
        demo.size.establishments = 2;
        demo.size.obligations = 2;
        demo.accountPassword = QStringLiteral("Conta-Secreta-1");
        demo.userPassword = QStringLiteral("Usuario-Secreto-2");
        kalmor::suite::installSuiteProcedures();
        kalmor::admin::createDemoDatabase(demo);
        environment.insert(QStringLiteral("KALMOR_DEMO_DATABASE"), demo.path);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KALMOR_PROGRAM),
                      {QStringLiteral("/SEG=SSSSS99"), QStringLiteral("/U=KALMOR/Conta-Secreta-1@demo"),
                       QStringLiteral("/I=DEMO/Usuario-Secreto-2@0")});
        QVERIFY(program.waitForStarted());
        const QString proc = QStringLiteral("/proc/%1/").arg(program.processId());

        QByteArray commandLine;
        QElapsedTimer waited;
        waited.start();
        do {
            QTest::qWait(50);
            QFile file(proc + QStringLiteral("cmdline"));
            if (file.open(QIODevice::ReadOnly))
                commandLine = file.readAll();
        } while (waited.elapsed() < 60000 && program.state() == QProcess::Running
                 && (commandLine.isEmpty() || commandLine.contains("Secret")));
        QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());
        QVERIFY2(!commandLine.contains("Secret"), commandLine.replace('\0', ' ').constData());
        // Which account and database the program uses may still show.
        QVERIFY(commandLine.contains("/U=KALMOR/@demo"));

        QFile limits(proc + QStringLiteral("limits"));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        const QString coreLine = QString::fromLatin1(limits.readAll()).split(u'\n').filter(QStringLiteral("Max core file size")).value(0);
        ::kill(pid_t(program.processId()), SIGKILL);
        program.waitForFinished(30000);
        if (!coreLimitVisible)
            QSKIP("core files are off for this test already: the program's own limit cannot be seen");
        QCOMPARE(coreLine.simplified().section(u' ', 4, 5), QStringLiteral("0 0"));
    }
};

QTEST_GUILESS_MAIN(tst_ProgramProcess)
#include "tst_ProgramProcess.moc"
