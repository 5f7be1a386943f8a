#pragma once
// A per-user demo database (the program's own admin library made it), its places, and a
// start-up run with a real command line, for the start-up tests.

#include "ModalSteps.h"
#include "ScriptedUserInterface.h"
#include "TestPlaces.h"

#include "admin/DemoDatabase.h"
#include "admin/SchemaInstaller.h"
#include "admin/SqliteFile.h"
#include "admin/SuiteUsers.h"
#include "app/DataSourceFile.h"
#include "app/LaunchState.h"
#include "app/SessionLog.h"
#include "app/SessionState.h"
#include "app/SuiteUser.h"
#include "app/TextScramble.h"
#include "startup/Main.h"
#include "startup/ProgramAssembly.h"
#include "db/DatabaseLocation.h"
#include "db/sqlite/SqliteAdmin.h"
#include "ld/Logon.h"
#include "ld/OraObjects.h"
#include "platform/Places.h"
#include "platform/PrivateProfile.h"
#include "platform/SingleInstance.h"
#include "security/frmLoginInterno.h"
#include "suite/SuiteProcedures.h"
#include "util/Clock.h"
#include "util/CommandLine.h"
#include "util/Hourglass.h"
#include "util/ProgramEnd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace kalmor::test {

// Passwords of the fixture's accounts and users.
inline const QString kAccountPassword = QStringLiteral("Segredo1");
inline const QString kUserPassword = QStringLiteral("Usuario1");

// The computer's day during the tests: the 7th.
inline QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 7), QTime(10, 15, 30)); }

class StartupFixture {
public:
    // Builds the demo database (alias "demo") with the demo users DEMO, GESTOR and NOVATO,
    // the user PROPRIO with its own database account PROPRIA, the user QUEBRADO whose own
    // account's password is wrong in tvk_usuario, and a second database without suite users
    // under the alias "VAZIO".
    StartupFixture()
    {
        suite::installSuiteProcedures();
        demoPath = db::DatabaseLocation::demoDatabasePath();
        QDir().mkpath(QFileInfo(demoPath).absolutePath());
        admin::DemoSetup setup;
        setup.path = demoPath;
        setup.size.establishments = 3;
        setup.size.obligations = 3;
        setup.accountPassword = kAccountPassword;
        setup.userPassword = kUserPassword;
        admin::createDemoDatabase(setup);
        for (const char* code : {"PROPRIO", "QUEBRADO"}) {
            admin::SuiteUser user;
            user.code = QString::fromLatin1(code);
            user.name = user.code;
            user.password = kUserPassword;
            user.dbAccount = user.code == u"PROPRIO" ? QStringLiteral("PROPRIA") : QStringLiteral("QUEBRADA");
            admin::addSuiteUser(demoPath, user);
        }
        admin::SqliteFile(demoPath).exec(QStringLiteral(
            "UPDATE TVK_USUARIO SET DB_PASSWORD = 'naoconfere' WHERE USU_CODIGO = 'QUEBRADO'"));

        emptyPath = m_dir.filePath(QStringLiteral("vazio.sqlite"));
        admin::createSuiteDatabase(emptyPath);
        db::sqlite::addAccount(emptyPath, QStringLiteral("KALMOR"), kAccountPassword, 1000);
        PrivateProfile::writeText(db::DatabaseLocation::aliasesFileName(), QStringLiteral("Aliases"),
                                  QStringLiteral("VAZIO"), QStringLiteral("sqlite:") + emptyPath);

        QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
        SingleInstance::setLockFolder(m_dir.filePath(QStringLiteral("run")));
        AssembleProgram(nullptr);
    }

    ~StartupFixture() { SingleInstance::setLockFolder(QString()); }

    // Back to the state of a program that has just started.
    void freshRun()
    {
        releaseOraSession();
        resetSession();
        setConnectedByProcedure(false);
        setSegParameter(QString());
        resetFailedLogonCount();
        resetProgramEnd();
        ResetHourglass();
        CloseSessionLog();
        SingleInstance::release();
        Clock::setFixedNow(fixedNow());
        QFile::remove(dataSourceFilePath());
        QFile::remove(logPath());
    }

    // CheckMenuLaunch and StartApplication with commandLine, as Main runs them. False when
    // the program ended.
    bool startUp(const QString& commandLine)
    {
        CommandLine::setText(commandLine);
        try {
            CheckMenuLaunch();
            StartApplication();
            return !programHasEnded();
        } catch (const ProgramEnded&) {
            return false;
        }
    }

    // Writes dbinfo.txt with entries "name" -> plain connect text (stored scrambled); a
    // text that begins with "!" is stored as it follows, unscrambled.
    void writeDataSources(const QList<std::pair<QString, QString>>& entries)
    {
        for (const auto& [name, connect] : entries)
            PrivateProfile::writeText(dataSourceFilePath(), QStringLiteral("Data Sources"), name,
                                      connect.startsWith(QLatin1Char('!'))
                                          ? connect.mid(1)
                                          : ScrambleCarryingSeed(connect, 23));
    }

    qint64 connections(const QString& path = QString())
    {
        return admin::SqliteFile(path.isEmpty() ? demoPath : path)
            .scalar(QStringLiteral("SELECT COUNT(*) FROM TVK_CONEXAO"))
            .toLongLong();
    }

    QString logPath() const { return Places::programFilePath(SessionLogFileName()); }

    // The texts of the session log's lines, without the timer and the date stamp.
    QStringList logTexts() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList texts;
        static const QRegularExpression prefix(
            QStringLiteral("^\\([^)]*\\) - (\\d\\d/\\d\\d/\\d\\d-\\d\\d:\\d\\d:\\d\\d)?"));
        for (const QString& line : QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            texts << QString(line).remove(prefix);
        return texts;
    }

    TestPlaces places;
    QString demoPath;
    QString emptyPath;

private:
    QTemporaryDir m_dir;
};

} // namespace kalmor::test
