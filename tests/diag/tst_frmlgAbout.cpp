// The about window on a real demo database (SQLite, and PostgreSQL when $KALMOR_TEST_PG
// names a server), with the program's session open as start-up leaves it.

#include "diag/frmlgAbout.h"
#include "diag/NotesFile.h"
#include "diag/SessionCommands.h"

#include "ScriptedUserInterface.h"
#include "TestDatabase.h"
#include "TestPlaces.h"
#include "TestServer.h"
#include "admin/DemoDatabase.h"
#include "app/SessionState.h"
#include "db/Database.h"
#include "db/Dynaset.h"
#include "db/Session.h"
#include "db/postgres/PostgresAdmin.h"
#include "ld/Logon.h"
#include "ld/OraObjects.h"
#include "platform/Codepage.h"
#include "platform/Config.h"
#include "suite/SuiteProcedures.h"
#include "platform/Places.h"
#include "util/Clock.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

using namespace kalmor;
using test::ScriptedUserInterface;
using test::ShownThing;

namespace {

// Password of the demo account on both engines, of the checking connection and of the program's
// session; the unlock test types it in lower case and still expects the box to open.
const QString kPassword = QStringLiteral("Segredo12");

// Reads one grid row as texts, one per column, so a whole row compares with a single list; a cell
// without an item reads as an empty string, which keeps the list as long as the column count (five
// for dbgVersao).
QStringList gridRow(const QTableWidget* grid, int row)
{
    QStringList values;
    for (int column = 0; column < grid->columnCount(); ++column)
        values << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
    return values;
}

// Reads one column from top to bottom; every row must hold an item in that column, since the
// item's text is read directly.
QStringList gridColumn(const QTableWidget* grid, int column)
{
    QStringList values;
    for (int row = 0; row < grid->rowCount(); ++row)
        values << grid->item(row, column)->text();
    return values;
}

// Chooses an entry of a drop-down list the way the keyboard does.
void choose(QComboBox* box, const QString& text)
{
    // findText gives -1 for an entry that is not in the list; the check stops the test there,
    // naming the missing text, instead of choosing index -1.
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    // Focus first, so the box is where the keyboard would be when the choice lands.
    box->setFocus();
    box->setCurrentIndex(index);
    // setCurrentIndex alone never emits activated, which Qt keeps for the user's own choices, so
    // it is emitted by hand and whatever the window ties to a user's choice runs as it would from
    // the keyboard.
    emit box->activated(index);
}

} // namespace

// Every test runs once per engine row of initTestCase_data; the demo databases are built once for
// the whole run, while each test gets its own scripted interface, program folder, settings and
// freshly opened session.
class tst_frmlgAbout : public QObject {
    Q_OBJECT

private slots:
    // test::addEngineRows supplies the global "engine" column that engine() reads in every test.
    void initTestCase_data();
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loadShowsProductConnectionAndVersion();
    void revisionsOfAllOrOneModule();
    void versionLineWhenTheViewCannotBeRead();
    void notesAreAppendedRecordByRecord();
    void unwritableNotesFolderKeepsTheWindowAndTheTexts();
    void shortDescriptionHoldsFortyCharacters();
    void supportLinesComeFromSettings();
    void alterSessionCommandText_data();
    void alterSessionCommandText();
    void alterSessionBuiltAndRunOnTheSession();
    void fixedValueItems();
    void setTransactionBuiltAndRun();
    void unlockOnEveryThirdDoubleClick();
    void tabsAndKeyboard();
    void everyControlIsNamed();

private:
    // The current row's engine, "sqlite" or "postgres"; it picks the address, the account and the
    // expected version text.
    QString engine() const
    {
        QFETCH_GLOBAL(QString, engine);
        return engine;
    }
    // Waits until the window is active, as the keyboard tests need; null when it never gets there,
    // so each caller checks it with QVERIFY(w) before use.
    std::unique_ptr<frmlgAbout> openWindow()
    {
        auto w = std::make_unique<frmlgAbout>();
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            return nullptr;
        return w;
    }
    // An empty ShownThing when nothing was shown, so a test can read fields of the last box
    // without indexing an empty list.
    ShownThing lastBox() const { return (*m_ui)->shown().isEmpty() ? ShownThing() : (*m_ui)->last(); }
    // The connection opened in initTestCase under the same account, used to add and remove rows
    // behind the window; it is not the program's session.
    db::Database& check() { return *m_check[engine()]; }

    // Holds the SQLite demo file for the whole run; it goes away with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<test::TestPlaces> m_places;
    std::unique_ptr<ScriptedUserInterface::Installation> m_ui;
    // Only "sqlite" unless a test server is configured, in which case "postgres" is added too.
    std::map<QString, QString> m_address;   // by engine
    QString m_account;
    // Stays empty without a server, which is how cleanupTestCase knows there is no server database
    // to drop.
    QString m_serverDatabase;
    db::Session m_checkSession;
    // One checking database per engine, keyed like m_address.
    std::map<QString, std::unique_ptr<db::Database>> m_check;
};

void tst_frmlgAbout::initTestCase_data()
{
    test::addEngineRows();
}

void tst_frmlgAbout::initTestCase()
{
    suite::installSuiteProcedures();
    // Program places that last only while the demo databases are built; each test later gets its
    // own in init.
    const test::TestPlaces setupPlaces;
    admin::DemoSetup setup;
    setup.size = {10, 20};
    setup.accountPassword = kPassword;
    setup.userPassword = QStringLiteral("Usuario1");
    setup.path = m_dir.filePath(QStringLiteral("demo.sqlite"));
    admin::createDemoDatabase(setup);
    // The SQLite address is the "sqlite:" prefix followed by the file path.
    m_address[QStringLiteral("sqlite")] = QStringLiteral("sqlite:") + setup.path;
    if (test::TestServer::configured()) {
        // Roles belong to the whole server: a name no other test uses.
        const QString server = test::TestServer::connection();
        // The process id in the name keeps two runs at once on one server apart.
        m_serverDatabase = QStringLiteral("kalmor_about_%1").arg(QCoreApplication::applicationPid());
        // Dropping first clears a database of the same name left by an earlier run, so creation
        // starts from nothing.
        db::postgres::PostgresAdmin(server).dropDatabase(m_serverDatabase);
        setup.account = QStringLiteral("KALMOR_ABOUT");
        // The address used to create the database is built with the third argument true, the one
        // the tests use below without it.
        setup.path = db::postgres::PostgresAdmin::addressOf(server, m_serverDatabase, true);
        admin::createDemoDatabase(setup);
        m_address[QStringLiteral("postgres")] = db::postgres::PostgresAdmin::addressOf(server, m_serverDatabase);
    }
    // The account per engine matches the one init gives the program's session, so both connections
    // see the same tables.
    for (const auto& [name, address] : m_address) {
        const QString account = name == QLatin1String("sqlite") ? QStringLiteral("KALMOR") : QStringLiteral("KALMOR_ABOUT");
        m_check[name] = m_checkSession.OpenDatabase(address, account + QLatin1Char('/') + kPassword, 3);
    }
}

void tst_frmlgAbout::cleanupTestCase()
{
    // The checking connections close before the server database is dropped, since PostgreSQL
    // refuses to drop a database that still has connections.
    m_check.clear();
    releaseOraSession();
    if (!m_serverDatabase.isEmpty())
        db::postgres::PostgresAdmin(test::TestServer::connection()).dropDatabase(m_serverDatabase);
}

void tst_frmlgAbout::init()
{
    // Skips a row whose engine is not available, before anything is set up for it.
    KALMOR_SKIP_UNAVAILABLE_ENGINE();
    m_ui = std::make_unique<ScriptedUserInterface::Installation>();
    // Each test has its own program folder (notes file) and settings.
    m_places = std::make_unique<test::TestPlaces>();
    // The program's session as start-up leaves it.
    resetSession();
    // Filled as start-up leaves it: the window reads user and database name from here for its
    // connection line.
    SessionState& s = session();
    s.DbUsername = engine() == QLatin1String("sqlite") ? QStringLiteral("KALMOR") : QStringLiteral("KALMOR_ABOUT");
    s.DbPassword = kPassword;
    s.DbName = QStringLiteral("DEMO");
    // Opens the program's session on this engine's demo database with the same account and
    // password.
    QVERIFY(ldCreateSession(m_address[engine()], s.DbUsername + QLatin1Char('/') + s.DbPassword, false));
    // A fixed clock, so the time stamped on each saved note is known; the first note in
    // notesAreAppendedRecordByRecord carries its 10:05.
    Clock::setFixedNow(QDateTime(QDate(2026, 12, 13), QTime(10, 5, 42)));
}

void tst_frmlgAbout::cleanup()
{
    // The unexpected boxes are taken before the interface is removed and checked last: a failing
    // QVERIFY returns from the function, and checking earlier would skip the rest of the teardown.
    Clock::setFixedNow(QDateTime());
    releaseOraSession();
    resetSession();
    m_places.reset();
    const QList<ShownThing> unexpected = (*m_ui)->unexpected();
    m_ui.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.value(0).describe()));
}

void tst_frmlgAbout::loadShowsProductConnectionAndVersion()
{
    // Guards against design captions, a connection line of another account, and a version
    // line that is not the engine's own.
    auto w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Sobre KALMOR"));
    QCOMPARE(w->lblProduct->text(), QStringLiteral("Tarvisk Rizazoze"));
    QCOMPARE(w->lblGenerator->text(), QStringLiteral("Revisão deste executável '%1' - 3.3.8").arg(Places::executableName()));
    QCOMPARE(w->lblConnection->text(), QStringLiteral("Conexão:"));
    QCOMPARE(w->lbloo4o->text(), QStringLiteral("Acesso ao servidor:  Oracle Objects for OLE Version 3.3.8"));
    // The user is the session's DbUsername and the part after "@" is the DbName set in init.
    QCOMPARE(w->lblConnect->text(), QStringLiteral("Usuário:                ") + session().DbUsername + QStringLiteral("@DEMO"));
    const QString version = w->lblVersionOra->text();
    // The version line carries the engine's own text, so only its fixed start and the engine's
    // name are checked.
    QVERIFY2(version.startsWith(QStringLiteral("Versão Oracle:  Oracle")), qPrintable(version));
    QVERIFY2(version.contains(engine() == QLatin1String("sqlite") ? QLatin1String("SQLite 3.") : QLatin1String("PostgreSQL ")),
             qPrintable(version));
    QVERIFY(w->optAbout[0]->isChecked());
    QVERIFY(w->pnlAbout[0]->isVisible());
    // Type "0" goes with the first note option checked at load.
    QCOMPARE(w->noteType(), QStringLiteral("0"));
    QCOMPARE(w->txtModulo->toPlainText(), QStringLiteral("KALMOR"));
    QCOMPARE(w->dbgVersao->columnCount(), 5);
    QVERIFY(!w->cmdExecutarSet->isEnabled());
    QVERIFY(!w->lblComando->isEnabled());
    QVERIFY(!w->cmdSintaxeSet->isEnabled());
    // Seventeen entries, the indices 0 to 16 that alterSessionCommandText_data covers one by one.
    QCOMPARE(w->cboSession->count(), 17);
    // Three transaction commands: "Read Only", "Read Write" and "Use Rollback Segment", all used
    // in setTransactionBuiltAndRun.
    QCOMPARE(w->cboComando->count(), 3);
    // The program's session stays open.
    QVERIFY(OraDatabase());
}

void tst_frmlgAbout::revisionsOfAllOrOneModule()
{
    // Guards against module names not found for their codes, a chosen module that lists
    // other modules' rows, a code pasted into the statement (the one with a quote would
    // break it), and "Todos" that keeps the last module's rows.
    auto w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->cbxModulo->currentText(), QStringLiteral("Todos"));
    QStringList modules;
    for (int i = 0; i < w->cbxModulo->count(); ++i)
        modules << w->cbxModulo->itemText(i);
    QCOMPARE(modules, (QStringList{"Todos", "Corporativo", "Kalmor", "Menu", "Obrigações", "Segurança"}));
    // The demo data holds six revisions; the grid lists them by revision code.
    QCOMPARE(gridColumn(w->dbgVersao, 1),
             (QStringList{"3.03.0001", "3.03.0002", "3.03.0005", "3.03.0006", "3.03.0007", "3.03.0008"}));
    // The first column shows the module's name found for the revision's code, not the code.
    QCOMPARE(gridRow(w->dbgVersao, 0), (QStringList{"Segurança", "3.03.0001", "12/01/2026",
                                                     "Tabelas de segurança, conexões e auditoria do sistema", "0"}));

    choose(w->cbxModulo, QStringLiteral("Obrigações"));
    // Only the two revisions of that module remain, each with its own module name.
    QCOMPARE(gridColumn(w->dbgVersao, 1), (QStringList{"3.03.0005", "3.03.0006"}));
    QCOMPARE(gridColumn(w->dbgVersao, 0), (QStringList{"Obrigações", "Obrigações"}));
    choose(w->cbxModulo, QStringLiteral("Todos"));
    QCOMPARE(w->dbgVersao->rowCount(), 6);
    w.reset();

    // A module whose code holds a quote, and a revision of a code without a module.
    check().DbExecuteSQL(QStringLiteral("insert into TVK_MODULO (SIS_CODIGO, NOME) values ('X''Y', 'Aspas')"));
    check().DbExecuteSQL(QStringLiteral(
        "insert into TVK_REVISAO (SIS_CODIGO, CODIGO, DATA, DESCRICAO, SP) values ('X''Y', '9.1', sysdate, 'Com aspas', '0')"));
    check().DbExecuteSQL(QStringLiteral(
        "insert into TVK_REVISAO (SIS_CODIGO, CODIGO, DATA, DESCRICAO, SP) values ('ZZZ', '9.2', sysdate, 'Sem módulo', '0')"));
    w = openWindow();
    QVERIFY(w);
    // Row 7 is the eighth row: the six demo rows, then the "Aspas" revision at 6, then the one
    // whose code has no module, which shows the bare code.
    QCOMPARE(gridRow(w->dbgVersao, 7).value(0), QStringLiteral("ZZZ"));
    // Choosing the module whose code holds a quote must list exactly its one revision, with the
    // code passed as a value.
    choose(w->cbxModulo, QStringLiteral("Aspas"));
    QCOMPARE(w->dbgVersao->rowCount(), 1);
    QCOMPARE(gridRow(w->dbgVersao, 0).mid(0, 2), (QStringList{"Aspas", "9.1"}));
    // The window closes first, then the added rows go, so the later tests again see six revisions.
    w.reset();
    check().DbExecuteSQL(QStringLiteral("delete from TVK_REVISAO where CODIGO in ('9.1', '9.2')"));
    check().DbExecuteSQL(QStringLiteral("delete from TVK_MODULO where NOME = 'Aspas'"));
}

void tst_frmlgAbout::versionLineWhenTheViewCannotBeRead()
{
    // Guards against a load that fails, or shows a stale text, when the version view cannot
    // be read; the revisions then fail quietly too.
    if (engine() != QLatin1String("sqlite"))
        QSKIP("postgres: the view is the server's own; dropped here on the session's private copy only");
    // The "temp." schema belongs to the one SQLite connection, so only the program's session loses
    // the view; other connections and later tests still have it.
    ldDatabase().DbExecuteSQL(QStringLiteral("drop view temp.\"v$version\""));
    // SQLite looks in the temp schema before the main one, so this one-column table hides the real
    // revision table for this session and the revision query fails.
    ldDatabase().DbExecuteSQL(QStringLiteral("create temp table TVK_REVISAO (X)"));
    auto w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->lblVersionOra->text(),
             QStringLiteral("Versão Oracle:  Não foi possível informar a versão do Oracle. Verifique com o DBA."));
    QCOMPARE(w->dbgVersao->rowCount(), 0);
    // Both failures stay quiet: no box of any kind was shown.
    QVERIFY((*m_ui)->shown().isEmpty());
}

void tst_frmlgAbout::notesAreAppendedRecordByRecord()
{
    // Guards against a notes file rewritten on each save, fields in another code page or
    // with bare line feeds, a type that does not follow the option, and texts left behind.
    auto w = openWindow();
    QVERIFY(w);
    // The third tab holds the notes.
    w->optAbout[2]->click();
    QVERIFY(w->pnlAbout[2]->isVisible());
    QVERIFY(!w->pnlAbout[0]->isVisible());
    w->opttipo[1]->click();
    QCOMPARE(w->noteType(), QStringLiteral("1"));
    QVERIFY(!w->imgTipoFrm->pixmap().isNull());
    QTest::keyClicks(w->txtDescCurta, QStringLiteral("Tela \"lenta\" "));
    // The accented words go in with insert, leaving the field as the quoted word followed by "à
    // tarde", as the file check expects.
    w->txtDescCurta->insert(QStringLiteral("à tarde"));
    w->txtdescdet->setPlainText(QStringLiteral("linha 1\nlinha 2"));
    w->txtReproduzir->setPlainText(QStringLiteral("abrir"));
    // Alt+G presses the save button by its mnemonic.
    QTest::keyClick(w.get(), Qt::Key_G, Qt::AltModifier);   // &Gravar
    // QTRY waits for the key event to be handled before the cleared texts are checked.
    QTRY_VERIFY(w->txtDescCurta->text().isEmpty());
    QVERIFY(w->txtdescdet->toPlainText().isEmpty());
    QVERIFY(w->txtReproduzir->toPlainText().isEmpty());
    // The save clears the texts but keeps the chosen type and the module.
    QCOMPARE(w->noteType(), QStringLiteral("1"));
    QCOMPARE(w->txtModulo->toPlainText(), QStringLiteral("KALMOR"));

    // A later clock time, so the second record's stamp differs from the first.
    Clock::setFixedNow(QDateTime(QDate(2026, 12, 13), QTime(17, 40)));
    w->opttipo[2]->click();
    // A line feed inside a field, to see it written as CR LF.
    w->txtModulo->setPlainText(QStringLiteral("KALMOR\nlista"));
    w->txtDescCurta->setText(QStringLiteral("Sugestão"));
    w->cmdGravar->click();

    QFile file(notesFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Both records in order shows the file is appended to; each field is quoted, inner quotes stay
    // single, line feeds become CR LF, empty fields are "" and the bytes are Windows-1252.
    QCOMPARE(file.readAll(),
             Codepage::toWindows1252(QStringLiteral(
                 "\"1\",\"13/12/2026 10:05\",\"KALMOR\",\"Tela \"lenta\" à tarde\",\"linha 1\r\nlinha 2\",\"abrir\"\r\n"
                 "\"2\",\"13/12/2026 17:40\",\"KALMOR\r\nlista\",\"Sugestão\",\"\",\"\"\r\n")));
    QVERIFY((*m_ui)->shown().isEmpty());
}

void tst_frmlgAbout::unwritableNotesFolderKeepsTheWindowAndTheTexts()
{
    // Guards against a save into a folder that cannot be written ending the program,
    // closing the window, or clearing what the user typed.
    const QString blocker = m_places->path(QStringLiteral("arquivo"));
    QFile plain(blocker);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    Places::setProgramFolder(blocker + QStringLiteral("/pasta"));
    auto w = openWindow();
    QVERIFY(w);
    w->optAbout[2]->click();
    w->txtDescCurta->setText(QStringLiteral("Não grava"));
    (*m_ui)->answer(BoxAnswer::Ok);
    w->cmdGravar->click();
    const ShownThing box = lastBox();
    // The program folder is restored before any comparison, so a failing check cannot leave it
    // pointing under the file.
    Places::setProgramFolder(m_places->programFolder());
    QCOMPARE(box.kind, ShownThing::Box);
    QCOMPARE(box.box.title, QStringLiteral("Erro"));
    QVERIFY2(box.box.text.startsWith(QStringLiteral("Não foi possível gravar a anotação no arquivo ")), qPrintable(box.box.text));
    // The box names the full notes file path in native separators.
    QVERIFY(box.box.text.contains(QDir::toNativeSeparators(blocker + QStringLiteral("/pasta/BUGS.TXT"))));
    QVERIFY(w->isVisible());
    QCOMPARE(w->txtDescCurta->text(), QStringLiteral("Não grava"));
    // The blocking file stays empty: nothing was written into it.
    QCOMPARE(QFileInfo(blocker).size(), 0);
}

void tst_frmlgAbout::shortDescriptionHoldsFortyCharacters()
{
    auto w = openWindow();
    QVERIFY(w);
    w->optAbout[2]->click();
    // Forty-five characters typed; the field keeps the first forty.
    QTest::keyClicks(w->txtDescCurta, QString(45, QLatin1Char('x')));
    QCOMPARE(w->txtDescCurta->text().size(), 40);
    w->txtdescdet->setPlainText(QStringLiteral("d"));
    w->opttipo[2]->click();
    // Limpar clears both texts but keeps note type 2 and the module text.
    w->cmdLimpar->click();
    QVERIFY(w->txtDescCurta->text().isEmpty());
    QVERIFY(w->txtdescdet->toPlainText().isEmpty());
    QCOMPARE(w->noteType(), QStringLiteral("2"));
    QCOMPARE(w->txtModulo->toPlainText(), QStringLiteral("KALMOR"));
}

void tst_frmlgAbout::supportLinesComeFromSettings()
{
    // Guards against support lines written into the program instead of read from the
    // settings, and a notes file place other than the one the save uses.
    {
        // The first window lives only in this block, so the second one below is built after the
        // settings change and reads them anew.
        auto w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->lblArquivo->text(), QStringLiteral("O arquivo com as anotações que voce gravou esta em ")
                                            + QDir::toNativeSeparators(notesFilePath()) + QLatin1Char(' '));
        // The address label holds four lines, one per address setting.
        QCOMPARE(w->lblEndereco->text().split(QLatin1Char('\n')).size(), 4);
        QCOMPARE(w->lblTelefone->text(), QStringLiteral("Telefone: (11) 5555-0100"));
        QCOMPARE(w->lblFax->text(), QStringLiteral("Fax: (11) 5555-0101"));
        QCOMPARE(w->lblEmail->text(), QStringLiteral("Correio Eletrônico na Internet: suporte@tarvisk.example"));
    }
    WriteConfig(QStringLiteral("SupportMaker"), QStringLiteral("Suporte Local"));
    WriteConfig(QStringLiteral("SupportStreet"), QStringLiteral("Rua A, 1"));
    WriteConfig(QStringLiteral("SupportDistrict"), QStringLiteral("Bairro - Cidade - UF"));
    WriteConfig(QStringLiteral("SupportPostal"), QStringLiteral("00000-000 - Brasil"));
    WriteConfig(QStringLiteral("SupportPhone"), QStringLiteral("0800 1"));
    WriteConfig(QStringLiteral("SupportFax"), QStringLiteral("0800 2"));
    WriteConfig(QStringLiteral("SupportEmail"), QStringLiteral("ajuda@local.example"));
    auto w = openWindow();
    QVERIFY(w);
    // The product label follows the SupportMaker setting as well as the address's first line.
    QCOMPARE(w->lblProduct->text(), QStringLiteral("Suporte Local"));
    QCOMPARE(w->lblEndereco->text(), QStringLiteral("Suporte Local\nRua A, 1\nBairro - Cidade - UF\n00000-000 - Brasil"));
    QCOMPARE(w->lblTelefone->text(), QStringLiteral("Telefone: 0800 1"));
    QCOMPARE(w->lblFax->text(), QStringLiteral("Fax: 0800 2"));
    QCOMPARE(w->lblEmail->text(), QStringLiteral("Correio Eletrônico na Internet: ajuda@local.example"));
}

void tst_frmlgAbout::alterSessionCommandText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("command");
    // Turns each row into one call; the texts go through fromUtf8 so values with non-ASCII
    // characters come through unchanged.
    const auto row = [](const char* tag, int index, const char* value, const char* command) {
        QTest::newRow(tag) << index << QString::fromUtf8(value) << QString::fromUtf8(command);
    };
    row("SQL_TRACE TRUE", 0, "TRUE", "Alter Session Set SQL_TRACE = TRUE");
    // Lower-case "true" is not taken as the keyword, so it becomes a quoted literal.
    row("SQL_TRACE true", 0, "true", "Alter Session Set SQL_TRACE = 'true'");
    row("GLOBAL_NAMES FALSE", 1, "FALSE", "Alter Session Set GLOBAL_NAMES = FALSE");
    row("NLS_LANGUAGE", 2, "BRAZILIAN PORTUGUESE", "Alter Session Set NLS_LANGUAGE = 'BRAZILIAN PORTUGUESE'");
    row("NLS_TERRITORY", 3, "BRAZIL", "Alter Session Set NLS_TERRITORY = 'BRAZIL'");
    row("NLS_DATE_FORMAT", 4, "DD/MM/YYYY", "Alter Session Set NLS_DATE_FORMAT = 'DD/MM/YYYY'");
    row("NLS_DATE_LANGUAGE", 5, "PORTUGUESE", "Alter Session Set NLS_DATE_LANGUAGE = 'PORTUGUESE'");
    row("NLS_NUMERIC_CHARACTERS", 6, ",.", "Alter Session Set NLS_NUMERIC_CHARACTERS = ',.'");
    row("NLS_ISO_CURRENCY", 7, "BRAZIL", "Alter Session Set NLS_ISO_CURRENCY = 'BRAZIL'");
    row("NLS_CURRENCY", 8, "R$", "Alter Session Set NLS_CURRENCY = 'R$'");
    row("NLS_SORT", 9, "BINARY", "Alter Session Set NLS_SORT = 'BINARY'");
    row("OPTIMIZER_GOAL", 10, "RULE", "Alter Session Set OPTIMIZER_GOAL = 'RULE'");
    row("MLS_LABEL_FORMAT", 11, "SEN", "Alter Session Set MLS_LABEL_FORMAT = 'SEN'");
    row("LABEL", 12, "DBHIGH", "Alter Session Set LABEL = 'DBHIGH'");
    row("ADVISE", 13, "COMMIT", "Alter Session ADVISE COMMIT");
    row("CLOSE DATABASE LINK", 14, "MATRIZ", "Alter Session CLOSE DATABASE LINK MATRIZ");
    row("ENABLE", 15, "COMMIT IN PROCEDURE", "Alter Session ENABLE COMMIT IN PROCEDURE");
    row("DISABLE", 16, "COMMIT IN PROCEDURE", "Alter Session DISABLE COMMIT IN PROCEDURE");
    // The inner quotes are doubled and the whole value stays one literal, so it cannot add a
    // second setting to the command.
    row("quote in the value", 9, "x' , nls_sort = 'y", "Alter Session Set NLS_SORT = 'x'' , nls_sort = ''y'");
    // An empty value builds no command at all.
    row("empty value", 4, "", "");
}

void tst_frmlgAbout::alterSessionCommandText()
{
    // Guards against a command text the server would read otherwise: TRUE/FALSE only
    // unquoted in upper case, every other value one literal.
    QFETCH(int, index);
    QFETCH(QString, value);
    QFETCH(QString, command);
    QCOMPARE(alterSessionCommand(index, value), command);
}

void tst_frmlgAbout::alterSessionBuiltAndRunOnTheSession()
{
    // Guards against a builder that does not read the current value, a command run on
    // another connection, and a confirmation that is not asked.
    auto w = openWindow();
    QVERIFY(w);
    w->optAbout[4]->click();
    w->optComando[1]->click();
    QVERIFY(w->FraAmbiente[1]->isVisible());
    QVERIFY(!w->FraAmbiente[0]->isVisible());
    // Choosing the setting shows its current value as read from the program's session.
    choose(w->cboSession, QStringLiteral("Set NLS_DATE_FORMAT"));
    QCOMPARE(w->lblValor->text(), ldDatabase().nlsDateFormat());
    // This setting offers no entries; the value is typed freely.
    QCOMPARE(w->cboPar->count(), 0);
    w->cboPar->setFocus();
    QTest::keyClicks(w->cboPar, QStringLiteral("DD/MM/YYYY"));
    QVERIFY(w->cmdSintaxe->isEnabled());
    w->cmdSintaxe->click();
    QCOMPARE(w->lblComando->toPlainText(), QStringLiteral("Alter Session Set NLS_DATE_FORMAT = 'DD/MM/YYYY'"));
    QVERIFY(w->cmdExecutarSet->isEnabled());

    // No leaves everything as it was.
    (*m_ui)->answer(BoxAnswer::No);
    w->cmdExecutarSet->click();
    QCOMPARE(lastBox().box.text, QStringLiteral("Confirma a execução do Comando"));
    QCOMPARE(lastBox().box.buttons, BoxButtons::YesNo);
    QCOMPARE(ldDatabase().nlsDateFormat(), w->lblValor->text());

    (*m_ui)->answer(BoxAnswer::Yes);
    (*m_ui)->answer(BoxAnswer::Ok);
    w->cmdExecutarSet->click();
    QCOMPARE(lastBox().box.text, QStringLiteral("Comando executado com sucesso."));
    QCOMPARE(lastBox().box.icon, BoxIcon::Information);
    QVERIFY(w->lblComando->toPlainText().isEmpty());
    QVERIFY(!w->cmdExecutarSet->isEnabled());
    QCOMPARE(ldDatabase().nlsDateFormat(), QStringLiteral("DD/MM/YYYY"));
    // Choosing the setting again rereads the new value and clears the typed parameter.
    choose(w->cboSession, QStringLiteral("Set NLS_DATE_FORMAT"));
    QCOMPARE(w->lblValor->text(), QStringLiteral("DD/MM/YYYY"));
    QVERIFY(w->cboPar->currentText().isEmpty());

    // Choosing SQL_TRACE offers its two values and shows no current value.
    choose(w->cboSession, QStringLiteral("Set SQL_TRACE"));
    // SQL_TRACE offers its two values and has no current value to show.
    QCOMPARE(w->cboPar->count(), 2);
    QVERIFY(w->lblValor->text().isEmpty());

    // A command the server refuses goes to the server error window with the command.
    choose(w->cboSession, QStringLiteral("CLOSE DATABASE LINK"));
    w->cboPar->setEditText(QStringLiteral("MATRIZ"));
    w->cmdSintaxe->click();
    (*m_ui)->answer(BoxAnswer::Yes);
    (*m_ui)->acknowledge();
    w->cmdExecutarSet->click();
    const ShownThing shown = lastBox();
    QCOMPARE(shown.kind, ShownThing::ServerError);
    QCOMPARE(shown.serverError.moduleFile, QStringLiteral("LGABOUT"));
    QCOMPARE(shown.serverError.routine, QStringLiteral("cmdExecutarSet_Click"));
    // The window reports the server's own error number together with the command it ran.
    QCOMPARE(shown.serverError.errorNumber, 2081);
    QCOMPARE(shown.serverError.sqlText, QStringLiteral("Alter Session CLOSE DATABASE LINK MATRIZ"));
    // The refused command stays in the command box.
    QCOMPARE(w->lblComando->toPlainText(), shown.serverError.sqlText);
}

void tst_frmlgAbout::fixedValueItems()
{
    auto w = openWindow();
    QVERIFY(w);
    w->optAbout[4]->click();
    w->optComando[1]->click();
    choose(w->cboSession, QStringLiteral("DISABLE"));
    // DISABLE has one fixed value, put in and locked; Sintaxe is pressable at once.
    QCOMPARE(w->cboPar->currentText(), QStringLiteral("COMMIT IN PROCEDURE"));
    QVERIFY(!w->cboPar->isEnabled());
    QVERIFY(w->cmdSintaxe->isEnabled());
    w->cmdSintaxe->click();
    QCOMPARE(w->lblComando->toPlainText(), QStringLiteral("Alter Session DISABLE COMMIT IN PROCEDURE"));
    choose(w->cboSession, QStringLiteral("ADVISE"));
    QVERIFY(w->cboPar->isEnabled());
    // ADVISE unlocks the value box and offers three values; a new choice also clears the built
    // command.
    QCOMPARE(w->cboPar->count(), 3);
    QVERIFY(w->lblComando->toPlainText().isEmpty());
}

void tst_frmlgAbout::setTransactionBuiltAndRun()
{
    // Guards against the rollback segment asked for where it is not used, a command built
    // without its name, Escape closing the window, and a segment error that is not the
    // server's own.
    auto w = openWindow();
    QVERIFY(w);
    w->optAbout[4]->click();
    QVERIFY(w->FraAmbiente[0]->isVisible());
    // No button is pressable as cancel yet, so Escape does nothing and the window stays.
    QTest::keyClick(w.get(), Qt::Key_Escape);   // Sintaxe is not pressable yet
    QVERIFY(w->isVisible());
    choose(w->cboComando, QStringLiteral("Read Only"));
    QVERIFY(w->cmdSintaxeSet->isEnabled());
    QVERIFY(w->txtNomeRollback->isHidden());
    // Sintaxe is now the cancel button: Escape presses it and builds the command instead of
    // closing.
    QTest::keyClick(w.get(), Qt::Key_Escape);   // the cancel button: Sintaxe
    QVERIFY(w->isVisible());
    // The Read Only command comes out on one line, with blanks between the steps.
    QCOMPARE(w->lblComando->toPlainText(), QStringLiteral("Begin    Commit;    Set Transaction Read Only; End;"));
    (*m_ui)->answer(BoxAnswer::Yes);
    (*m_ui)->answer(BoxAnswer::Ok);
    w->cmdExecutarSet->click();
    QCOMPARE(lastBox().box.text, QStringLiteral("Comando executado com sucesso."));

    choose(w->cboComando, QStringLiteral("Use Rollback Segment"));
    QVERIFY(w->txtNomeRollback->isVisible());
    (*m_ui)->answer(BoxAnswer::Ok);
    w->cmdSintaxeSet->click();
    // Asking for the command without the segment name shows this box and builds nothing.
    QCOMPARE(lastBox().box.text, QStringLiteral("Preencha o Nome do Rollback !"));
    QVERIFY(w->lblComando->toPlainText().isEmpty());
    // Execute stays enabled from the command run before.
    QVERIFY(w->cmdExecutarSet->isEnabled());
    QTest::keyClicks(w->txtNomeRollback, QStringLiteral("RBS01"));
    w->cmdSintaxeSet->click();
    // With the segment the command is built on lines joined by line feeds.
    QCOMPARE(w->lblComando->toPlainText(),
             QStringLiteral("Begin\n   Commit;\n   Set Transaction Use Rollback Segment RBS01;\nEnd;"));
    (*m_ui)->answer(BoxAnswer::Yes);
    (*m_ui)->acknowledge();
    w->cmdExecutarSet->click();
    const ShownThing shown = lastBox();
    QCOMPARE(shown.kind, ShownThing::ServerError);
    // The error is the server's own, naming the segment the command gave.
    QCOMPARE(shown.serverError.errorNumber, 1534);
    QVERIFY2(shown.serverError.errorText.startsWith(QLatin1String("ORA-01534: rollback segment 'RBS01' doesn't exist")),
             qPrintable(shown.serverError.errorText));
    // The carriage returns became blanks; the line feeds stay.
    QCOMPARE(shown.serverError.sqlText,
             QStringLiteral("Begin \n   Commit; \n   Set Transaction Use Rollback Segment RBS01; \nEnd;"));
    choose(w->cboComando, QStringLiteral("Read Write"));
    // Leaving "Use Rollback Segment" hides the name box again.
    QVERIFY(w->txtNomeRollback->isHidden());
}

void tst_frmlgAbout::unlockOnEveryThirdDoubleClick()
{
    // Guards against a prompt on the wrong double-click, a count that survives a wrong
    // answer, a password shown while typed, and an unlocked box whose command runs
    // anywhere but on the program's session.
    auto w = openWindow();
    QVERIFY(w);
    w->optAbout[4]->click();
    // Two double-clicks bring no prompt; only the third does.
    QTest::mouseDClick(w->pic2studio, Qt::LeftButton);
    QTest::mouseDClick(w->pic2studio, Qt::LeftButton);
    QVERIFY((*m_ui)->shown().isEmpty());
    (*m_ui)->answerInput(QStringLiteral("errada"));
    (*m_ui)->answer(BoxAnswer::Ok);
    QTest::mouseDClick(w->pic2studio, Qt::LeftButton);
    // Two things shown: the password prompt, then the invalid password box.
    QCOMPARE((*m_ui)->shown().size(), 2);
    const ShownThing prompt = (*m_ui)->shown().at(0);
    QCOMPARE(prompt.kind, ShownThing::Input);
    QCOMPARE(prompt.input.prompt, QStringLiteral("Senha para o Oracle"));
    // The prompt hides what is typed.
    QVERIFY(prompt.input.secret);
    QCOMPARE(lastBox().box.text, QStringLiteral("Senha Inválida"));
    QVERIFY(!w->lblComando->isEnabled());
    // A wrong password sets the count back to zero, so three more double-clicks are needed.
    QCOMPARE(w->pictureClicks(), 0);

    // The keyboard's way: Space on the focused picture; the password in any case.
    w->pic2studio->setFocus();
    // Space on the focused picture counts like a double-click; two of them show nothing new.
    QTest::keyClick(w->pic2studio, Qt::Key_Space);
    QTest::keyClick(w->pic2studio, Qt::Key_Space);
    QCOMPARE((*m_ui)->shown().size(), 2);
    (*m_ui)->answerInput(kPassword.toLower());
    (*m_ui)->answer(BoxAnswer::Ok);
    QTest::keyClick(w->pic2studio, Qt::Key_Space);
    QCOMPARE(lastBox().box.text, QStringLiteral("Tela de comandos Liberada"));
    QVERIFY(w->lblComando->isEnabled());
    // After unlocking, focus moves to the command box, ready for typing.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->lblComando));

    // Any command can now be typed; typing it enables execution.
    QTest::keyClicks(w->lblComando, QStringLiteral("Alter Session Set NLS_CURRENCY = 'R$'"));
    QVERIFY(w->cmdExecutarSet->isEnabled());
    (*m_ui)->answer(BoxAnswer::Yes);
    (*m_ui)->answer(BoxAnswer::Ok);
    w->cmdExecutarSet->click();
    QCOMPARE(lastBox().box.text, QStringLiteral("Comando executado com sucesso."));
    // The value is read on the program's session, where the command ran; the second argument is
    // passed as the other tests pass theirs.
    auto current = ldDatabase().DbCreateDynaset(
        QStringLiteral("Select value from v$nls_parameters Where parameter = 'NLS_CURRENCY'"), 12);
    QCOMPARE(current->Fields(0).Value().toString(), QStringLiteral("R$"));
}

void tst_frmlgAbout::tabsAndKeyboard()
{
    // Guards against a tab whose panel stays behind another, and tabs out of reach of
    // the keyboard.
    auto w = openWindow();
    QVERIFY(w);
    // The panels lie in one place right under the row of tabs, over nothing else.
    QCOMPARE(w->pnlAbout[0]->y(), w->pnlChoice->y() + w->pnlChoice->height());
    QCOMPARE(w->pnlAbout[0]->x(), w->pnlChoice->x());
    for (QFrame* panel : w->pnlAbout)
        QCOMPARE(panel->geometry(), w->pnlAbout[0]->geometry());
    QVERIFY(w->pnlAbout[0]->geometry().bottom() < w->cmdSair->y());
    // A mixed order of clicks, so a panel left visible by any earlier tab would show up.
    for (int i : {3, 1, 4, 0, 2}) {
        w->optAbout[std::size_t(i)]->click();
        for (int k = 0; k < 5; ++k)
            QCOMPARE(w->pnlAbout[std::size_t(k)]->isVisible(), k == i);
    }
    w->optAbout[0]->click();
    w->optAbout[0]->setFocus();
    // The Right arrow moves the check to the next option, as in any exclusive group of radio
    // buttons, and its panel follows.
    QTest::keyClick(w->optAbout[0], Qt::Key_Right);
    QTRY_VERIFY(w->optAbout[1]->isChecked());
    QVERIFY(w->pnlAbout[1]->isVisible());
    // Sair by its key closes the window.
    QTest::keyClick(w.get(), Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(!w->isVisible());
}

void tst_frmlgAbout::everyControlIsNamed()
{
    // Guards against a control a screen reader (or the acceptance run) cannot name, and a
    // control missing under its own name.
    auto w = openWindow();
    QVERIFY(w);
    // Controls of a repeated group are named with their index in brackets, so each must be found
    // under that exact name.
    for (const char* name : {"optAbout(0)", "optAbout(4)", "pnlAbout(3)", "opttipo(2)", "imgTipo(1)", "optComando(1)",
                             "FraAmbiente(1)", "cbxModulo", "dbgVersao", "txtDescCurta", "lblComando", "cmdExecutarSet",
                             "pic2studio", "cmdSair"})
        QVERIFY2(w->findChild<QWidget*>(QLatin1String(name)), name);
    for (std::size_t tab = 0; tab < w->optAbout.size(); ++tab) {
        w->optAbout[tab]->click();
        // Tab 4 has two frames; the second option makes the second frame's controls visible for
        // the check.
        if (tab == 4)
            w->optComando[1]->click();
        for (QWidget* control : w->findChildren<QWidget*>()) {
            // Only visible, Tab-reachable, named controls are checked; names starting with "qt_"
            // belong to Qt's own inner widgets.
            if (!control->isVisible() || !(control->focusPolicy() & Qt::TabFocus) || control->objectName().isEmpty()
                || control->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible);
            // An empty accessible name fails with the control's object name in the message.
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
    }
}

// The moc output is included here because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_frmlgAbout)
#include "tst_frmlgAbout.moc"
