// The suite user's login as users meet it: the program started with a real command line
// that names no complete suite user (or one the server refuses), the login window filled
// in and confirmed with the keyboard and mouse, the password policy, the change password
// window, the day's notice, the audit log and the directory login, on the demo database of
// each engine. The person at the screen is the scripted user interface for boxes and
// ModalSteps for windows.

#include "ProgramRun.h"

#include "admin/SqliteFile.h"
#include "app/SessionLog.h"
#include "app/SessionRoutines.h"
#include "app/SuiteUser.h"
#include "app/TextScramble.h"
#include "dialogs/frmlgAskQry.h"
#include "platform/ComputerIdentity.h"
#include "platform/Config.h"
#include "platform/Places.h"
#include "security/DirectoryLogin.h"
#include "security/frmLoginInterno.h"
#include "security/frmMudaSenha.h"
#include "util/VbError.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

using namespace kalmor;
using namespace kalmor::test;

namespace {

// The text stored as the day's notice in the "notice of the day" row; loginPaths expects it from
// start() only for rows whose tag contains "notice", and an empty string for every other row.
const QString kNotice = QStringLiteral("Ambiente de demonstração da Aurora Alimentos.");
// Expected boxes are written as "title|text", the same shape describe() produces from what was
// shown, so a row's whole list of boxes compares with one QCOMPARE.
const QString kRefused = QStringLiteral("Login ao Sistema|Usuário ou senha inválidos.");
const QString kDeactivated =
    QStringLiteral("Login ao Sistema|Usuário desativado. Contate seu usuário administrador para reativação.");
// The reply expected when the typed code matches no suite user and the directory path refuses it.
// Rows with quotes in the code or a 300-character code expect it too, since such codes name no
// suite user.
const QString kDirectoryRefused =
    QStringLiteral("Login no Sistema|Usuario não cadastrado ou senha invalida ou usuário desativado na rede (AD)!");
// Shown after the kRefused of the attempt that passes the limit. With the demo limit of 3, the
// fourth wrong password shows kRefused and then this box, and the account ends as "N/4/S".
const QString kTooManyRefusals = QStringLiteral(
    "Login ao Sistema|Usuário ultrapassou o limite de tentativas de login. Usuário será desativado. Contate seu "
    "usuário administrador para reativação");
// Shown after an accepted password when the last login is older than the inactivity limit. The
// login event is still audited ("DEMO|1") and the refusal count stays 0, but the active flag
// becomes N.
const QString kInactive = QStringLiteral(
    "Login ao Sistema|Usuário ultrapassou o limite de dias de inatividade. Usuário será desativado. Contate seu "
    "usuário administrador para reativação");
// Shown when no days of validity are left, for example with the password set 90 or 91 days before
// the run. The change password window follows it.
const QString kExpired =
    QStringLiteral("Tarvisk Plenvia Brasil|Sua Senha para Tarvisk Plenvia expirou. Usuario deve alterar sua senha.");
// The box of a successful change in the change password window, for the forced change and for the
// change offered by the expiry warning alike.
const QString kChanged = QStringLiteral("KALMOR|Senha do usuário alterada");
// A prepare statement that switches the suite's security off. Rows that use it expect no audit
// rows and an account row left as it was.
const QString kSecurityOff =
    QStringLiteral("UPDATE TVK_PARAMETRO_SISTEMA SET VALOR = 'S' WHERE NOME = 'SEGURANCA_DESATIVADA'");

// The question offered when the password expires soon. queueAnswers recognises it by "Deseja
// especificar" and gives it the row's question answer instead of Ok. Example: password set 80 days
// ago, valid 90 days, gives warning(10).
QString warning(int days)
{
    return QStringLiteral("Tarvisk Plenvia Brasil|Sua Senha para Tarvisk Plenvia expira em %1 dia(s). Deseja "
                          "especificar nova senha agora ?")
        .arg(days);
}

// A date of the run's calendar (runDay() is 7 March 2026) as the statements write it.
QString daysBeforeRun(int days)
{
    // Subtracts days from runDay() and wraps the result in to_date with the DD-MM-YYYY pattern, so
    // every date a statement writes is relative to the run's fixed day. Example: days = 0 yields
    // the run's day itself, as the notice row uses for both its start and its end.
    return QStringLiteral("to_date('%1', 'DD-MM-YYYY')").arg(runDay().date().addDays(-days).toString(u"dd-MM-yyyy"));
}

// Moves the user's last login back by days. With the 90-day inactivity limit, 90 days passes and
// 91 deactivates. The user code is placed into the SQL text as given, and callers pass fixed
// codes.
QString lastLoginDaysAgo(const QString& user, int days)
{
    return QStringLiteral("UPDATE TVK_USUARIO SET DH_ULTIMO_LOGIN = %1 WHERE USU_CODIGO = '%2'")
        .arg(daysBeforeRun(days), user);
}

// Moves the inclusion date of every password history row of the user, since the WHERE names only
// the code. Example: 79 days leaves 11 of the 90 days and no warning, while 80 leaves 10 and
// warns.
QString passwordSetDaysAgo(const QString& user, int days)
{
    return QStringLiteral("UPDATE TVK_USUARIO_SENHA SET DH_INCLUSAO = %1 WHERE USU_CODIGO = '%2'")
        .arg(daysBeforeRun(days), user);
}

// A stored audit field in plain text: the fields are scrambled with the password seed,
// and the scramble's reader takes a seed carried in the text itself.
QString decoded(const QString& stored)
{
    // An empty column stays empty instead of going through the reader with only a seed in it.
    if (stored.isEmpty())
        return {};
    // The reader expects the seed character at index 3, or at the end of a text shorter than four
    // characters, so it is put there before unscrambling. Example: "ABCDE" becomes "ABC", the
    // seed, then "DE".
    QString withSeed = stored;
    // The seed character is the scramble band's low bound offset by the password seed, the seed
    // the stored audit fields were scrambled with.
    const QChar seed(TextScramble::kBandLow + TextScramble::kPasswordSeed);
    if (withSeed.size() < 4)
        withSeed += seed;
    else
        withSeed.insert(3, seed);
    return UnscrambleText(withSeed);
}

// Turns everything the scripted interface recorded into the strings the data rows use, in the
// order shown: "unexpected|location" for an unexpected error, "server error|number" for a server
// error, and "title|text" for a box.
QStringList describe(const QList<ShownThing>& shown)
{
    QStringList out;
    for (const ShownThing& thing : shown) {
        if (thing.kind == ShownThing::UnexpectedError)
            out << QStringLiteral("unexpected|") + thing.unexpectedError.location;
        else if (thing.kind == ShownThing::ServerError)
            out << QStringLiteral("server error|%1").arg(thing.serverError.errorNumber);
        else
            out << thing.box.title + QLatin1Char('|') + thing.box.text;
    }
    return out;
}

// Types text into a widget key by key; characters outside ASCII (accented letters) arrive
// as a keyboard layout that has them sends them.
void typeInto(QWidget* widget, const QString& text)
{
    // Each character is sent as its own key event to the given widget, so input filters and
    // validators see the same events a keyboard would produce.
    for (const QChar c : text) {
        // ASCII goes through QTest::keyClick with the character, which QTest maps to a key code.
        if (c.unicode() < 128) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        // Other characters cannot be mapped to a key code here. They are sent as a press and
        // release with Key_unknown and the character as the event text, which a line edit inserts
        // as typed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// What the person does in the change password window: the current password, the new one
// and its confirmation, then "&Ok"; "#cancel" presses "&Cancelar", "#close" the close box.
struct PasswordChange {
    // Typed into the first field. chosen goes into both the new password field and its
    // confirmation, unless it is one of the two markers.
    QString current;
    QString chosen;
};

} // namespace

// Each test runs the whole program in process. It sets a command line, calls StartProgram and
// scripts the modal windows with ModalSteps. Expected boxes are queued beforehand and compared
// afterwards with what the scripted interface recorded. Every test gets a fresh ProgramRun from
// init, which cleanup destroys.
class tst_Login : public QObject {
    Q_OBJECT

private slots:
    // One global row per engine, so every test below runs once on each engine's demo database.
    void initTestCase_data();
    void init();
    void cleanup();
    void cleanupTestCase();

    void loginPaths_data();
    void loginPaths();
    void refusalCountStartsAgainWithEachRun();
    void changePasswordWindowByKeys();
    void directoryLogin_data();
    void directoryLogin();
    void accountWriteRefusedLeavesTheRow();
    void windowAsUsersFindIt();

private:
    // Starts the program without /I= (or with the given one), then logs in with attempts
    // ("USER/password" typed into the window, "#cancel" for "&Cancelar"), answering the
    // change password window with change when it opens. Returns whether the main window
    // opened; noticeShown receives the notice's text when one was shown.
    bool start(const QString& suiteUser, const QStringList& attempts, const std::optional<PasswordChange>& change,
               QString* noticeShown = nullptr, const QString& extra = QString());
    // Queues the answers to the boxes expected: OK, or question for a question.
    void queueAnswers(const QStringList& boxes, BoxAnswer question = BoxAnswer::No);
    // The audit table's rows in ID order, decoded into "user|event" with any non-empty further
    // columns appended.
    QStringList audit();
    // The account row as "active flag/wrong login count/password active flag", for example
    // "S/0/S".
    QString account(const QString& user);
    // Nothing of the run holds the database: a write from outside succeeds.
    bool databaseFree();
    // Tears down what a finished StartProgram left behind, so a test can start the program again
    // against the same database.
    void restart();

    // Created in init and reset in cleanup. It is null when init skipped, which cleanup checks
    // first.
    std::unique_ptr<ProgramRun> run;
};

void tst_Login::initTestCase_data()
{
    // Each row names an engine that init reads back through engineOfRow().
    addEngineRows();
}

void tst_Login::init()
{
    // The skip comes before the run is made, so cleanup finds no run and returns early.
    KALMOR_SKIP_UNAVAILABLE_ENGINE();
    // A fresh run per test function and row, so prepare statements and logins of one row never
    // reach the next.
    run = std::make_unique<ProgramRun>(engineOfRow());
    // A workstation outside any network domain: no directory unless a test names one.
    ComputerIdentity::setFixedAnswers(QStringLiteral("ESTACAO01"), QStringLiteral("estacao01"), QString());
    // The demo's notice runs for years; the day's own rows are made by the tests.
    run->exec(QStringLiteral("DELETE FROM TVK_MENSAGEM_BANNER"));
}

void tst_Login::cleanup()
{
    // Cleared before the null check, so the fixed identity is undone even for a skipped row.
    ComputerIdentity::clearFixedAnswers();
    if (!run)
        return;
    // The unexpected list and the stray windows are read while the run still exists. The run is
    // then destroyed before any check, so a failing QVERIFY, which returns from cleanup, still
    // leaves nothing behind for the next test.
    const QList<ShownThing> unexpected = run->ui->unexpected();
    const QString stray = run->strayWindows();
    run.reset();
    // Stray windows are checked before unexpected errors, and a failure here skips the logging
    // below.
    QVERIFY2(stray.isEmpty(), qPrintable(QStringLiteral("windows nobody expected: ") + stray));
    // Each unexpected item is logged first, so a single failed check still shows everything that
    // appeared.
    for (const ShownThing& t : unexpected)
        qWarning("unexpected: %s", qPrintable(t.describe()));
    QVERIFY(unexpected.isEmpty());
}

// The shared demo template is released once, after every test of every row.
void tst_Login::cleanupTestCase() { DemoTemplate::release(); }

// Answers are queued in the order the boxes are expected; the scripted interface hands them out as
// boxes appear. An "unexpected|" entry is acknowledged, the expiry question gets question, and
// every other box gets Ok. Example: {warning(1), kChanged} with Yes queues Yes and then Ok.
void tst_Login::queueAnswers(const QStringList& boxes, BoxAnswer question)
{
    for (const QString& box : boxes) {
        if (box.startsWith(QStringLiteral("unexpected|")))
            run->ui->acknowledge();
        else
            run->ui->answer(box.contains(QStringLiteral("Deseja especificar")) ? question : BoxAnswer::Ok);
    }
}

bool tst_Login::start(const QString& suiteUser, const QStringList& attempts,
                      const std::optional<PasswordChange>& change, QString* noticeShown, const QString& extra)
{
    // The outer script acts on the login window once it opens modally. The inner one, built inside
    // it, acts on the change password window, which the login window opens while its own click is
    // being handled.
    ModalSteps steps;
    QString innerProblem;
    // Everything in this lambda runs while the login window's modal loop is running, inside
    // StartProgram.
    steps.then<frmLoginInterno>([&](frmLoginInterno& w) {
        ModalSteps inner;
        // The inner step is registered before any click, because the change window opens from
        // within the click on &Ok.
        if (change) {
            // "#cancel" clicks &Cancelar and "#close" closes the window. Otherwise it types the
            // current password, then the chosen one twice, and presses Return in the confirmation
            // field.
            inner.then<frmMudaSenha>([change](frmMudaSenha& m) {
                if (change->chosen == u"#cancel") {
                    QTest::mouseClick(m.cmdCancela, Qt::LeftButton);
                    return;
                }
                if (change->chosen == u"#close") {
                    m.close();
                    return;
                }
                typeInto(m.txtSenha[0], change->current);
                typeInto(m.txtSenha[1], change->chosen);
                typeInto(m.txtSenha[2], change->chosen);
                QTest::keyClick(m.txtSenha[2], Qt::Key_Return);
            });
        }
        // Attempts are played in order. The loop stops once the window hides, because the login
        // went through, or the program ends, for example at the refusal limit or on Cancelar in
        // the change window.
        for (const QString& attempt : attempts) {
            if (!w.isVisible() || programHasEnded())
                break;
            // "#cancel" clicks &Cancelar and ends the attempts, whatever follows it in the list.
            if (attempt == u"#cancel") {
                QTest::mouseClick(w.cmdCancela, Qt::LeftButton);
                break;
            }
            // Both fields are emptied first, so neither the previous attempt nor the last user
            // offered by the window prefixes the text typed now.
            w.txtUser->clear();
            w.txtPass->clear();
            // The code is everything before the first slash and the password everything after it,
            // so a password may hold slashes. Example: "DEMO' OR 'A'='A/x" gives the code "DEMO'
            // OR 'A'='A" and the password "x".
            typeInto(w.txtUser, attempt.section(QLatin1Char('/'), 0, 0));
            // A password may hold a zero character: it is put in as pasted.
            const QString password = attempt.section(QLatin1Char('/'), 1);
            // setText puts the whole text in the field without key events, since no key produces a
            // zero character.
            if (password.contains(QChar(0)))
                w.txtPass->setText(password);
            else
                typeInto(w.txtPass, password);
            // The window handles the login inside this click, including the boxes it shows,
            // answered from the queue, and any change password window.
            QTest::mouseClick(w.cmdOk, Qt::LeftButton);
            // A window that is still visible with its notice frame showing is in notice mode. The
            // check needs the program still running and the window still there.
            if (w.isVisible() && !programHasEnded() && w.fraBanner->isVisible()) {
                // Notice mode: the notice over the login fields, "&Ok" alone and centred.
                const bool laidOut = w.fraBanner->geometry().contains(w.fraUsuarioInterno->geometry());
                // 2·x + width − window width is twice the difference between the gaps to the left
                // and to the right, and ±1 allows odd-pixel rounding. Example: a 400-pixel window
                // with a 100-pixel button at x = 150 gives 300 + 100 − 400 = 0.
                const bool centred = std::abs(2 * w.cmdOk->x() + w.cmdOk->width() - w.width()) <= 1;
                // " [layout]" is appended when the frame, the centring or the hidden &Cancelar is
                // off. The caller's comparison with kNotice then fails and shows the cause.
                if (noticeShown)
                    *noticeShown = w.txtBanner->toPlainText()
                        + (laidOut && centred && !w.cmdCancela->isVisible() ? QString() : QStringLiteral(" [layout]"));
                // Return on &Ok dismisses the notice and lets the login go on.
                QTest::keyClick(w.cmdOk, Qt::Key_Return);
            }
        }
        // Covers a change window that was expected but never opened, or whose steps reported
        // trouble. The message is kept, warned after StartProgram returns, and makes start()
        // return false.
        if (!inner.finished() || !inner.problem().isEmpty())
            innerProblem = QStringLiteral("change password window: %1 %2")
                               .arg(inner.finished() ? QString() : QStringLiteral("not shown;"), inner.problem());
    });
    // Registered before the program starts, because the login window opens inside StartProgram.
    ProgramRun::criterion(steps, QString());
    // The account and its password for the E2E connection, then the suite user (empty when none)
    // and any extra options. Without a complete, accepted suite user, the login window is what the
    // program opens.
    CommandLine::setText(QStringLiteral("/SEG=SSSSS07 /U=") + run->account() + QLatin1Char('/') + kAccountPassword
                         + QStringLiteral("@E2E ") + suiteUser + QLatin1Char(' ') + extra);
    // Drives the whole startup, and the step lambdas above run inside this call.
    StartProgram();
    if (!innerProblem.isEmpty())
        qWarning("%s", qPrintable(innerProblem));
    // An ended program means no main window. A login window that never ran its step while attempts
    // were given is worth a warning, since none of the attempts was typed.
    if (programHasEnded()) {
        if (steps.done() == 0 && !attempts.isEmpty())
            qWarning("the login window did not open");
        return false;
    }
    // Waits for the outer script to finish before judging its outcome.
    const bool settled = waitUntil([&] { return steps.finished(); });
    if (!settled || !steps.problem().isEmpty())
        qWarning("%s", qPrintable(steps.problem()));
    // Success needs both a main window and a change window that behaved as scripted.
    return ProgramRun::window() != nullptr && innerProblem.isEmpty();
}

QStringList tst_Login::audit()
{
    QStringList decodedRows;
    // Ordered by ID, so the list follows the order in which the rows were written.
    for (const QStringList& row : run->rows(QStringLiteral(
             "SELECT USUARIO_LOGADO, EVENTO, NOME_REGRA, CONTEUDO_DE, CONTEUDO_PARA, CONTEUDO_XML FROM TVK_SOX_LOG "
             "ORDER BY ID"))) {
        // The user and the event come first in every row. In the expectations, 1 follows an
        // accepted login and 2 a refusal.
        QString text = decoded(row[0]) + QLatin1Char('|') + decoded(row[1]);
        // The events of the login have no rule and no contents.
        for (int i = 2; i < row.size(); ++i)
            if (!row[i].isEmpty())
                text += QLatin1Char('|') + decoded(row[i]);
        decodedRows << text;
    }
    return decodedRows;
}

QString tst_Login::account(const QString& user)
{
    // Concatenating the three columns with separators lets a single scalar compare all three
    // columns at once. A missing user gives an empty string.
    return run
        ->scalar(QStringLiteral("SELECT ATIVO_FLAG || '/' || NUM_TENTATIVA_ERRADA_LOGIN || '/' || IND_SENHA_ATIVA "
                                "FROM TVK_USUARIO WHERE USU_CODIGO = '%1'")
                     .arg(user))
        .toString();
}

// A no-op update of every parameter row. It fails if another connection holds a lock that blocks
// the write. Afterwards the program's own session, if one is left, must not be inside a
// transaction.
bool tst_Login::databaseFree()
{
    try {
        run->exec(QStringLiteral("UPDATE TVK_PARAMETRO_SISTEMA SET VALOR = VALOR"));
        return !OraSession() || !OraSession()->inTransaction();
    } catch (const VbError& error) {
        qWarning("%s", qPrintable(error.description()));
        return false;
    }
}

void tst_Login::restart()
{
    // The main window goes first, while the session it may use still exists. Then the database
    // session, the session state, the procedure flag, the end flag, the hourglass and the single
    // instance hold are undone, before the program's objects are assembled again for the next
    // StartProgram.
    delete ProgramRun::window();
    releaseOraSession();
    resetSession();
    setConnectedByProcedure(false);
    resetProgramEnd();
    ResetHourglass();
    SingleInstance::release();
    AssembleProgram(nullptr);
}

void tst_Login::loginPaths_data()
{
    // A statement starting with "!" runs as an engine script instead of through exec.
    QTest::addColumn<QStringList>("prepare");   // statements run on the demo database first
    QTest::addColumn<QString>("suiteUser");     // /I= of the command line, if any
    QTest::addColumn<QStringList>("attempts");  // typed into the login window
    QTest::addColumn<QString>("change");        // "current/new" typed into the change password window
    QTest::addColumn<QStringList>("boxes");     // "title|text" shown, in order
    QTest::addColumn<bool>("mainWindow");       // the program goes on to its main window
    QTest::addColumn<QString>("user");
    // The triple is read for the row's user column, which is also the user expected in the session
    // when the main window opens.
    QTest::addColumn<QString>("account");       // ATIVO_FLAG/NUM_TENTATIVA_ERRADA_LOGIN/IND_SENHA_ATIVA afterwards
    QTest::addColumn<QStringList>("audit");     // decoded "user|event" rows

    // DEMO's demo password and a wrong one. The rows below reuse them so that only the sequence
    // changes.
    const QString right = QStringLiteral("DEMO/Usuario1");
    const QString wrong = QStringLiteral("DEMO/errada1");
    // Empty values for the columns a row leaves unused.
    const QString none;
    const QStringList nothing;
    const QString demo = QStringLiteral("DEMO");

    // Security on: the password policy.
    QTest::newRow("right password") << nothing << none << QStringList{right} << none << nothing << true << demo
                                    << "S/0/S" << QStringList{"DEMO|1"};
    // A lower-case code still finds DEMO, and the session user checked afterwards is the
    // upper-case code.
    QTest::newRow("code typed in lower case") << nothing << none << QStringList{"demo/Usuario1"} << none << nothing
                                              << true << demo << "S/0/S" << QStringList{"DEMO|1"};
    // The refusal is counted and then reset to 0 by the accepted login; both events are audited in
    // order.
    QTest::newRow("wrong, then right") << nothing << none << QStringList{wrong, right} << none << QStringList{kRefused}
                                       << true << demo << "S/0/S" << QStringList{"DEMO|2", "DEMO|1"};
    // The stored password is set to upper case, and typing it in lower case is accepted.
    QTest::newRow("lower case for an upper-case password")
        << QStringList{"UPDATE TVK_USUARIO SET SENHA = 'USUARIO1' WHERE USU_CODIGO = 'DEMO'"} << none
        << QStringList{"DEMO/usuario1"} << none << nothing << true << demo << "S/0/S" << QStringList{"DEMO|1"};
    // The count reaches 4 at the fourth refusal, past the limit of 3. The program ends, so the
    // fifth attempt, the right password, is never typed.
    QTest::newRow("fourth refusal with a limit of 3")
        << nothing << none << QStringList{wrong, wrong, wrong, wrong, right} << none
        << QStringList{kRefused, kRefused, kRefused, kRefused, kTooManyRefusals} << false << demo << "N/4/S"
        << QStringList{"DEMO|2", "DEMO|2", "DEMO|2", "DEMO|2"};
    // Three refusals stay within the limit of 3. The count of 3 is stored, the account stays
    // active, and #cancel ends the program.
    QTest::newRow("third refusal stays") << nothing << none << QStringList{wrong, wrong, wrong, "#cancel"} << none
                                         << QStringList{kRefused, kRefused, kRefused} << false << demo << "S/3/S"
                                         << QStringList{"DEMO|2", "DEMO|2", "DEMO|2"};
    // The reply shown is the second try's (the password in upper case).
    QTest::newRow("deactivated account") << nothing << none << QStringList{"BLOQUEADO/Usuario1", "#cancel"} << none
                                         << QStringList{kRefused} << false << "BLOQUEADO" << "N/1/S"
                                         << QStringList{"BLOQUEADO|2"};
    // NOVATO's password is inactive until changed. The cancel rows below leave the flag at N,
    // while a completed change sets it to S.
    QTest::newRow("must change: changed") << nothing << none << QStringList{"NOVATO/Usuario1"} << "Usuario1/Troca2026"
                                          << QStringList{kChanged} << true << "NOVATO" << "S/0/S"
                                          << QStringList{"NOVATO|1"};
    // Cancelar in the change window ends the program. The close box instead returns to the login
    // window, where #cancel ends it.
    QTest::newRow("must change: Cancelar ends") << nothing << none << QStringList{"NOVATO/Usuario1"} << "Usuario1/#cancel"
                                                << nothing << false << "NOVATO" << "S/0/N" << QStringList{"NOVATO|1"};
    QTest::newRow("must change: close box stays") << nothing << none << QStringList{"NOVATO/Usuario1", "#cancel"}
                                                  << "Usuario1/#close" << nothing << false << "NOVATO" << "S/0/N"
                                                  << QStringList{"NOVATO|1"};

    // The day rules at their edges (policy: 90 days of inactivity, passwords valid 90
    // days, warned from 10 days before).
    QTest::newRow("inactive 90 days passes") << QStringList{lastLoginDaysAgo(demo, 90)} << none << QStringList{right}
                                             << none << nothing << true << demo << "S/0/S" << QStringList{"DEMO|1"};
    // 91 days passes the 90-day limit. The password is accepted and audited, then kInactive
    // deactivates the account with the count still 0.
    QTest::newRow("inactive 91 days deactivates") << QStringList{lastLoginDaysAgo(demo, 91)} << none
                                                  << QStringList{right} << none << QStringList{kInactive} << false
                                                  << demo << "N/0/S" << QStringList{"DEMO|1"};
    // The edge follows the parameter: with the limit lowered to 30, 30 days passes and 31
    // deactivates.
    QTest::newRow("limit 30: 30 days passes")
        << QStringList{"UPDATE TVK_PARAMETRO_SEGURANCA SET QTD_DIAS_INATIVIDADE = 30", lastLoginDaysAgo(demo, 30)}
        << none << QStringList{right} << none << nothing << true << demo << "S/0/S" << QStringList{"DEMO|1"};
    QTest::newRow("limit 30: 31 days deactivates")
        << QStringList{"UPDATE TVK_PARAMETRO_SEGURANCA SET QTD_DIAS_INATIVIDADE = 30", lastLoginDaysAgo(demo, 31)}
        << none << QStringList{right} << none << QStringList{kInactive} << false << demo << "N/0/S"
        << QStringList{"DEMO|1"};
    // A user with no last login and no validity date meets no inactivity rule.
    QTest::newRow("never logged in") << QStringList{"UPDATE TVK_USUARIO SET DH_ULTIMO_LOGIN = NULL, DATA_VALIDADE = NULL "
                                                    "WHERE USU_CODIGO = 'DEMO'"}
                                     << none << QStringList{right} << none << nothing << true << demo << "S/0/S"
                                     << QStringList{"DEMO|1"};
    // Validity 90 days and a warning from 10 days before: 79 days ago leaves 11 days and no
    // warning, while 80 leaves 10 and warns.
    QTest::newRow("11 days left: no warning") << QStringList{passwordSetDaysAgo(demo, 79)} << none << QStringList{right}
                                              << none << nothing << true << demo << "S/0/S" << QStringList{"DEMO|1"};
    // The question is answered No, since the tag lacks "Yes", and the login goes on to the main
    // window.
    QTest::newRow("10 days left: warned, No") << QStringList{passwordSetDaysAgo(demo, 80)} << none << QStringList{right}
                                              << none << QStringList{warning(10)} << true << demo << "S/0/S"
                                              << QStringList{"DEMO|1"};
    // 89 days ago leaves 1 day. The tag's "Yes" makes queueAnswers answer Yes, which opens the
    // change window.
    QTest::newRow("1 day left: warned, Yes, changed")
        << QStringList{passwordSetDaysAgo(demo, 89)} << none << QStringList{right} << "Usuario1/Troca2026"
        << QStringList{warning(1), kChanged} << true << demo << "S/0/S" << QStringList{"DEMO|1"};
    // 90 days ago leaves 0 days, which is expired rather than warned.
    QTest::newRow("0 days left: expired, changed") << QStringList{passwordSetDaysAgo(demo, 90)} << none
                                                   << QStringList{right} << "Usuario1/Troca2026"
                                                   << QStringList{kExpired, kChanged} << true << demo << "S/0/S"
                                                   << QStringList{"DEMO|1"};
    // Closing the change window after the expiry box returns to the login window, and #cancel ends
    // the program without a change.
    QTest::newRow("expired: close box stays") << QStringList{passwordSetDaysAgo(demo, 91)} << none
                                              << QStringList{right, "#cancel"} << "Usuario1/#close"
                                              << QStringList{kExpired} << false << demo << "S/0/S"
                                              << QStringList{"DEMO|1"};
    // With no history rows for DEMO, the policy row's inclusion date is used instead: 85 days ago
    // leaves 5 of the 90 days.
    QTest::newRow("no password history: the policy's date")
        << QStringList{"DELETE FROM TVK_USUARIO_SENHA WHERE USU_CODIGO = 'DEMO'",
                       QStringLiteral("UPDATE TVK_PARAMETRO_SEGURANCA SET DH_INCLUSAO = %1").arg(daysBeforeRun(85))}
        << none << QStringList{right} << none << QStringList{warning(5)} << true << demo << "S/0/S"
        << QStringList{"DEMO|1"};

    // The notice of the day.
    QTest::newRow("notice of the day")
        << QStringList{QStringLiteral("INSERT INTO TVK_MENSAGEM_BANNER (DESCRICAO, DT_INICIO, DT_FIM) VALUES ('%1', %2, %3)")
                           .arg(kNotice, daysBeforeRun(0), daysBeforeRun(0))}
        << none << QStringList{right} << none << nothing << true << demo << "S/0/S" << QStringList{"DEMO|1"};

    // The command line's user refused: the login window, counting that refusal.
    QTest::newRow("/I= refused, then right") << nothing << "/I=DEMO/errada1@0" << QStringList{right} << none
                                             << QStringList{kRefused} << true << demo << "S/0/S"
                                             << QStringList{"DEMO|2", "DEMO|1"};
    // With a limit of 1, the refused /I= counts 1 and the typed wrong password counts 2, past the
    // limit. That gives two kRefused boxes, then kTooManyRefusals.
    QTest::newRow("/I= refused counts toward the limit")
        << QStringList{"UPDATE TVK_PARAMETRO_SEGURANCA SET QTD_MAX_TENTATIVA_ERRADA_LOGIN = 1"} << "/I=DEMO/errada1@0"
        << QStringList{wrong} << none << QStringList{kRefused, kRefused, kTooManyRefusals} << false << demo << "N/2/S"
        << QStringList{"DEMO|2", "DEMO|2"};
    // A deactivated user named on the command line gets kDeactivated rather than kRefused. The
    // refusal is audited, and #cancel ends the program.
    QTest::newRow("/I= of a deactivated user") << nothing << "/I=BLOQUEADO/Usuario1@0" << QStringList{"#cancel"} << none
                                               << QStringList{kDeactivated} << false << "BLOQUEADO" << "N/1/S"
                                               << QStringList{"BLOQUEADO|2"};

    // Security off: no policy, no audit; the password in lower case, then in upper case.
    const QStringList off{kSecurityOff, "UPDATE TVK_USUARIO SET SENHA = 'usuario1' WHERE USU_CODIGO = 'DEMO'"};
    // With security off and the stored password in lower case, the mixed-case typing is accepted
    // and nothing is audited.
    QTest::newRow("security off: typed in mixed case") << off << none << QStringList{right} << none << nothing << true
                                                       << demo << "S/0/S" << nothing;
    // The stored password stays in mixed case, so neither spelling matches. After three refusals
    // the program has ended, and the account row is untouched because security off keeps no count.
    QTest::newRow("security off: never as typed")
        << QStringList{kSecurityOff} << none << QStringList{right, right, right} << none
        << QStringList{kRefused, kRefused, kRefused} << false << demo << "S/0/S" << nothing;
    // The refused /I= counts as one of the three refusals, so only two typed wrong passwords
    // follow before the end.
    QTest::newRow("security off: /I= refused and two more end") << off << "/I=DEMO/errada1@0"
                                                                << QStringList{wrong, wrong} << none
                                                                << QStringList{kRefused, kRefused, kRefused} << false
                                                                << demo << "S/0/S" << nothing;
    // The second spelling's reply is the one shown.
    QTest::newRow("security off: deactivated")
        << QStringList{kSecurityOff, "UPDATE TVK_USUARIO SET SENHA = 'usuario1' WHERE USU_CODIGO = 'BLOQUEADO'"} << none
        << QStringList{"BLOQUEADO/Usuario1", "#cancel"} << none << QStringList{kRefused} << false << "BLOQUEADO"
        << "N/4/S" << nothing;

    // Bad input: nothing typed changes a statement, and nothing is half-done.
    QTest::newRow("password with quotes and semicolons")
        << nothing << none << QStringList{"DEMO/x'); DELETE FROM TVK_USUARIO; --", "#cancel"} << none
        << QStringList{kRefused} << false << demo << "S/1/S" << QStringList{"DEMO|2"};
    // The quoted code matches no suite user, so the reply is the directory's. DEMO's row shows no
    // refusal.
    QTest::newRow("code with quotes: not a suite user") << nothing << none
                                                        << QStringList{"DEMO' OR 'A'='A/x", "#cancel"} << none
                                                        << QStringList{kDirectoryRefused} << false << demo << "S/0/S"
                                                        << nothing;
    // A 300-character code is likewise no suite user and gets the directory reply.
    QTest::newRow("code of 300 characters") << nothing << none << QStringList{QString(300, u'D') + "/Usuario1", "#cancel"}
                                            << none << QStringList{kDirectoryRefused} << false << demo << "S/0/S"
                                            << nothing;
    // A 300-character password is refused and counted once against DEMO.
    QTest::newRow("password of 300 characters") << nothing << none << QStringList{"DEMO/" + QString(300, u'x'), "#cancel"}
                                                << none << QStringList{kRefused} << false << demo << "S/1/S"
                                                << QStringList{"DEMO|2"};
    // The password as the login sees it ends at the zero character, so "Usuario1" is what is
    // compared and the login is accepted.
    QTest::newRow("password cut at a zero character")
        << nothing << none << QStringList{QStringLiteral("DEMO/Usuario1") + QChar(0) + QStringLiteral("lixo")} << none
        << nothing << true << demo << "S/0/S" << QStringList{"DEMO|1"};
    // The accented letter arrives through typeInto's non-ASCII path and does not match, so the
    // attempt is refused and counted.
    QTest::newRow("accented password") << nothing << none << QStringList{"DEMO/Usuário1", "#cancel"} << none
                                       << QStringList{kRefused} << false << demo << "S/1/S" << QStringList{"DEMO|2"};
    // Without an active policy row the program shows the error box and ends, with nothing counted
    // or audited.
    QTest::newRow("no active policy row")
        << QStringList{"UPDATE TVK_PARAMETRO_SEGURANCA SET IND_ATIVO = 'N'"} << none << QStringList{right} << none
        << QStringList{"ERRO|Não existem registros na tabela TVK_PARAMETRO_SEGURANCA, essa tabela deve possuir ao "
                       "menos um registro, favor contatar o suporte da Tarvisk."}
        << false << demo << "S/0/S" << nothing;
    // With REGISTRA_LOG = 'N' nothing is audited, although the refusal box is still shown and the
    // count is still reset by the login.
    QTest::newRow("audit switched off") << QStringList{"UPDATE TVK_PARAMETRO_SEGURANCA SET REGISTRA_LOG = 'N'"} << none
                                        << QStringList{wrong, right} << none << QStringList{kRefused} << true << demo
                                        << "S/0/S" << nothing;
    // The table is dropped by engine script. The login still reaches the main window after an
    // acknowledged unexpected error, and "(none)" skips the audit comparison, since there is no
    // table left to read.
    QTest::newRow("audit table missing") << QStringList{"!DROP TABLE TVK_SOX_LOG"} << none << QStringList{right} << none
                                         << QStringList{"unexpected|Não foi possível informar o último acesso do usuário."}
                                         << true << demo << "S/0/S" << QStringList{"(none)"};
}

void tst_Login::loginPaths()
{
    // Guards against a login path that lets the wrong user in, keeps the right one out,
    // shows other words than the suite's, miscounts refusals, skips the day rules at their
    // edges, writes other audit rows, or leaves the database held.
    QFETCH(QStringList, prepare);
    // Every column is fetched before any statement runs, so a bad row fails before touching the
    // database.
    QFETCH(QString, suiteUser);
    QFETCH(QStringList, attempts);
    QFETCH(QString, change);
    QFETCH(QStringList, boxes);
    QFETCH(bool, mainWindow);
    QFETCH(QString, user);
    QFETCH(QString, account);
    QFETCH(QStringList, audit);

    // Statements run in order. The "!" prefix is stripped, and the same text is passed for both
    // engines.
    for (const QString& sql : prepare) {
        if (sql.startsWith(QLatin1Char('!')))
            run->engineScript(sql.mid(1), sql.mid(1));
        else
            run->exec(sql);
    }
    // Counted before the login and compared after it, so a typed statement that added or removed
    // users would show.
    const qint64 users = run->scalar(QStringLiteral("SELECT count(*) FROM TVK_USUARIO")).toLongLong();
    // The question answer comes from the tag: Yes only where the tag contains "Yes".
    queueAnswers(boxes, QString(QTest::currentDataTag()).contains(QStringLiteral("Yes")) ? BoxAnswer::Yes : BoxAnswer::No);
    std::optional<PasswordChange> typedChange;
    // "current/new" splits at the first slash, and new may be "#cancel" or "#close".
    if (!change.isEmpty())
        typedChange = PasswordChange{change.section(QLatin1Char('/'), 0, 0), change.section(QLatin1Char('/'), 1)};
    QString notice;

    const bool opened = start(suiteUser, attempts, typedChange, &notice);

    // The boxes must match in number, order and words.
    QCOMPARE(describe(run->ui->shown()), boxes);
    QCOMPARE(opened, mainWindow);
    // The program ends exactly when no main window opened, so every non-opening row must end the
    // program, not leave it waiting.
    QCOMPARE(programHasEnded(), !mainWindow);
    QCOMPARE(notice, QString(QTest::currentDataTag()).contains(QStringLiteral("notice")) ? kNotice : QString());
    // On success the session's user, the procedure flag and exactly one connection row are
    // checked. CloseSession must then remove that row, which the next check covers for every row.
    if (mainWindow) {
        QCOMPARE(session().SessionUser.Code, user);
        QVERIFY(ConnectedByProcedure());
        QCOMPARE(run->scalar(QStringLiteral("SELECT count(*) FROM TVK_CONEXAO")).toLongLong(), 1);
        CloseSession();
    }
    QCOMPARE(run->scalar(QStringLiteral("SELECT count(*) FROM TVK_CONEXAO")).toLongLong(), 0);
    QCOMPARE(this->account(user), account);
    QCOMPARE(run->scalar(QStringLiteral("SELECT count(*) FROM TVK_USUARIO")).toLongLong(), users);
    // "(none)" marks the row whose audit table was dropped.
    if (audit != QStringList{"(none)"})
        QCOMPARE(this->audit(), audit);
    // Run last, after every read, to show the login left no transaction or lock behind.
    QVERIFY(databaseFree());
}

void tst_Login::refusalCountStartsAgainWithEachRun()
{
    // Guards against refusals of an earlier run adding up to a deactivation: each run
    // stores its own count, and a login stores 0.
    run->ui->answer(BoxAnswer::Ok);
    run->ui->answer(BoxAnswer::Ok);
    // Two refusals in the first run are stored as 2.
    QVERIFY(!start(QString(), {"DEMO/errada1", "DEMO/errada2", "#cancel"}, std::nullopt));
    QCOMPARE(account(QStringLiteral("DEMO")), QStringLiteral("S/2/S"));

    // A new run against the same database keeps the row from the first.
    restart();
    run->ui->answer(BoxAnswer::Ok);
    run->ui->answer(BoxAnswer::Ok);
    // One refusal in the second run stores 1, not 3, because each run writes its own count.
    QVERIFY(!start(QString(), {"DEMO/errada3", "#cancel"}, std::nullopt));
    QCOMPARE(account(QStringLiteral("DEMO")), QStringLiteral("S/1/S"));

    restart();
    run->ui->answer(BoxAnswer::Ok);
    run->ui->answer(BoxAnswer::Ok);
    // Two refusals and then the right password end with a count of 0.
    QVERIFY(start(QString(), {"DEMO/errada4", "DEMO/errada5", "DEMO/Usuario1"}, std::nullopt));
    QCOMPARE(account(QStringLiteral("DEMO")), QStringLiteral("S/0/S"));
    // The last user is offered at the next start.
    QCOMPARE(ReadConfig(QStringLiteral("Username")), QStringLiteral("DEMO"));
}

void tst_Login::changePasswordWindowByKeys()
{
    // Guards against the change password window letting special characters in, checking
    // its rules in another order or with other words, skipping the server's check, storing
    // the password before every check passed, or writing a password down in the clear.
    run->exec(QStringLiteral("UPDATE TVK_USUARIO SET SENHA = 'Antiga2026', IND_SENHA_ATIVA = 'N' WHERE USU_CODIGO = 'NOVATO'"));
    // The history count before the change, so exactly one new row can be checked at the end.
    const qint64 history =
        run->scalar(QStringLiteral("SELECT count(*) FROM TVK_USUARIO_SENHA WHERE USU_CODIGO = 'NOVATO'")).toLongLong();

    // One confirmation in the change window and the box it must show.
    struct Step {
        QString current;
        QString chosen;
        QString confirmation;
        QString message; // "title|text" of the box the step shows
    };
    // The order tests the order of the checks: wrong current password, confirmation differing, a
    // password the rules refuse, too short, too few digits, too few letters, one of the last 3,
    // and finally an accepted one, after which the window closes.
    const Step steps[] = {
        {"Errada2026", "Nova2027x", "Nova2027x", "KALMOR|Senha do usuário incorreta"},
        {"Antiga2026", "Nova2027x", "Nova2027y", "KALMOR|Nova senha digitada errada"},
        {"Antiga2026", "xsenha2027", "xsenha2027", "Alterar Senha|Senha não permitida!"},
        {"Antiga2026", "abc12", "abc12", "Alterar Senha|Quantidade total de caracteres inferior a 8 caracteres"},
        {"Antiga2026", "qwertyui", "qwertyui", "Alterar Senha|Quantidade de caracteres numericos inferior a 2 números"},
        {"Antiga2026", "90817263", "90817263", "Alterar Senha|Quantidade de caracteres alfabéticos inferior a 2 caracteres"},
        {"Antiga2026", "Antiga2026", "Antiga2026", "Alterar Senha|Senha já utilizada nas últimas 3 trocas. Escolha outra senha."},
        {"Antiga2026", "Nova2027x", "Nova2027x", kChanged},
    };
    // One box per refused character typed into the new password field.
    const QString refusedKey = QStringLiteral("ATENÇÃO|Não são aceitos Caracteres Especiais na senha.");
    // The trailing "*" marks a box compared by prefix only.
    const QString traceBox = QStringLiteral("Arquivo de TRACE para KALMOR|*");
    // 5 refused characters, one box per step (8), and the trace box: 14 Ok answers queued.
    for (int i = 0; i < 5 + int(std::size(steps)) + 1; ++i)
        run->ui->answer(BoxAnswer::Ok);

    QStringList afterEachStep;
    QStringList fieldsAfterEachStep;
    QString passwordActiveAfterRule;
    QString caption;
    QString heading;
    ModalSteps outer;
    outer.then<frmLoginInterno>([&](frmLoginInterno& w) {
        ModalSteps inner;
        inner.then<frmMudaSenha>([&](frmMudaSenha& m) {
            // Title and heading are read while the window is open and compared after the program
            // returns.
            caption = m.windowTitle();
            heading = m.lblUsuario->text();
            // The filter: the new password and its confirmation take letters and digits only.
            for (const QString& typed : {QStringLiteral("é"), QStringLiteral(" "), QStringLiteral("@"),
                                         QStringLiteral("["), QStringLiteral("{")})
                typeInto(m.txtSenha[1], typed);
            // Letters and digits go in and Backspace removes the last, leaving "aZ0". That shows
            // that the five refused characters left nothing in the field.
            typeInto(m.txtSenha[1], QStringLiteral("aZ09"));
            QTest::keyClick(m.txtSenha[1], Qt::Key_Backspace);
            afterEachStep << m.txtSenha[1]->text();
            // The current password field accepts any character and shows no box.
            typeInto(m.txtSenha[0], QStringLiteral("é @"));
            afterEachStep << m.txtSenha[0]->text();
            // Both fields are emptied so the steps start from blank fields.
            m.txtSenha[0]->clear();
            m.txtSenha[1]->clear();
            // All three fields are cleared before each step, so text kept by a refusal is not
            // typed over.
            for (const Step& step : steps) {
                m.txtSenha[0]->clear();
                m.txtSenha[1]->clear();
                m.txtSenha[2]->clear();
                typeInto(m.txtSenha[0], step.current);
                typeInto(m.txtSenha[1], step.chosen);
                typeInto(m.txtSenha[2], step.confirmation);
                QTest::keyClick(m.txtSenha[2], Qt::Key_Return);
                // The fields after each confirmation, to check which ones the window empties after
                // each kind of refusal.
                fieldsAfterEachStep << m.txtSenha[0]->text() + QLatin1Char('|') + m.txtSenha[1]->text()
                        + QLatin1Char('|') + m.txtSenha[2]->text();
                // After the digits-only rule step the login window's flag must still be N, so a
                // failed rule never marks the password active.
                if (step.chosen == u"90817263")
                    passwordActiveAfterRule = w.ind_senha_ativa;
                // The accepted step closes the window, which ends the loop.
                if (!m.isVisible())
                    break;
            }
        });
        // The trace is switched on before logging in, so the trace box comes first and the trace
        // files exist for the scan below.
        w.chkTrace->setChecked(true);
        typeInto(w.txtUser, QStringLiteral("NOVATO"));
        typeInto(w.txtPass, QStringLiteral("Antiga2026"));
        // Return in the password field starts the login.
        QTest::keyClick(w.txtPass, Qt::Key_Return);
        if (!inner.finished() || !inner.problem().isEmpty())
            qWarning("change password window: %s", qPrintable(inner.problem()));
    });
    ProgramRun::criterion(outer, QString());
    // No /I= here, so the login window opens; /LOG=S is added to the command line.
    CommandLine::setText(QStringLiteral("/SEG=SSSSS07 /LOG=S /U=") + run->account() + QLatin1Char('/')
                         + kAccountPassword + QStringLiteral("@E2E"));
    StartProgram();
    QVERIFY(!programHasEnded());
    QVERIFY(waitUntil([&] { return outer.finished(); }));

    // The trace box first, then the five refused-key boxes, then each step's box in order.
    QStringList expected{traceBox, refusedKey, refusedKey, refusedKey, refusedKey, refusedKey};
    for (const Step& step : steps)
        expected << step.message;
    QStringList shown = describe(run->ui->shown());
    QCOMPARE(shown.size(), expected.size());
    // Entries ending in "*" compare by prefix, and all others exactly.
    for (int i = 0; i < shown.size(); ++i) {
        if (expected[i].endsWith(QLatin1Char('*')))
            QVERIFY2(shown[i].startsWith(expected[i].chopped(1)), qPrintable(shown[i]));
        else
            QCOMPARE(shown[i], expected[i]);
    }
    QCOMPARE(caption, QStringLiteral("Alteração de Senha"));
    QCOMPARE(heading, QStringLiteral("Alteração de Senha do usuário NOVATO"));
    // The new password field kept "aZ0" and the current field kept "é @".
    QCOMPARE(afterEachStep, (QStringList{"aZ0", "é @"}));
    // Wrong current password: all three emptied; wrong confirmation and failed rules: the
    // two new ones emptied, the current one kept.
    QCOMPARE(fieldsAfterEachStep.first(), QStringLiteral("||"));
    // Index 1 is the differing confirmation and index 4 the too-few-digits rule: both keep the
    // current password and empty the two new fields.
    QCOMPARE(fieldsAfterEachStep.at(1), QStringLiteral("Antiga2026||"));
    QCOMPARE(fieldsAfterEachStep.at(4), QStringLiteral("Antiga2026||"));
    QCOMPARE(passwordActiveAfterRule, QStringLiteral("N"));
    // The session now holds the new password.
    QCOMPARE(session().SessionUser.Password, QStringLiteral("Nova2027x"));
    QCOMPARE(account(QStringLiteral("NOVATO")), QStringLiteral("S/0/S"));
    // Only the accepted step adds a history row.
    QCOMPARE(run->scalar(QStringLiteral("SELECT count(*) FROM TVK_USUARIO_SENHA WHERE USU_CODIGO = 'NOVATO'")).toLongLong(),
             history + 1);

    // Nothing typed reached the session log or the trace in the clear.
    CloseSession();
    // The session log is read as Latin-1 and each trace file as UTF-8.
    QString written;
    // The list holds only the session log file; every trace file is added in the loop below.
    for (const QString& path : {Places::programFilePath(SessionLogFileName())}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        written += QString::fromLatin1(file.readAll());
    }
    const QDir traces(QDir(Places::profileFolder()).filePath(QStringLiteral("trace")));
    const QStringList traceFiles = traces.entryList(QDir::Files);
    // An empty trace folder would make the scan prove nothing.
    QVERIFY(!traceFiles.isEmpty());
    for (const QString& name : traceFiles) {
        QFile file(traces.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        written += QString::fromUtf8(file.readAll());
    }
    // The server check's name in the written text shows that the trace and log did record the
    // change.
    QVERIFY(written.contains(QStringLiteral("TVK_VALIDA_SENHA")));
    // Every password tried, and the account password, must be absent from all written text.
    for (const QString& secret : {QStringLiteral("Antiga2026"), QStringLiteral("Nova2027x"), QStringLiteral("Errada2026"),
                                  QStringLiteral("xsenha2027"), QStringLiteral("qwertyui"), QStringLiteral("90817263"),
                                  kAccountPassword})
        QVERIFY2(!written.contains(secret), qPrintable(secret));

    // The new password is the one the server accepts now.
    restart();
    // No steps are registered: the /I= with the new password must reach the main window without
    // any login window.
    ModalSteps again;
    ProgramRun::criterion(again, QString());
    CommandLine::setText(QStringLiteral("/SEG=SSSSS07 /U=") + run->account() + QLatin1Char('/') + kAccountPassword
                         + QStringLiteral("@E2E /I=NOVATO/Nova2027x@0"));
    StartProgram();
    QVERIFY(!programHasEnded());
    QVERIFY(waitUntil([&] { return again.finished(); }));
    QCOMPARE(session().SessionUser.Code, QStringLiteral("NOVATO"));
    CloseSession();
}

void tst_Login::directoryLogin_data()
{
    // "down" replaces the address with one where no server answers.
    QTest::addColumn<QString>("server");      // "ldap", "ldaps", or "down"
    QTest::addColumn<QString>("suiteUser");   // /I= of the command line
    QTest::addColumn<QStringList>("attempts");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("mainWindow");
    // The directory password comes from the environment only and is never written in the source.
    const QString password = qEnvironmentVariable("KALMOR_TEST_LDAP_PASSWORD");
    // A code typed in lower case still finds the directory user.
    QTest::newRow("StartTLS: directory user") << "ldap" << "" << QStringList{"ana/" + password} << QStringList()
                                              << true;
    QTest::newRow("LDAPS: directory user") << "ldaps" << "" << QStringList{"ANA/" + password} << QStringList() << true;
    // The wrong password is the right one with "x" appended, so the refusal can only come from the
    // directory.
    QTest::newRow("wrong directory password, then right")
        << "ldap" << "" << QStringList{"ANA/" + password + "x", "ANA/" + password} << QStringList{kDirectoryRefused}
        << true;
    QTest::newRow("empty password") << "ldap" << "" << QStringList{"ANA/", "#cancel"} << QStringList{kDirectoryRefused}
                                    << false;
    QTest::newRow("empty code") << "ldap" << "" << QStringList{"/" + password, "#cancel"}
                                << QStringList{kDirectoryRefused} << false;
    // The suite's own stored password of this user is refused, because a directory user logs in
    // with the directory's password only.
    QTest::newRow("the suite's own password is not the directory's")
        << "ldap" << "" << QStringList{"ANA/ana", "#cancel"} << QStringList{kDirectoryRefused} << false;
    QTest::newRow("locked in the directory, unknown to the suite")
        << "ldap" << "" << QStringList{"BRUNO/" + password, "#cancel"} << QStringList{kDirectoryRefused} << false;
    QTest::newRow("unknown everywhere") << "ldaps" << "" << QStringList{"CARLA/" + password, "#cancel"}
                                        << QStringList{kDirectoryRefused} << false;
    // A server that never answers must end in a refusal within the timeout, not hang the login.
    QTest::newRow("server does not answer") << "down" << "" << QStringList{"ANA/" + password, "#cancel"}
                                            << QStringList{kDirectoryRefused} << false;
    // Even a /I= carrying the suite's password goes through the directory. The login window then
    // opens, and the directory password typed there is accepted.
    QTest::newRow("/I= of a directory user asks the directory")
        << "ldap" << "/I=ANA/ana@0" << QStringList{"ANA/" + password} << QStringList() << true;
}

void tst_Login::directoryLogin()
{
    // Guards against a directory user let in without the directory's word (a wrong or empty
    // password, a locked account, a command line), a directory bind that hangs, and the
    // directory password reaching the database.
    if (qEnvironmentVariableIsEmpty("KALMOR_TEST_LDAP"))
        QSKIP("no directory server: KALMOR_TEST_LDAP is not set (scripts/test.sh starts one)");
    // Fetched after the skip, so a run without a directory server does not fail on missing data.
    QFETCH(QString, server);
    QFETCH(QString, suiteUser);
    QFETCH(QStringList, attempts);
    QFETCH(QStringList, boxes);
    QFETCH(bool, mainWindow);
    // A directory user's stored password does not say that the suite keeps passwords
    // scrambled (clients read that from whichever user row comes first).
    QVERIFY(!run->scalar(QStringLiteral("SELECT SENHA FROM TVK_USUARIO WHERE USU_CODIGO = 'ANA'"))
                 .toString()
                 .contains(TextScramble::escapeCharacter()));

    // The address comes from KALMOR_TEST_LDAPS for "ldaps" and from KALMOR_TEST_LDAP otherwise.
    QString address = qEnvironmentVariable(server == u"ldaps" ? "KALMOR_TEST_LDAPS" : "KALMOR_TEST_LDAP");
    // Port 9 on the loopback address serves as a server that does not answer.
    if (server == u"down")
        address = QStringLiteral("ldap://127.0.0.1:9");
    // The directory settings are written before StartProgram, so the login reads them from the
    // configuration.
    WriteConfig(directoryServerKey(), address);
    WriteConfig(directoryBindNameKey(), qEnvironmentVariable("KALMOR_TEST_LDAP_BIND"));
    WriteConfig(directoryCaFileKey(), qEnvironmentVariable("KALMOR_TEST_LDAP_CA"));
    // A 2-second timeout bounds the wait of the "down" row.
    WriteConfig(directoryTimeoutKey(), 2);
    queueAnswers(boxes);

    // /LOG=S so the session log is written, which the check below scans for the password.
    const bool opened = start(suiteUser, attempts, std::nullopt, nullptr, QStringLiteral("/LOG=S"));

    QCOMPARE(describe(run->ui->shown()), boxes);
    QCOMPARE(opened, mainWindow);
    // On success the session must mark the login as a directory login.
    if (mainWindow) {
        QCOMPARE(session().SessionUser.Code, QStringLiteral("ANA"));
        QVERIFY(session().DirectoryLoginActive);
    }
    // Closed for every row, then no connection row may remain.
    CloseSession();
    QCOMPARE(run->scalar(QStringLiteral("SELECT count(*) FROM TVK_CONEXAO")).toLongLong(), 0);
    // The directory login writes no audit rows and keeps no count (the directory does).
    QCOMPARE(audit(), QStringList());
    // The session log must not contain the directory password.
    QFile log(Places::programFilePath(SessionLogFileName()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(!QString::fromLatin1(log.readAll()).contains(qEnvironmentVariable("KALMOR_TEST_LDAP_PASSWORD")));
}

void tst_Login::accountWriteRefusedLeavesTheRow()
{
    // Guards against a failed write of the account row that leaves it half-written, a
    // transaction open, or the server's guard switched off for the rest of the session.
    run->engineScript(
        QStringLiteral("CREATE TRIGGER RECUSA_CONTAGEM BEFORE UPDATE OF NUM_TENTATIVA_ERRADA_LOGIN ON TVK_USUARIO "
                       "WHEN NEW.NUM_TENTATIVA_ERRADA_LOGIN = 1 BEGIN SELECT RAISE(ABORT, 'ORA-20099: Gravação "
                       "recusada'); END;"),
        QStringLiteral("CREATE FUNCTION RECUSA_CONTAGEM() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF NEW.NUM_TENTATIVA_ERRADA_LOGIN = 1 THEN RAISE EXCEPTION 'ORA-20099: Gravação recusada'; "
                       "END IF; RETURN NEW; END $$; CREATE TRIGGER RECUSA_CONTAGEM BEFORE UPDATE ON TVK_USUARIO FOR "
                       "EACH ROW EXECUTE FUNCTION RECUSA_CONTAGEM();"));
    // The refused password shows kRefused. The refused count write then surfaces as an unexpected
    // error at "Usuario_Update", which is acknowledged.
    const QStringList boxes{kRefused, "unexpected|Usuario_Update"};
    queueAnswers(boxes);
    // Set only when the plain update fails and no transaction is left open.
    bool guardBack = false;
    QString row;
    ModalSteps steps;
    steps.then<frmLoginInterno>([&](frmLoginInterno& w) {
        typeInto(w.txtUser, QStringLiteral("DEMO"));
        typeInto(w.txtPass, QStringLiteral("errada1"));
        QTest::mouseClick(w.cmdOk, Qt::LeftButton);
        // Read while the login window is still open: "S/0/S" shows the count write did not land
        // half-done.
        row = account(QStringLiteral("DEMO"));
        // The guard is on again: a plain update of the lockout columns is refused.
        try {
            // A plain update of the lockout columns through the program's own database must raise
            // VbError.
            OraDatabase()->DbExecuteSQL(
                QStringLiteral("UPDATE TVK_USUARIO SET NUM_TENTATIVA_ERRADA_LOGIN = 7 WHERE USU_CODIGO = 'GESTOR'"));
        } catch (const VbError&) {
            guardBack = true;
        }
        // An open transaction here would mean the failed write was left pending.
        guardBack = guardBack && !OraSession()->inTransaction();
        // Cancelar ends the program, so StartProgram returns.
        QTest::mouseClick(w.cmdCancela, Qt::LeftButton);
    });
    // No /I=, so the login window opens with nothing typed.
    CommandLine::setText(QStringLiteral("/SEG=SSSSS07 /U=") + run->account() + QLatin1Char('/') + kAccountPassword
                         + QStringLiteral("@E2E"));
    StartProgram();
    QVERIFY(programHasEnded());
    QCOMPARE(describe(run->ui->shown()), boxes);
    QCOMPARE(row, QStringLiteral("S/0/S"));
    QVERIFY(guardBack);
    // GESTOR's row is unchanged, so the refused update did not reach the database.
    QCOMPARE(account(QStringLiteral("GESTOR")), QStringLiteral("S/0/S"));
    // The failed write left no lock or transaction behind.
    QVERIFY(databaseFree());
}

void tst_Login::windowAsUsersFindIt()
{
    // Guards against a login window that users (and screen readers) cannot find their way
    // in: its title, the names of its fields and buttons, the logo, the folders shown, and
    // the code of the last user offered with the focus on the password.
    WriteConfig(QStringLiteral("Username"), QStringLiteral("GESTOR"));
    // Set only after every check in the lambda passed. A failing QCOMPARE returns from the lambda
    // early and leaves it false for the QVERIFY after StartProgram.
    bool checked = false;
    ModalSteps steps;
    steps.then<frmLoginInterno>([&](frmLoginInterno& w) {
        QCOMPARE(w.windowTitle(), QStringLiteral(" TARVISK - Plenvia Brasil"));
        QCOMPARE(w.txtUser->accessibleName(), QStringLiteral("Código"));
        QCOMPARE(w.txtPass->accessibleName(), QStringLiteral("Senha"));
        QCOMPARE(w.txtPass->echoMode(), QLineEdit::Password);
        QCOMPARE(w.cmdOk->text(), QStringLiteral("&Ok"));
        QCOMPARE(w.cmdCancela->text(), QStringLiteral("&Cancelar"));
        QVERIFY(w.cmdOk->isDefault());
        // The code comes from the "Username" value written above.
        QCOMPARE(w.txtUser->text(), QStringLiteral("GESTOR"));
        QCOMPARE(w.focusWidget(), w.txtPass);
        // A null pixmap means no logo was loaded.
        QVERIFY(!w.Image1->pixmap().isNull());
        // Only the login fields' frame is shown: neither the connection frame nor the notice.
        QVERIFY(w.fraUsuarioInterno->isVisible() && !w.fraConexao->isVisible() && !w.fraBanner->isVisible());
        // The path label's first line is the program folder with native separators, in lower case,
        // cut to 42 characters.
        QCOMPARE(w.lblCaminho->text().section(QLatin1Char('\n'), 0, 0),
                 QDir::toNativeSeparators(Places::programFolder()).toLower().left(42));
        // Escape is "&Cancelar".
        checked = true;
        // Escape must act as Cancelar: the program ends without any box.
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    CommandLine::setText(QStringLiteral("/SEG=SSSSS07 /U=") + run->account() + QLatin1Char('/') + kAccountPassword
                         + QStringLiteral("@E2E"));
    StartProgram();
    QVERIFY(checked);
    QVERIFY(programHasEnded());
    // Escape showed nothing, so no box was expected and none appeared.
    QVERIFY(run->ui->shown().isEmpty());
    QVERIFY(databaseFree());
}

// QTEST_MAIN provides the application object the windows need.
QTEST_MAIN(tst_Login)
#include "tst_Login.moc"
