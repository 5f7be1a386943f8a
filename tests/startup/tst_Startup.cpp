// Start-up from the command line to an open session and a registered suite user, on the
// demo database of each engine, with the person at the screen scripted.

#include "StartupFixture.h"

#include "app/ConnectString.h"
#include "app/SessionRoutines.h"
#include "db/PasswordMask.h"
#include "platform/Config.h"
#include "dialogs/frmldLogon.h"
#include "util/UserInterface.h"
#include "util/VbError.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>

#include <algorithm>

using namespace kalmor;
using namespace kalmor::test;

namespace {

// Command lines and expected texts name the SQLite row's account and database; the
// fixture puts the current engine's in their place (StartupFixture::onEngine).
const QString kGuardOk = QStringLiteral("/SEG=SSSSS07");
// The /U= value is split at its first slash and then at its first at-sign (see the
// parseConnectString rows), so this gives account KALMOR, password Segredo1 (kAccountPassword) and
// database demo. onEngine replaces KALMOR and the "demo" after the at-sign with the current
// engine's account and alias.
const QString kDemoAccount = QStringLiteral("/U=KALMOR/Segredo1@demo");
// Suite user DEMO with kUserPassword. onEngine leaves this text unchanged: DEMO is not KALMOR, and
// the alias pattern only matches a lower-case "demo" after an at-sign or comma, while here the
// at-sign is followed by 0.
const QString kDemoUser = QStringLiteral("/I=DEMO/Usuario1@0");
// The same account text without a marker, used for dbinfo.txt entries; writeDataSources rewrites
// it for the engine and stores it scrambled.
const QString kDataSourceDemo = QStringLiteral("KALMOR/Segredo1@demo");

// A shown thing as "title|text" (boxes) or "server error|number" (server error window).
QStringList describe(const QList<ShownThing>& shown)
{
    QStringList out;
    for (const ShownThing& thing : shown) {
        // A server error is reduced to its number and an unexpected error to its location, so
        // expected lists do not have to repeat the full server or runtime message.
        if (thing.kind == ShownThing::ServerError)
            out << QStringLiteral("server error|%1").arg(thing.serverError.errorNumber);
        else if (thing.kind == ShownThing::UnexpectedError)
            out << QStringLiteral("unexpected|%1").arg(thing.unexpectedError.location);
        else
            out << thing.box.title + QLatin1Char('|') + thing.box.text;
    }
    return out;
}

// Expected texts ending in "*" only fix the beginning of the text.
bool matches(const QStringList& actual, const QStringList& expected)
{
    // A missing or extra shown thing fails at once, whatever the texts are.
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        const QString& e = expected[i];
        // Only an expected text ending in "*" is compared by prefix. For example,
        // "...encerrado.\n\nORA-01017*" is chopped to end at "ORA-01017", so any server message
        // after that still matches. All other expected texts must be equal in full.
        if (e.endsWith(QLatin1Char('*')) ? !actual[i].startsWith(e.chopped(1)) : actual[i] != e)
            return false;
    }
    return true;
}

} // namespace

// Every slot runs once per engine row from initTestCase_data. The fixture outlives the rows, while
// the scripted interface is rebuilt for each test.
class tst_Startup : public QObject {
    Q_OBJECT

private slots:
    // Rows added in the global data function repeat the whole test case, so each engine gets every
    // test.
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void parseConnectString_data();
    void parseConnectString();
    void procedureReply_data();
    void procedureReply();

    void startUpEnds_data();
    void startUpEnds();

    void accountAndUserFromCommandLine_data();
    void accountAndUserFromCommandLine();
    void scrambledCommandLine();
    void missingUserCodeTakenFromSavedSetting();
    void oneDataSourceReopensAsUsersOwnAccount();
    void oneDataSourceKeepsSharedAccountWithoutOwnAccount();
    void twoDataSourcesAskWhichOne();
    void logonWindowOpensSession();
    void noSuiteUsersGoesOnWithoutUser();
    void sqlTraceSwitchedOnByCommandLine_data();
    void sqlTraceSwitchedOnByCommandLine();
    void secondCopyGoesOnWhenUserSaysYes();
    void mainChecksLaunchBeforeAnything();
    void logThatCannotBeOpenedIsReported();
    void windowWithoutSessionOpensAndReleasesOne();
    void unloadingMainWindowEndsOnlyWhenLaunchedFromMenu();
    void registrationTheServerCannotStoreIsReported();

private:
    std::unique_ptr<StartupFixture> f;
    std::unique_ptr<ScriptedUserInterface::Installation> ui;
};

void tst_Startup::initTestCase_data() { addEngineRows(); }

// Made once for all rows. Its constructor installs the suite procedures, points the
// single-instance lock at a private folder and assembles the program before any row runs.
void tst_Startup::initTestCase() { f = std::make_unique<StartupFixture>(); }

void tst_Startup::init()
{
    // A skipped row returns before ui is set, which is what lets cleanup tell that the row never
    // began.
    KALMOR_SKIP_UNAVAILABLE_ENGINE();
    try {
        // useEngine creates the engine's databases on first use, and that creation can throw
        // VbError. Catching it turns a setup failure into a reported failure with its description.
        f->useEngine(engineOfRow());
    } catch (const VbError& e) {
        QFAIL(qPrintable(e.description()));
    }
    // Clears the session, log, launch state and dbinfo.txt, and fixes the clock to the 7th, so the
    // /SEG day checks below depend on that date.
    f->freshRun();
    // A new scripted interface for each test. It records every box and window shown and supplies
    // the answers the test queued.
    ui = std::make_unique<ScriptedUserInterface::Installation>();
}

void tst_Startup::cleanup()
{
    if (!ui)
        return; // the row was skipped before it began
    // The list is read before reset, because the installation that holds it is destroyed on the
    // next line.
    const QList<ShownThing> unexpected = (*ui)->unexpected();
    ui.reset();
    // CloseSession runs before freshRun, so a test that left a session open still removes its
    // registration in TVK_CONEXAO before the next row counts connections.
    CloseSession();
    f->freshRun();
    for (const ShownThing& thing : unexpected)
        qWarning().noquote() << "unexpected" << thing.describe();
    // The check comes after the warnings, so every unexpected thing is listed before the test
    // fails.
    QVERIFY(unexpected.isEmpty());
}

void tst_Startup::parseConnectString_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    // The marker matches "/u=" in lower case, and the value stops at the blank, so "/I=x" is not
    // read into the database part.
    QTest::newRow("all three") << "/U=" << "/SEG=S /u=scott/tiger@orcl /I=x" << QStringList{"scott", "tiger", "orcl"};
    QTest::newRow("value at the end") << "/I=" << "/I=ana/s3nha@12" << QStringList{"ana", "s3nha", "12"};
    // With no slash, the whole value, at-sign included, becomes the user and the other two parts
    // stay empty.
    QTest::newRow("no slash: user alone") << "/U=" << "/U=scott@orcl" << QStringList{"scott@orcl", "", ""};
    QTest::newRow("no at sign: password alone") << "/U=" << "/U=scott/tiger" << QStringList{"scott", "tiger", ""};
    // Only the first slash and the first at-sign split: "a/b/c@d@e" gives user a, password b/c and
    // database d@e.
    QTest::newRow("first slash and first at") << "/U=" << "/U=a/b/c@d@e" << QStringList{"a", "b/c", "d@e"};
    QTest::newRow("marker absent") << "/U=" << "/I=a/b@c" << QStringList{"", "", ""};
    // An empty marker treats the whole text as the value.
    QTest::newRow("empty marker takes the whole text") << "" << "kalmor/x@demo" << QStringList{"kalmor", "x", "demo"};
    // An empty value stays empty instead of taking the next parameter "/I=a/b@c".
    QTest::newRow("empty value") << "/U=" << "/U= /I=a/b@c" << QStringList{"", "", ""};
}

void tst_Startup::parseConnectString()
{
    // Guards against the account split at the wrong slash or at-sign, or read past a blank.
    QFETCH(QString, marker);
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    const ConnectParts p = ParseConnectString(marker, text);
    QCOMPARE((QStringList{p.user, p.password, p.database}), parts);
}

void tst_Startup::procedureReply_data()
{
    QTest::addColumn<bool>("raised");
    QTest::addColumn<bool>("serverError");
    QTest::addColumn<QString>("description");
    // When the first outcome names the wrong number of arguments, the callback stands for the call
    // with three arguments, and this column is what that call answers.
    QTest::addColumn<QString>("olderFormAnswer"); // empty: the older form must not be called
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("sessionId");
    QTest::addColumn<QString>("connectionId");

    // The reply is the text after "ORA-20001: " up to the end of that line. SESSIONID 77 and
    // CONEXAO 1234 are read from it, and the ORA-06512 line is dropped.
    QTest::newRow("accepted") << true << true
        << "ORA-20001: /TIPO=U /SOFTKILL=N /SESSIONID=77 /CONEXAO=1234\nORA-06512: at line 1" << ""
        << true << "/TIPO=U /SOFTKILL=N /SESSIONID=77 /CONEXAO=1234" << "77" << "1234";
    // Only the first message counts: an ORA-00604 first means refusal, with its text as the reply,
    // even though an ORA-20001 follows.
    QTest::newRow("accepted behind a recursive error") << true << true
        << "ORA-00604: error occurred at recursive SQL level 1\nORA-20001: /CONEXAO=5 /SESSIONID=9" << ""
        << false << "error occurred at recursive SQL level 1" << "" << "";
    QTest::newRow("refused") << true << true << "ORA-20002: Usuário ou senha inválidos." << ""
        << false << "Usuário ou senha inválidos." << "" << "";
    // Nothing raised counts as a refusal with an empty reply, not as acceptance.
    QTest::newRow("no error at all is a refusal") << false << false << "" << "" << false << "" << "" << "";
    // A failure that is not a server error keeps its whole description, code included.
    QTest::newRow("not a server error") << true << false << "OIP-04102: parameter not found" << ""
        << false << "OIP-04102: parameter not found" << "" << "";
    // A server error with no ORA- number is given the fixed reply "Erro Interno no login".
    QTest::newRow("server error without ORA- number") << true << true << "something odd" << ""
        << false << "Erro Interno no login" << "" << "";
    // A block that did not compile yields an installation hint naming the label passed in
    // (KALMOR@demo). The text after the first "ORA-06550: " is kept up to the repeated ORA-06550
    // line, which is dropped.
    QTest::newRow("block did not compile") << true << true
        << "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'TVK_CONECTA_USUARIO' must be declared\nORA-06550: line 1, column 7:" << ""
        << false
        << "Verifique se a base do KALMOR foi instalada corretamente no Servidor (KALMOR@demo). Foi encontrado o seguinte erro: \r\nline 1, column 7:\nPLS-00201: identifier 'TVK_CONECTA_USUARIO' must be declared"
        << "" << "";
    // PLS-00306 makes the reader call the older form once. Its ORA-20001 answer is then parsed as
    // usual, giving 31 and 8.
    QTest::newRow("three-argument procedure") << true << true
        << "ORA-06550: line 1, column 7:\nPLS-00306: wrong number or types of arguments in call to 'TVK_CONECTA_USUARIO'\nORA-06550: line 1, column 7:"
        << "ORA-20001: /TIPO=U /SESSIONID=31 /CONEXAO=8"
        << true << "/TIPO=U /SESSIONID=31 /CONEXAO=8" << "31" << "8";
    // After the retry the result is accepted even when the older form refuses. The reply is still
    // stripped of its ORA number, and no session or connection values are read from it.
    QTest::newRow("three-argument procedure accepted whatever it answers") << true << true
        << "ORA-06550: line 1, column 7:\nPLS-00306: wrong number or types of arguments in call to 'TVK_CONECTA_USUARIO'"
        << "ORA-20002: Usuário ou senha inválidos."
        << true << "Usuário ou senha inválidos." << "" << "";
}

void tst_Startup::procedureReply()
{
    // Guards against misreading the procedure's reply protocol: the wrong answer taken as
    // acceptance, values read from the wrong message, or no retry with three arguments.
    QFETCH(bool, raised);
    QFETCH(bool, serverError);
    QFETCH(QString, description);
    QFETCH(QString, olderFormAnswer);
    int olderCalls = 0;
    // The outcome triple is raised, serverError and description; the lambda counts how often the
    // older form is called.
    const ConnectionReply r = readConnectionReply(
        {raised, serverError, description}, QStringLiteral("KALMOR@demo"), [&] {
            ++olderCalls;
            return ProcedureOutcome{true, true, olderFormAnswer};
        });
    // The older form must be called exactly once when the row provides its answer, and never
    // otherwise.
    QCOMPARE(olderCalls, olderFormAnswer.isEmpty() ? 0 : 1);
    QTEST(r.accepted, "accepted");
    QTEST(r.reply, "reply");
    QTEST(r.sessionId, "sessionId");
    QTEST(r.connectionId, "connectionId");
}

void tst_Startup::startUpEnds_data()
{
    QTest::addColumn<QString>("commandLine");
    // Each entry is split at its first '=' only, so the connect text may contain further '='
    // signs.
    QTest::addColumn<QStringList>("dataSources"); // "name=connect"
    QTest::addColumn<bool>("anotherCopy");
    // An empty string means the window must not open at all. "|" means it opened with both fields
    // empty.
    QTest::addColumn<QString>("logonWindow");      // expected "user|database" of the logon window, cancelled
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("logWritten");

    const QString guard = QStringLiteral("Violação de Segurança|Módulo deve ser chamado do menu principal");
    // /LOG=S is part of every guard row, so a false logWritten shows the log is never opened
    // before the guard refuses.
    const QString full = kDemoAccount + QLatin1Char(' ') + kDemoUser + QStringLiteral(" /LOG=S");
    // The fixed day is 7, so day 06 is refused. The accepted forms are in
    // accountAndUserFromCommandLine_data.
    QTest::newRow("guard: yesterday") << "/SEG=SSSSS06 " + full << QStringList() << false << "" << QStringList{guard} << false;
    QTest::newRow("guard: day missing") << "/SEG=SSSSS " + full << QStringList() << false << "" << QStringList{guard} << false;
    QTest::newRow("guard: SEG absent") << full << QStringList() << false << "" << QStringList{guard} << false;
    // 4294967303 is 2^32 + 7, so a day kept in 32 bits would wrap to 7 and pass. The row expects a
    // refusal.
    QTest::newRow("guard: day overflows") << "/SEG=SSSSS4294967303 " + full << QStringList() << false << ""
                                          << QStringList{guard} << false;
    // The lock is held by a QLockFile, and the copy question is answered No (see the answers
    // queued below), so the run ends.
    QTest::newRow("another copy: No") << kGuardOk + " " + full << QStringList() << true << ""
        << QStringList{"Chamada de Executável|Aplicativo KALMOR já esta sendo executado.Deseja abrir de novo este executavel?"}
        << false;
    // A refused account shows the error and then the session message. /LOG=S comes before /U=, and
    // the log is written.
    QTest::newRow("wrong password") << kGuardOk + " /LOG=S /U=KALMOR/errada@demo " + kDemoUser << QStringList() << false << ""
        << QStringList{"Erro|Nome do usuário ou senha inválida",
                       "Conexão ao Banco|Não foi possivel abrir a seção com os parâmetros fornecidos (KALMOR,demo)"}
        << true;
    // The alias is not in the aliases file, so a server error window appears first, with number
    // 12154.
    QTest::newRow("unknown alias") << kGuardOk + " /U=KALMOR/Segredo1@nenhum " + kDemoUser << QStringList() << false << ""
        << QStringList{"server error|12154",
                       "Conexão ao Banco|Não foi possivel abrir a seção com os parâmetros fornecidos (KALMOR,nenhum)"}
        << false;
    // A SQLite file path that does not exist; this row is skipped on Postgres below.
    QTest::newRow("database missing") << kGuardOk + " /U=KALMOR/Segredo1@sqlite:/nenhum/lugar.sqlite" << QStringList() << false << ""
        << QStringList{"Erro|O servidor de banco de dados que voce está tentando se conectar não está disponível.\r"
                       "Contate seu administrador de banco de dados.",
                       "Conexão ao Banco|Não foi possivel abrir a seção com os parâmetros fornecidos (KALMOR,sqlite:/nenhum/lugar.sqlite)"}
        << false;
    // With neither /U= nor a data source, the logon window opens with empty fields. Closing it
    // ends the program.
    QTest::newRow("logon window closed") << kGuardOk + " " + kDemoUser << QStringList() << false << "|" << QStringList() << false;
    // With no slash the whole value goes to the user field, as in the "no slash" parse row.
    // onEngine rewrites both KALMOR and demo, because "|" ends the alias pattern.
    QTest::newRow("/U= without slash") << kGuardOk + " /U=KALMOR@demo" << QStringList() << false << "KALMOR@demo|"
                                       << QStringList() << false;
    QTest::newRow("/U= without at sign") << kGuardOk + " /U=KALMOR/Segredo1" << QStringList() << false << "KALMOR|"
                                         << QStringList() << false;
    // The leading "E" marks a scrambled command line (see scrambledCommandLine). A text that
    // cannot be unscrambled leaves the logon window empty instead of failing.
    QTest::newRow("broken scrambled command line") << "E~~ " + kGuardOk << QStringList() << false << "|"
                                                   << QStringList() << false;
    // The "!" stores "~0/" unscrambled, so the entry cannot be read and the logon window opens
    // empty.
    QTest::newRow("broken data source entry") << kGuardOk << QStringList{"Quebrada=!~0/"} << false << "|"
                                              << QStringList() << false;
    // An entry with no password prefills the logon window instead of trying to connect.
    QTest::newRow("data source without password") << kGuardOk << QStringList{"Parcial=KALMOR@demo"} << false
                                                  << "KALMOR@demo|" << QStringList() << false;
    QTest::newRow("two data sources: Cancelar") << kGuardOk << QStringList{"A=" + kDataSourceDemo, "B=" + kDataSourceDemo}
                                                << false << "" << QStringList() << false;
    QTest::newRow("login window needed: Cancelar") << kGuardOk + " " + kDemoAccount + " /I=DEMO" << QStringList() << false << ""
        << QStringList() << false;
    // breakOwnAccount stored a wrong password for QUEBRADA, so reconnecting as the user's own
    // account fails. Only the start of the server message is fixed, through the "*".
    QTest::newRow("own account cannot connect") << kGuardOk + " /LOG=S /I=QUEBRADO/Usuario1@0" << QStringList{"Demo=" + kDataSourceDemo}
        << false << ""
        << QStringList{"Erro na Conexão Oracle|Erro tentando reconectar usuario QUEBRADO como QUEBRADA\n"
                       "Contate o seu administrador de banco de dados.\nO sistema sera encerrado.\n\nORA-01017*"}
        << true;
    // The refusal box comes first and the login window after it. That window is counted through
    // the row's name, which contains "login window".
    QTest::newRow("/I= refused: login window, Cancelar") << kGuardOk + " /I=PROPRIO/errada@0" << QStringList{"Demo=" + kDataSourceDemo}
        << false << "" << QStringList{"Login ao Sistema|Usuário ou senha inválidos."} << false;
}

void tst_Startup::startUpEnds()
{
    // Guards against a start-up path that goes on (or crashes) where it must end, shows the
    // wrong words, or leaves a connection registered on the server.
    QFETCH(QString, commandLine);
    QFETCH(QStringList, dataSources);
    QFETCH(bool, anotherCopy);
    QFETCH(QString, logonWindow);
    QFETCH(QStringList, shown);
    QFETCH(bool, logWritten);
    // The data tag is checked because this row's SQLite path means nothing on the server.
    if (onPostgres() && QByteArray(QTest::currentDataTag()).endsWith("database missing"))
        QSKIP("postgres: the case is a SQLite file that does not exist");
    logonWindow = f->onEngine(logonWindow);
    for (QString& text : shown)
        text = f->onEngine(text);

    QList<std::pair<QString, QString>> entries;
    for (const QString& entry : dataSources)
        entries << std::pair{entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1)};
    f->writeDataSources(entries);
    std::unique_ptr<QLockFile> otherCopy;
    if (anotherCopy) {
        // A held lock stands for a running copy. freshRun released the program's own lock, so
        // tryLock(0) must succeed.
        otherCopy = std::make_unique<QLockFile>(SingleInstance::lockFilePath());
        QVERIFY(otherCopy->tryLock(0));
    }
    // One answer is queued per expected thing: No for the copy question, whose title starts with
    // "Chamada", and Ok for everything else.
    for (int i = 0; i < shown.size(); ++i)
        (*ui)->answer(shown[i].startsWith(QStringLiteral("Chamada")) ? BoxAnswer::No : BoxAnswer::Ok);
    // A row that starts with a server error window also queues an acknowledgement.
    if (!shown.isEmpty() && shown.first().startsWith(QStringLiteral("server error")))
        (*ui)->acknowledge();
    QString seenInLogon = QStringLiteral("(not shown)");
    ModalSteps windows;
    // whenever handles every logon window that opens. It records "user|database" and closes the
    // window, so startUp can end.
    windows.whenever<frmldLogon>([&](frmldLogon& form) {
        seenInLogon = form.txtUsername->text() + QLatin1Char('|') + form.txtDatabase->text();
        form.cmdClose->click();
    });
    bool choiceShown = false;
    bool loginShown = false;
    windows.whenever<frmLoginInterno>([&](frmLoginInterno& form) {
        (form.Tag == QStringLiteral("Data") ? choiceShown : loginShown) = true;
        form.cmdCancela->click();
    });
    // The count of TVK_CONEXAO rows taken before the run. An equal count afterwards shows the run
    // left no registration.
    const qint64 before = f->connections();

    QVERIFY(!f->startUp(commandLine));

    QVERIFY(programHasEnded());
    // On failure, the message lists what was actually shown, joined by " // ".
    QVERIFY2(matches(describe((*ui)->shown()), shown), qPrintable(describe((*ui)->shown()).join(QLatin1String(" // "))));
    QCOMPARE(seenInLogon, logonWindow.isEmpty() ? QStringLiteral("(not shown)") : logonWindow);
    // The choice window must open only when dbinfo.txt holds more than one entry.
    QCOMPARE(choiceShown, dataSources.size() > 1);
    QCOMPARE(loginShown, QString(QTest::currentDataTag()).contains(QStringLiteral("login window")));
    QCOMPARE(QFile::exists(f->logPath()), logWritten);
    QCOMPARE(f->connections(), before);
    // Cancelling the data source choice must leave no session open.
    if (dataSources.size() > 1)
        QVERIFY(!OraSession());
}

void tst_Startup::accountAndUserFromCommandLine_data()
{
    QTest::addColumn<QString>("guard");
    QTest::newRow("today") << "/SEG=SSSSS7";
    // The letters before the day can differ, and a leading zero is accepted, as long as the day is
    // 7.
    QTest::newRow("today with leading zero") << "/SEG=SNNNS07";
    // 99 is accepted even though it is not the day.
    QTest::newRow("bypass number") << "/SEG=SSSSS99";
}

void tst_Startup::accountAndUserFromCommandLine()
{
    // Guards against /U= and /I= not reaching the session and the server: the user must be
    // registered with this session's number, and the row removed when the session closes.
    QFETCH(QString, guard);
    const qint64 before = f->connections();
    // /MNU= and /ID= are expected to reach MNU_CODIGO and IDENTIFICADOR of the registration row.
    QVERIFY(f->startUp(guard + QStringLiteral(" /MNU=OBR01 /ID=42 ") + kDemoAccount + QLatin1Char(' ') + kDemoUser));
    QVERIFY((*ui)->shown().isEmpty());

    const SessionState& s = session();
    QCOMPARE(s.DbUsername, f->account());
    QCOMPARE(s.DbName, f->alias());
    // DbConnect holds account/password without the database part.
    QCOMPARE(s.DbConnect, f->account() + QStringLiteral("/Segredo1"));
    // A /U= given on the command line is not a shared account login; the data source and logon
    // window paths below set that flag.
    QVERIFY(!s.SharedAccountLogin);
    QCOMPARE(s.SessionUser.Code, QStringLiteral("DEMO"));
    QVERIFY(ConnectedByProcedure());
    QCOMPARE(LaunchedFromMenu(), true);
    QCOMPARE(OraDatabase()->nlsDateFormat(), QStringLiteral("DD-MM-YYYY"));
    QCOMPARE(HourglassDepth(), 0);
    // The session keeps the server's own session number, and the registration row must hold the
    // same number.
    QCOMPARE(s.SessionUser.SessionId, QString::number(OraDatabase()->sessionId()));
    const QStringList row = f->registration(s.SessionUser.ConnectionId.toLongLong());
    const bool registered = !row.isEmpty();
    QVERIFY(registered);
    if (registered) {
        QCOMPARE(f->connections(), before + 1);
        QCOMPARE(row.value(0), QString::number(OraDatabase()->sessionId()));
        QCOMPARE(row.value(1), QStringLiteral("DEMO"));
        // SIS_CODIGO is TARVIS, the same system code the registration call shows in the log.
        QCOMPARE(row.value(2), QStringLiteral("TARVIS"));
        QCOMPARE(row.value(3), QStringLiteral("OBR01"));
        QCOMPARE(row.value(4), QStringLiteral("42"));
    }

    // Closing the session drops the database and deletes its registration, which brings the count
    // back to before.
    CloseSession();
    QVERIFY(!OraDatabase());
    QCOMPARE(f->connections(), before);
}

void tst_Startup::scrambledCommandLine()
{
    // Guards against a scrambled command line whose plain parameters after it spoil the
    // account values.
    const QString scrambled = ScrambleCarryingSeed(f->onEngine(kDemoAccount) + QLatin1Char(' ') + kDemoUser, 17);
    // No blank may occur inside, so the whole scrambled part reaches the parser as a single
    // parameter.
    QVERIFY(!scrambled.contains(QLatin1Char(' ')));
    // A plain /SEG= after the scrambled part must not mix into the account values unscrambled from
    // it.
    QVERIFY(f->startUp(QStringLiteral("E") + scrambled + QLatin1Char(' ') + kGuardOk));
    QVERIFY((*ui)->shown().isEmpty());
    QCOMPARE(session().DbUsername, f->account());
    QCOMPARE(session().SessionUser.Code, QStringLiteral("DEMO"));
    QVERIFY(!session().SessionUser.ConnectionId.isEmpty());
    // A registered user gets a real connection number. "0" and empty mean no registration, and a
    // database without suite users gives "-1".
    QVERIFY(session().SessionUser.ConnectionId != QStringLiteral("0"));
}

void tst_Startup::missingUserCodeTakenFromSavedSetting()
{
    // Guards against a /I= without a user code ignoring the last user's saved code.
    WriteConfig(QStringLiteral("Username"), QStringLiteral("DEMO"));
    QVERIFY(f->startUp(kGuardOk + QLatin1Char(' ') + kDemoAccount + QStringLiteral(" /I=/Usuario1@0")));
    QVERIFY((*ui)->shown().isEmpty());
    QCOMPARE(session().SessionUser.Code, QStringLiteral("DEMO"));
    QVERIFY(ConnectedByProcedure());
    // Cleared so that later tests do not inherit the saved code.
    WriteConfig(QStringLiteral("Username"), QString());
}

void tst_Startup::oneDataSourceReopensAsUsersOwnAccount()
{
    // Guards against a shared account staying in use when the user has an own one, against
    // the reopening's log lines out of order, and against passwords in the log.
    f->writeDataSources({{QStringLiteral("Demo"), kDataSourceDemo}});
    const qint64 before = f->connections();
    // No /U=, so the shared account comes from the single data source. PROPRIO has its own account
    // PROPRIA, so the session is reopened under it.
    QVERIFY(f->startUp(kGuardOk + QStringLiteral(" /LOG=S /I=PROPRIO/Usuario1@0")));
    QVERIFY((*ui)->shown().isEmpty());
    const SessionState& s = session();
    QVERIFY(s.SharedAccountLogin);
    QCOMPARE(s.ChosenDataSource, QStringLiteral("Demo"));
    QCOMPARE(s.DbUsername, QStringLiteral("PROPRIA"));
    QCOMPARE(s.SessionUser.Code, QStringLiteral("PROPRIO"));
    // Reopening must still leave exactly one registration.
    QCOMPARE(f->connections(), before + 1);
    QVERIFY(SessionLogOn());
    CloseSession();
    QCOMPARE(f->connections(), before);

    QStringList stamped;
    const QStringList texts = f->logTexts();
    // The SQL lines are left out, so only the stamped milestones are compared in order. Passwords
    // are checked over all lines below.
    for (const QString& text : texts)
        if (!text.startsWith(QStringLiteral("ExecSql")) && !text.startsWith(QStringLiteral("SelectInto")))
            stamped << text;
    QCOMPARE(stamped, (QStringList{
        QStringLiteral("******* Inicio da Sessao ********"),
        QStringLiteral("Criando Conexão com OO4O - Inicio"),
        QStringLiteral("Criando Conexão com OO4O - Fim"),
        QStringLiteral("Reconectando usuario Oracle - Inicio"),
        QStringLiteral("Usuario Interno 'PROPRIA'."),
        QStringLiteral("Fechando o banco de dados."),
        QStringLiteral("Banco de dados aberto."),
        QStringLiteral("Recriando conexão interna"),
        QStringLiteral("Reconectando usuario Oracle - Fim"),
        QStringLiteral("********* Fim da Sessao *********"),
    }));
    // The joined log must contain neither the user's password nor the account's password in any
    // line.
    const QString all = texts.join(QLatin1Char('\n'));
    QVERIFY(!all.contains(QStringLiteral("Usuario1")));
    QVERIFY(!all.contains(QStringLiteral("Segredo1")));
    // The registration shows the values it sent, the password masked.
    QVERIFY(all.contains(QStringLiteral("ExecSql - BEGIN TVK_CONECTA_USUARIO('PROPRIO','%1', 'TARVIS'")
                             .arg(db::passwordMask())));
}

void tst_Startup::oneDataSourceKeepsSharedAccountWithoutOwnAccount()
{
    // Guards against a reconnection attempt for a user without an own database account.
    f->writeDataSources({{QStringLiteral("Demo"), kDataSourceDemo}});
    QVERIFY(f->startUp(kGuardOk + QLatin1Char(' ') + kDemoUser));
    QVERIFY((*ui)->shown().isEmpty());
    QVERIFY(session().SharedAccountLogin);
    QCOMPARE(session().DbUsername, f->account());
    QCOMPARE(session().SessionUser.Code, QStringLiteral("DEMO"));
}

void tst_Startup::twoDataSourcesAskWhichOne()
{
    // Guards against the first data source being used although the user chose another.
    f->writeDataSources({{QStringLiteral("Vazio"), QStringLiteral("KALMOR/Segredo1@VAZIO")},
                         {QStringLiteral("Demo"), kDataSourceDemo}});
    bool choiceWithoutSession = false;
    ModalSteps windows;
    // then handles a single frmLoginInterno. Any other window that opens is left for the scripted
    // interface to report.
    windows.then<frmLoginInterno>([&](frmLoginInterno& form) {
        // The choice must be offered before any session has been opened.
        choiceWithoutSession = !OraSession() && form.windowTitle() == QStringLiteral("Escolha a Conexão");
        form.cboData->setCurrentIndex(1);
        form.cmdOk->click();
    });
    QVERIFY(f->startUp(kGuardOk + QLatin1Char(' ') + kDemoUser));
    QVERIFY(choiceWithoutSession);
    QCOMPARE(session().ChosenDataSource, QStringLiteral("Demo"));
    QCOMPARE(session().DbName, f->alias());
    QCOMPARE(session().SessionUser.Code, QStringLiteral("DEMO"));
}

void tst_Startup::logonWindowOpensSession()
{
    // Guards against the account typed in the logon window not becoming the session's.
    ModalSteps windows;
    windows.then<frmldLogon>([this](frmldLogon& form) {
        // The account is typed in lower case, yet the session must record the fixture's name, so
        // case does not matter.
        form.txtUsername->setText(f->account().toLower());
        form.txtPassword->setText(QStringLiteral("Segredo1"));
        form.txtDatabase->setText(f->alias());
        form.cmdDBConnect->click();
    });
    QVERIFY(f->startUp(kGuardOk + QLatin1Char(' ') + kDemoUser));
    QVERIFY((*ui)->shown().isEmpty());
    QVERIFY(session().SharedAccountLogin);
    QCOMPARE(session().DbUsername, f->account());
    QCOMPARE(session().DbConnect, f->account() + QStringLiteral("/Segredo1"));
    QVERIFY(ConnectedByProcedure());
}

void tst_Startup::noSuiteUsersGoesOnWithoutUser()
{
    // Guards against a database without suite users stopping the program or reconnecting.
    (*ui)->answer(BoxAnswer::Ok);
    // VAZIO resolves through the aliases file that useEngine rewrote for the current engine.
    QVERIFY(f->startUp(kGuardOk + QStringLiteral(" /U=KALMOR/Segredo1@VAZIO ") + kDemoUser));
    QCOMPARE(describe((*ui)->shown()),
             QStringList{"Usuários|Não existem usuarios cadastrados! Favor cadastrar um usuário e se "
                         "reconectar ao Sistema."});
    QCOMPARE((*ui)->last().box.icon, BoxIcon::Exclamation);
    // "-1" marks a session with no suite user registered, and no row is added to the empty
    // database.
    QCOMPARE(session().SessionUser.ConnectionId, QStringLiteral("-1"));
    QCOMPARE(f->connections(f->emptyDatabase()), 0);
}

void tst_Startup::sqlTraceSwitchedOnByCommandLine_data()
{
    QTest::addColumn<QString>("switchParameter");
    QTest::addColumn<bool>("traced");
    QTest::newRow("SQLTRACE=True") << "/SQLTRACE=True" << true;
    QTest::newRow("SQLTRACE=true") << "/sqltrace=true" << true;
    // The /T= switch is on only with an upper-case S, while the SQLTRACE value True is accepted in
    // any case.
    QTest::newRow("T=S") << "/T=S" << true;
    QTest::newRow("T=s") << "/T=s" << false;
    QTest::newRow("SQLTRACE=False") << "/SQLTRACE=False" << false;
}

void tst_Startup::sqlTraceSwitchedOnByCommandLine()
{
    // Guards against the trace switched on by a value that does not ask for it, or the
    // user not told where the trace file is.
    QFETCH(QString, switchParameter);
    QFETCH(bool, traced);
    // The answer is queued only when the trace notice is expected, so an unexpected box shows up
    // in cleanup.
    if (traced)
        (*ui)->answer(BoxAnswer::Ok);
    QVERIFY(f->startUp(kGuardOk + QLatin1Char(' ') + kDemoAccount + QLatin1Char(' ') + kDemoUser
                       + QLatin1Char(' ') + switchParameter));
    QCOMPARE((*ui)->shown().size(), traced ? 1 : 0);
    // A trace file path is set only when tracing is on.
    QCOMPARE(OraDatabase()->traceFilePath().isEmpty(), !traced);
    if (!traced)
        return;
    const BoxRequest& box = (*ui)->last().box;
    const QString sid = QString::number(OraDatabase()->sessionId());
    QCOMPARE(box.title, QStringLiteral("Arquivo de TRACE para KALMOR"));
    QCOMPARE(box.icon, BoxIcon::Information);
    QVERIFY(box.text.startsWith(QStringLiteral("Voce esta gerando trace de toda sua sessao.\n\n")));
    // The notice names this session's number, both in the search text and in the grep line it ends
    // with.
    QVERIFY(box.text.contains(QStringLiteral("string: 'sessionid=") + sid + QStringLiteral("'\n")));
    QVERIFY(box.text.endsWith(QStringLiteral("\n    grep -l -i sessionid=") + sid + QStringLiteral(" *.trc")));
}

void tst_Startup::secondCopyGoesOnWhenUserSaysYes()
{
    // Guards against the question ending the program whatever the answer.
    QLockFile otherCopy(SingleInstance::lockFilePath());
    // Holding the lock makes the program ask about a second copy; answering Yes must let start-up
    // go on.
    QVERIFY(otherCopy.tryLock(0));
    (*ui)->answer(BoxAnswer::Yes);
    QVERIFY(f->startUp(kGuardOk + QLatin1Char(' ') + kDemoAccount + QLatin1Char(' ') + kDemoUser));
    QCOMPARE((*ui)->shown().size(), 1);
    QCOMPARE((*ui)->last().box.defaultButton, BoxAnswer::Yes);
    QCOMPARE((*ui)->last().box.icon, BoxIcon::Exclamation);
    QVERIFY(OraDatabase());
}

void tst_Startup::mainChecksLaunchBeforeAnything()
{
    // Guards against Main opening the log, the session or a window before the launch
    // guard has accepted the call.
    CommandLine::setText(kDemoAccount + QLatin1Char(' ') + kDemoUser + QStringLiteral(" /LOG=S /SEG=SSSSS08"));
    (*ui)->answer(BoxAnswer::Ok);
    QVERIFY(!StartProgram());
    QVERIFY(programHasEnded());
    QCOMPARE(programExitCode(), 1);
    QCOMPARE(describe((*ui)->shown()),
             QStringList{"Violação de Segurança|Módulo deve ser chamado do menu principal"});
    QCOMPARE((*ui)->last().box.icon, BoxIcon::Critical);
    QVERIFY(!OraSession());
    QVERIFY(!QFile::exists(f->logPath()));
    // Either there are no top-level widgets, or none of them is visible.
    QVERIFY(QApplication::topLevelWidgets().isEmpty()
            || std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                            [](QWidget* w) { return w->isVisible(); }));
}

void tst_Startup::logThatCannotBeOpenedIsReported()
{
    // Guards against a session log that cannot be created escaping the entry routine (the
    // process aborted): the failure reaches the system stop window and the program ends
    // in order, before any database work.
    const QString folder = Places::programFolder();
    // The program folder is set under a path whose parent "KALMOR.log" is made a plain file next,
    // so the log's folder cannot be created.
    Places::setProgramFolder(f->places.path(QStringLiteral("KALMOR.log")) + QStringLiteral("/sem-pasta"));
    QFile blocker(f->places.path(QStringLiteral("KALMOR.log")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CommandLine::setText(kGuardOk + QStringLiteral(" /LOG=S ") + kDemoAccount + QLatin1Char(' ') + kDemoUser);
    (*ui)->acknowledge();
    const bool lives = StartProgram();
    // The folder is restored before any check, so a failed check does not leave later tests with
    // the blocked folder.
    Places::setProgramFolder(folder);
    QVERIFY(!lives);
    QVERIFY(programHasEnded());
    QCOMPARE(describe((*ui)->shown()), QStringList{"unexpected|Main"});
    QVERIFY(!(*ui)->last().unexpectedError.description.isEmpty());
    QVERIFY(!OraSession());
}

void tst_Startup::windowWithoutSessionOpensAndReleasesOne()
{
    // Guards against a window that found no session asking for the account again, or
    // leaving its temporary session open.
    QVERIFY(f->startUp(kGuardOk + QLatin1Char(' ') + kDemoAccount + QLatin1Char(' ') + kDemoUser));
    // Closes the session startUp opened, so EnsureSession must open one on its own, without asking
    // anything.
    ReleaseTemporarySession();
    QVERIFY(!OraDatabase());
    EnsureSession();
    QVERIFY(OraDatabase());
    QVERIFY((*ui)->shown().isEmpty());
    ReleaseTemporarySession();
    QVERIFY(!OraDatabase());
    QVERIFY(!programHasEnded());
}

void tst_Startup::unloadingMainWindowEndsOnlyWhenLaunchedFromMenu()
{
    // Guards against the main window's unload ending a program the menu did not start, or
    // ending a menu-started one with its session left open.
    QVERIFY(f->startUp(kGuardOk + QLatin1Char(' ') + kDemoAccount + QLatin1Char(' ') + kDemoUser));
    // An empty /SEG= value counts as not launched from the menu. The unload must then leave the
    // program and its database alone.
    setSegParameter(QString());
    EndIfLaunchedFromMenu();
    QVERIFY(!programHasEnded());
    QVERIFY(OraDatabase());

    // With the guard value back, the unload counts as launched from the menu. It ends the program
    // by throwing ProgramEnded, after the database is closed.
    setSegParameter(QStringLiteral("SSSSS07"));
    bool unwound = false;
    try {
        EndIfLaunchedFromMenu();
    } catch (const ProgramEnded&) {
        unwound = true;
    }
    QVERIFY(unwound);
    QVERIFY(!OraDatabase());
}

void tst_Startup::registrationTheServerCannotStoreIsReported()
{
    // Guards against a suite user's registration that the server refuses for a value of
    // the command line (an identifier longer than its column) going by without a word:
    // the run would go on unregistered and nobody would know why, or as a user nobody
    // checked. The program says why and ends.
    const qint64 before = f->connections();
    (*ui)->acknowledge();
    // A 40000-character /ID= value is longer than its column, so the server refuses the
    // registration with error 12899. startUp returns false because the program ends.
    QVERIFY(!f->startUp(kGuardOk + QStringLiteral(" /ID=") + QString(40000, u'x') + QLatin1Char(' ') + kDemoAccount
                       + QLatin1Char(' ') + kDemoUser));
    QCOMPARE(describe((*ui)->shown()), QStringList{QStringLiteral("server error|12899")});
    // The server error window names the routine that tried to register the session.
    QCOMPARE((*ui)->last().serverError.routine, QStringLiteral("CreateTvkSession"));
    QCOMPARE(f->connections(), before);
    QVERIFY(!ConnectedByProcedure());
    QVERIFY(programHasEnded());
    QVERIFY(!OraDatabase());
}

QTEST_MAIN(tst_Startup)
#include "tst_Startup.moc"
