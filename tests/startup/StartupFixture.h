#pragma once
// A per-user demo database (the program's own admin library made it) on the engine of the
// test's row (see TestDatabase), its places, and a start-up run with a real command line,
// for the start-up tests.

#include "ModalSteps.h"
#include "ScriptedUserInterface.h"
#include "TestDatabase.h"
#include "TestPlaces.h"
#include "TestServer.h"

#include "admin/DemoData.h"
#include "admin/DemoDatabase.h"
#include "admin/PostgresFile.h"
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

// The databases of one engine: the demo database and the database without suite users,
// what the program opens (the shared account and the alias of the command line) and what
// the test opens to look inside (a SQLite path or a superuser address on the server).
struct StartupDatabases {
    QString account;      // the shared database account
    QString alias;        // the demo database's name on the command line
    QString demo;         // the demo database, as the test opens it
    QString empty;        // the database without suite users, as the test opens it
    QString emptyAddress; // the same, as the program opens it (alias "VAZIO")
    QStringList serverDatabases;
};

// Runs fn on a raw administration connection to a SQLite path or a server address.
template <typename Fn>
auto onFile(const QString& where, Fn fn)
{
    if (admin::isServerAddress(where)) {
        admin::PostgresFile file(where);
        return fn(file);
    }
    admin::SqliteFile file(where);
    return fn(file);
}

class StartupFixture {
public:
    // The demo database (alias "demo" on SQLite) with the demo users DEMO, GESTOR and
    // NOVATO, the user PROPRIO with its own database account PROPRIA, the user QUEBRADO
    // whose own account's password is wrong in tvk_usuario, and a second database without
    // suite users under the alias "VAZIO": made for an engine on its first use.
    StartupFixture()
    {
        suite::installSuiteProcedures();
        QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
        SingleInstance::setLockFolder(m_dir.filePath(QStringLiteral("run")));
        AssembleProgram(nullptr);
    }

    // Makes the current row's engine the one the program finds behind the aliases.
    void useEngine(Engine engine)
    {
        StartupDatabases& d = m_databases[engine == Engine::Postgres ? 1 : 0];
        if (d.demo.isEmpty())
            d = engine == Engine::Postgres ? makeOnServer() : makeFiles();
        m_current = &d;
        PrivateProfile::writeText(db::DatabaseLocation::aliasesFileName(), QStringLiteral("Aliases"),
                                  QStringLiteral("VAZIO"), d.emptyAddress);
    }

    // The shared account and the demo database's alias of the current engine.
    QString account() const { return m_current->account; }
    QString alias() const { return m_current->alias; }
    QString emptyDatabase() const { return m_current->empty; }

    // A text of the test written for SQLite (account KALMOR, database "demo") with the
    // current engine's account and alias.
    QString onEngine(QString text) const
    {
        static const QRegularExpression account(QStringLiteral("(?<=^|[\\s=(|])KALMOR(?=[/@,|]|$)"));
        static const QRegularExpression alias(QStringLiteral("(?<=[@,])demo(?=$|[\\s)|])"));
        return text.replace(account, m_current->account).replace(alias, m_current->alias);
    }

    ~StartupFixture()
    {
        SingleInstance::setLockFolder(QString());
        for (const StartupDatabases& d : m_databases)
            for (const QString& name : d.serverDatabases)
                TestServer::dropDatabase(name);
    }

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

    // CheckMenuLaunch and StartApplication with commandLine (written for SQLite, see
    // onEngine), as Main runs them. False when the program ended.
    bool startUp(const QString& commandLine)
    {
        CommandLine::setText(onEngine(commandLine));
        try {
            CheckMenuLaunch();
            StartApplication();
            return !programHasEnded();
        } catch (const ProgramEnded&) {
            return false;
        }
    }

    // Writes dbinfo.txt with entries "name" -> plain connect text (written for SQLite, see
    // onEngine; stored scrambled); a text that begins with "!" is stored as it follows,
    // unscrambled.
    void writeDataSources(const QList<std::pair<QString, QString>>& entries)
    {
        for (const auto& [name, written] : entries) {
            const QString connect = onEngine(written);
            PrivateProfile::writeText(dataSourceFilePath(), QStringLiteral("Data Sources"), name,
                                      connect.startsWith(QLatin1Char('!'))
                                          ? connect.mid(1)
                                          : ScrambleCarryingSeed(connect, 23));
        }
    }

    qint64 connections(const QString& database = QString())
    {
        return onFile(database.isEmpty() ? m_current->demo : database, [](auto& file) {
            return file.scalar(QStringLiteral("SELECT COUNT(*) FROM TVK_CONEXAO")).toLongLong();
        });
    }

    // SESSIONID, USU_CODIGO, SIS_CODIGO, MNU_CODIGO and IDENTIFICADOR of a registered
    // connection; empty when there is none.
    QStringList registration(qint64 connectionId)
    {
        return onFile(m_current->demo, [connectionId](auto& file) {
            auto row = file.prepare(QStringLiteral("SELECT SESSIONID, USU_CODIGO, SIS_CODIGO, MNU_CODIGO,"
                                                   " IDENTIFICADOR FROM TVK_CONEXAO WHERE CONEXAOID = ?1"));
            row.bind(1, connectionId);
            QStringList values;
            if (row.next())
                for (int i = 0; i < 5; ++i)
                    values << row.value(i).toString();
            return values;
        });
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

private:
    static admin::DemoSetup demoSetup(const QString& where, const QString& account)
    {
        admin::DemoSetup setup;
        setup.path = where;
        setup.account = account;
        setup.size.establishments = 3;
        setup.size.obligations = 3;
        setup.accountPassword = kAccountPassword;
        setup.userPassword = kUserPassword;
        return setup;
    }

    // What the alias "demo" opens, made as the program's admin command makes it.
    StartupDatabases makeFiles()
    {
        StartupDatabases d;
        d.account = QStringLiteral("KALMOR");
        d.alias = QStringLiteral("demo");
        d.demo = db::DatabaseLocation::demoDatabasePath();
        QDir().mkpath(QFileInfo(d.demo).absolutePath());
        admin::createDemoDatabase(demoSetup(d.demo, d.account));
        for (const char* code : {"PROPRIO", "QUEBRADO"}) {
            admin::SuiteUser user;
            user.code = QString::fromLatin1(code);
            user.name = user.code;
            user.password = kUserPassword;
            user.dbAccount = user.code == u"PROPRIO" ? QStringLiteral("PROPRIA") : QStringLiteral("QUEBRADA");
            admin::addSuiteUser(d.demo, user);
        }
        breakOwnAccount(d.demo);

        d.empty = m_dir.filePath(QStringLiteral("vazio.sqlite"));
        admin::createSuiteDatabase(d.empty);
        db::sqlite::addAccount(d.empty, d.account, kAccountPassword, 1000);
        d.emptyAddress = QStringLiteral("sqlite:") + d.empty;
        return d;
    }

    // The same on the test server, under an alias of the aliases file. Roles belong to
    // the whole server: the shared account has a name no other test program uses.
    StartupDatabases makeOnServer()
    {
        StartupDatabases d;
        d.account = QStringLiteral("KALMOR_INICIO");
        d.alias = QStringLiteral("demo_pg");
        const QString demoName = TestServer::newDatabaseName(QStringLiteral("startup"));
        const QString emptyName = TestServer::newDatabaseName(QStringLiteral("startup"));
        d.serverDatabases = {demoName, emptyName};
        d.demo = TestServer::superuserAddress(demoName);
        admin::createDemoDatabase(demoSetup(d.demo, d.account));
        PrivateProfile::writeText(db::DatabaseLocation::aliasesFileName(), QStringLiteral("Aliases"), d.alias,
                                  TestServer::address(demoName));
        // What addSuiteUser does on a file: the user's own account with a password nobody
        // types, kept in tvk_usuario.
        admin::PostgresFile file(d.demo);
        auto insert = file.prepare(QStringLiteral(
            "INSERT INTO TVK_USUARIO (USU_CODIGO, NOME, SENHA, DB_USERNAME, DB_PASSWORD, DH_ULTIMO_LOGIN,"
            " IND_SENHA_ATIVA) VALUES (?1, ?1, ?2, ?3, ?4, now(), 'S')"));
        for (const char* code : {"PROPRIO", "QUEBRADO"}) {
            const QString account = code == QByteArray("PROPRIO") ? QStringLiteral("PROPRIA") : QStringLiteral("QUEBRADA");
            const QString password = admin::randomAccountPassword();
            admin::addServerAccount(d.demo, account, password);
            insert.bind(1, QString::fromLatin1(code))
                .bind(2, admin::passwordAsSent(d.demo, kUserPassword))
                .bind(3, account)
                .bind(4, password);
            insert.run();
            insert.reset();
        }
        breakOwnAccount(d.demo);

        d.empty = TestServer::superuserAddress(emptyName);
        admin::createServerDatabase(d.empty);
        admin::addServerAccount(d.empty, d.account, kAccountPassword);
        d.emptyAddress = TestServer::address(emptyName);
        return d;
    }

    static void breakOwnAccount(const QString& demo)
    {
        onFile(demo, [](auto& file) {
            file.exec(QStringLiteral("UPDATE TVK_USUARIO SET DB_PASSWORD = 'naoconfere' WHERE USU_CODIGO = 'QUEBRADO'"));
        });
    }

    QTemporaryDir m_dir;
    StartupDatabases m_databases[2];
    StartupDatabases* m_current = nullptr;
};

} // namespace kalmor::test
