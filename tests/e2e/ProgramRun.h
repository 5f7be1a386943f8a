#pragma once
// One run of the whole program in this process, the way the suite's menu starts it: a
// demo database made by the admin library, a real command line (SEG with the day, /U= for
// the database account, /I= for the suite user), Main, and the main window it shows. The
// person at the screen is the scripted user interface for boxes and ModalSteps for the
// criterion and pick-list windows.
//
// The demo database is built once per test program and engine and copied fresh for every
// run: a file copy on SQLite; on PostgreSQL (the test server, see TestServer) a new
// database made from the template database. The engine is the test's row (TestDatabase's
// engine rows). The program reaches it through the alias
// "E2E" of the aliases file; the test reads and changes it through a connection of its own.

#include "ModalSteps.h"
#include "NamedControl.h"
#include "ScriptedUserInterface.h"
#include "TestDatabase.h"
#include "TestPlaces.h"
#include "TestServer.h"

#include "admin/DemoDatabase.h"
#include "db/Database.h"
#include "db/DatabaseLocation.h"
#include "db/Dynaset.h"
#include "db/Session.h"
#include "db/postgres/PostgresAdmin.h"
#include "platform/PrivateProfile.h"
#include "app/SessionState.h"
#include "startup/ProgramAssembly.h"
#include "suite/SuiteProcedures.h"
#include "dialogs/frmldLOV.h"
#include "dialogs/frmlgAskQry.h"
#include "ld/Logon.h"
#include "ld/OraObjects.h"
#include "lg/LibraryOptions.h"
#include "obligations/frmKALMOR.h"
#include "platform/SingleInstance.h"
#include "util/Clock.h"
#include "util/CommandLine.h"
#include "util/Hourglass.h"
#include "util/ProgramEnd.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kalmor::test {

// Processes events until done() or the time is up; true when done.
template <typename Fn>
bool waitUntil(Fn done, int milliseconds = 20000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

inline const QString kAccountPassword = QStringLiteral("Conta1234");
// Roles belong to the whole PostgreSQL server: a name no other test uses.
inline const QString kServerAccount = QStringLiteral("KALMOR_E2E");
inline const QString kUserPassword = QStringLiteral("Usuario1");

// The computer's day during the runs: the 7th.
inline QDateTime runDay() { return QDateTime(QDate(2026, 3, 7), QTime(9, 30)); }

// The pristine demo database of this test program: 12 establishments, 260 obligations;
// the head office has 250 links (the first 20 with generated obligations), every other
// establishment 3.
class DemoTemplate {
public:
    static DemoTemplate& instance()
    {
        if (!holder())
            holder().reset(new DemoTemplate);
        return *holder();
    }
    // Removes the templates: call from cleanupTestCase, while the application lives.
    static void release() { holder().reset(); }
    QString path() const { return m_dir.filePath(QStringLiteral("template.sqlite")); }

    // The template database on the PostgreSQL server, made on first use.
    QString serverTemplate()
    {
        if (m_serverTemplate.isEmpty()) {
            const QString name = TestServer::newDatabaseName(QStringLiteral("e2e"));
            admin::createDemoDatabase(setup(TestServer::superuserAddress(name), kServerAccount));
            m_serverTemplate = name;
        }
        return m_serverTemplate;
    }

    ~DemoTemplate()
    {
        if (!m_serverTemplate.isEmpty())
            TestServer::dropDatabase(m_serverTemplate);
    }

private:
    static std::unique_ptr<DemoTemplate>& holder()
    {
        static std::unique_ptr<DemoTemplate> t;
        return t;
    }

    static admin::DemoSetup setup(const QString& path, const QString& account)
    {
        admin::DemoSetup s;
        s.path = path;
        s.account = account;
        s.size.establishments = 12;
        s.size.obligations = 260;
        s.accountPassword = kAccountPassword;
        s.userPassword = kUserPassword;
        return s;
    }

    DemoTemplate()
    {
        suite::installSuiteProcedures();
        admin::createDemoDatabase(setup(path(), QStringLiteral("KALMOR")));
    }
    QTemporaryDir m_dir;
    QString m_serverTemplate;
};

class ProgramRun {
public:
    explicit ProgramRun(Engine engine = Engine::Sqlite)
    {
        if (engine == Engine::Postgres) {
            const QString tpl = DemoTemplate::instance().serverTemplate();
            m_serverDatabase = TestServer::newDatabaseName(QStringLiteral("e2e"));
            db::postgres::PostgresAdmin(TestServer::connection())
                .value(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_serverDatabase, tpl));
            m_address = TestServer::address(m_serverDatabase);
            m_account = kServerAccount;
        } else {
            const QString path = m_places.path(QStringLiteral("demo.sqlite"));
            QFile::copy(DemoTemplate::instance().path(), path);
            m_address = QStringLiteral("sqlite:") + path;
            m_account = QStringLiteral("KALMOR");
        }
        PrivateProfile::writeText(db::DatabaseLocation::aliasesFileName(), QStringLiteral("Aliases"),
                                  QStringLiteral("E2E"), m_address);
        m_check = m_checkSession.OpenDatabase(m_address, m_account + QLatin1Char('/') + kAccountPassword, 3);
        SingleInstance::setLockFolder(m_places.path(QString()));
        Clock::setFixedNow(runDay());
        resetSession();
        resetProgramEnd();
        resetFailedLogonCount();
        ResetHourglass();
        lgOptions() = LibraryOptions();
        frmlgAskQry::unloadShared();
        AssembleProgram(nullptr);
        m_watchdog.setInterval(50);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || ModalSteps::live() > 0)
                return;
            m_stray += QString::fromLatin1(w->metaObject()->className()) + QStringLiteral("; ");
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            w->hide();
        });
        m_watchdog.start();
    }

    ~ProgramRun()
    {
        // Whatever the test left open goes without further events.
        delete window();
        ldLovUnloadAll();
        releaseOraSession();
        SingleInstance::release();
        SingleInstance::setLockFolder(QString());
        resetProgramEnd();
        Clock::setFixedNow(QDateTime());
        m_check.reset();
        if (!m_serverDatabase.isEmpty())
            TestServer::dropDatabase(m_serverDatabase);
    }

    // The database account the program logs on with.
    const QString& account() const { return m_account; }
    bool onServer() const { return !m_serverDatabase.isEmpty(); }

    // Modal windows that opened while no ModalSteps expected any (closed at once so the
    // test cannot hang).
    const QString& strayWindows() const { return m_stray; }

    // Runs a statement on the test's own connection (outside the program's session).
    void exec(const QString& sql) { m_check->DbExecuteSQL(sql); }

    // Runs a script in the engine's own dialect: the SQLite text or the PostgreSQL one (as
    // the server's superuser).
    void engineScript(const QString& sqlite, const QString& postgres)
    {
        if (onServer())
            db::postgres::PostgresAdmin(TestServer::superuserConnection(m_serverDatabase)).runScript(postgres);
        else
            m_check->runEngineScript(sqlite);
    }

    // Starts the program with the menu's command line; the steps answer the windows that
    // open from the first activation on.
    void start(const QString& seg = QStringLiteral("SSSSS07"), const QString& user = QStringLiteral("DEMO"))
    {
        CommandLine::setText(QStringLiteral("/SEG=") + seg + QStringLiteral(" /U=") + m_account + QLatin1Char('/')
                             + kAccountPassword + QStringLiteral("@E2E /I=") + user + QLatin1Char('/') + kUserPassword
                             + QStringLiteral("@0"));
        StartProgram();
    }

    // The main window while it exists.
    static frmKALMOR* window()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* k = qobject_cast<frmKALMOR*>(w))
                return k;
        return nullptr;
    }

    // What a user does in the criterion window: types the entry and presses OK (or
    // Cancela when entry is null).
    static void criterion(ModalSteps& steps, const QString& entry, QString* caption = nullptr)
    {
        steps.then<frmlgAskQry>([entry, caption](frmlgAskQry& w) {
            if (caption)
                *caption = w.windowTitle();
            if (entry.isNull()) {
                QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
                return;
            }
            w.txtEntry->selectAll();
            QTest::keyClicks(w.txtEntry, entry);
            QTest::mouseClick(w.cmdOK, Qt::LeftButton);
        });
    }

    // What a user does in the pick list: picks the row whose first column is code and
    // presses OK (or Cancel when code is null). rows, when given, receives the number of
    // rows the list offered.
    static void pick(ModalSteps& steps, const QString& code, int* rows = nullptr)
    {
        steps.then<frmldLOV>([code, rows](frmldLOV& w) {
            if (rows)
                *rows = w.listCount();
            if (code.isNull()) {
                QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
                return;
            }
            for (int i = 0; i < w.listCount(); ++i) {
                if (w.listText(i).section(u' ', 0, 0) == code) {
                    w.lstLOV->setCurrentIndex(w.lstLOV->model()->index(i, 0));
                    break;
                }
            }
            QTest::mouseClick(w.cmdOK, Qt::LeftButton);
        });
    }

    // Starts the program and chooses establishment est at the first activation.
    frmKALMOR* startOn(const QString& est, const QString& seg = QStringLiteral("SSSSS07"))
    {
        ModalSteps steps;
        criterion(steps, est);
        pick(steps, est);
        start(seg);
        frmKALMOR* w = window();
        if (!w)
            return nullptr;
        if (!waitUntil([&] { return steps.finished(); }) || !steps.problem().isEmpty()) {
            qWarning("%s", qPrintable(steps.problem()));
            return nullptr;
        }
        return activated(w);
    }

    // Chooses another establishment through "&Pesquisar".
    static bool choose(frmKALMOR* w, const QString& est)
    {
        ModalSteps steps;
        criterion(steps, est);
        pick(steps, est);
        QTest::mouseClick(namedControl<QPushButton>(w, QStringLiteral("cmdESTQuery")), Qt::LeftButton);
        const bool finished = waitUntil([&] { return steps.finished(); });
        if (!finished || !steps.problem().isEmpty()) {
            qWarning("choosing %s: %s %s", qPrintable(est), finished ? "" : "steps left;", qPrintable(steps.problem()));
            return false;
        }
        return activated(w);
    }

    // The main window active again after the modal windows (see ModalSteps).
    static frmKALMOR* activated(frmKALMOR* w)
    {
        if (!w)
            return nullptr;
        w->activateWindow();
        return QTest::qWaitForWindowActive(w) ? w : nullptr;
    }

    // Codes shown by the list, in order.
    static QStringList listed(const frmKALMOR* w)
    {
        const auto* list = namedControl<QListWidget>(w, QStringLiteral("lst"));
        QStringList codes;
        for (int i = 0; i < list->count(); ++i)
            codes << list->item(i)->text();
        return codes;
    }

    // Links of an establishment, as codes in code order.
    QStringList linkedCodes(const QString& est) const
    {
        auto rows = m_check->DbCreateDynaset(
            QStringLiteral("SELECT O.SIGLA FROM OBR_OBR_EST K, OBR_OBRIGACAO_FISCAL O WHERE O.ID = K.OBRFIS_ID"
                           " AND K.EST_CODIGO = '%1' ORDER BY O.SIGLA")
                .arg(est),
            db::DynasetOption::ReadOnly);
        QStringList codes;
        for (; !rows->Eof(); rows->DbMoveNext())
            codes << rows->Fields(0).Value().toString();
        return codes;
    }

    // Every row of a query, each as its values in text.
    QList<QStringList> rows(const QString& sql) const
    {
        auto set = m_check->DbCreateDynaset(sql, db::DynasetOption::ReadOnly);
        QList<QStringList> all;
        for (; !set->Eof(); set->DbMoveNext()) {
            QStringList values;
            for (int i = 0; i < set->Fields().Count(); ++i)
                values << set->Fields(i).Value().toString();
            all << values;
        }
        return all;
    }

    // The first value of the first row; an invalid value when there is no row.
    QVariant scalar(const QString& sql) const
    {
        auto rows = m_check->DbCreateDynaset(sql, db::DynasetOption::ReadOnly);
        return rows->Eof() ? QVariant() : rows->Fields(0).Value();
    }

    ScriptedUserInterface::Installation ui;

private:
    TestPlaces m_places;
    QString m_address;
    QString m_account;
    QString m_serverDatabase;
    db::Session m_checkSession;
    std::unique_ptr<db::Database> m_check;
    QTimer m_watchdog;
    QString m_stray;
};

} // namespace kalmor::test
