// The Oracle logon window on a real SQLite database with one account.

#include "dialogs/frmldLogon.h"

#include "ScriptedUserInterface.h"
#include "TestPlaces.h"
#include "db/sqlite/SqliteAdmin.h"
#include "ld/Logon.h"
#include "ld/OraObjects.h"
#include "platform/PrivateProfile.h"
#include "util/ProgramEnd.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kalmor;
using kalmor::test::ScriptedUserInterface;

// Qt Test fixture that drives frmldLogon against one SQLite file made once per run; each slot
// starts from the cleared session, refusal count and program-end flag that init sets, so tests do
// not depend on their order.
class tst_frmldLogon : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadSetsCaptionsAndControls();
    void mandatoryFieldsStopBeforeConnecting_data();
    void mandatoryFieldsStopBeforeConnecting();
    void connectsWithTypedAccount_data();
    void connectsWithTypedAccount();
    void refusedPasswordKeepsWindowThenThirdEndsProgram();
    void cancelRestoresSavedPassword();
    void focusFollowsFilledBoxes();

private:
    // Sets the three boxes' text directly, without key events, so nothing is checked until the
    // test clicks Conectar.
    void type(frmldLogon& form, const QString& user, const QString& password, const QString& database);

    // Holds the database file for the whole run; the file goes when the fixture object is
    // destroyed.
    QTemporaryDir m_dir;
    // The database box's value: the "sqlite:" prefix before the file path.
    // connectsWithTypedAccount expects DbName to equal it.
    QString m_address;
    // Made again in init and dropped in cleanup, so each test gets its own TestPlaces instance.
    std::unique_ptr<test::TestPlaces> m_places;
};

// Runs once, before any test. The only account is KALMOR with password Segredo1, and every test
// logs on with it.
void tst_frmldLogon::initTestCase()
{
    const QString path = m_dir.filePath(QStringLiteral("logon.sqlite"));
    db::sqlite::createDatabaseFile(path);
    db::sqlite::addAccount(path, QStringLiteral("KALMOR"), QStringLiteral("Segredo1"), 1000);
    m_address = QStringLiteral("sqlite:") + path;
}

// Resets shared state before each test. Without resetFailedLogonCount, refusals from an earlier
// test would move the third refusal that ends the program.
void tst_frmldLogon::init()
{
    m_places = std::make_unique<test::TestPlaces>();
    releaseOraSession();
    resetFailedLogonCount();
    resetProgramEnd();
}

// Drops any session a test opened, so the next test's check that OraDatabase() is false holds.
void tst_frmldLogon::cleanup()
{
    releaseOraSession();
    resetProgramEnd();
    m_places.reset();
}

void tst_frmldLogon::type(frmldLogon& form, const QString& user, const QString& password,
                          const QString& database)
{
    form.txtUsername->setText(user);
    form.txtPassword->setText(password);
    form.txtDatabase->setText(database);
}

void tst_frmldLogon::loadSetsCaptionsAndControls()
{
    // Guards against a window whose captions stay the design placeholders or lose a control.
    frmldLogon form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Conectar ao Oracle"));
    QCOMPARE(form.lblUserName->text(), QStringLiteral("&Usuário:"));
    QCOMPARE(form.lblPassword->text(), QStringLiteral("&Senha:"));
    QCOMPARE(form.lblHost->text(), QStringLiteral("&Banco de Dados:"));
    QCOMPARE(form.chkSQLTrace->text(), QStringLiteral("&SQL Trace?"));
    QVERIFY(!form.chkSQLTrace->isChecked());
    QCOMPARE(form.cmdDBConnect->text(), QStringLiteral("Conectar"));
    QVERIFY(form.cmdDBConnect->isDefault());
    QCOMPARE(form.cmdClose->text(), QStringLiteral("Cancelar"));
    QCOMPARE(form.txtPassword->echoMode(), QLineEdit::Password);
    for (const char* name : {"txtUsername", "txtPassword", "txtDatabase", "cmdDBConnect", "cmdClose"})
        QVERIFY2(form.findChild<QWidget*>(QString::fromLatin1(name)), name);
    // The hint timer is read through a static accessor, not from this form instance.
    QCOMPARE(frmldLogon::timHintTimer()->objectName(), QStringLiteral("timHintTimer"));
}

void tst_frmldLogon::mandatoryFieldsStopBeforeConnecting_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    // Each row leaves one box empty and names the box that must get the focus after the error box
    // closes.
    QTest::newRow("no user") << QString() << QStringLiteral("x")
                             << QStringLiteral("Username: Valor deve ser digitado") << "txtUsername";
    QTest::newRow("no password") << QStringLiteral("kalmor") << QString()
                                 << QStringLiteral("Password: Valor deve ser digitado") << "txtPassword";
}

void tst_frmldLogon::mandatoryFieldsStopBeforeConnecting()
{
    // Guards against a connection attempt (and a counted refusal) with a missing value.
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    ScriptedUserInterface::Installation ui;
    // Queues the one answer the expected error box needs; unexpected() at the end reports any
    // other box.
    ui->answer(BoxAnswer::Ok);
    frmldLogon form;
    form.show();
    // Waits for the window to be active, because focusWidget() below is only meaningful then.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    type(form, user, password, m_address);
    form.cmdDBConnect->click();
    // Exactly one box is shown, so validation stops before any connection attempt and no refusal
    // message follows.
    QCOMPARE(ui->shown().size(), 1);
    QCOMPARE(ui->last().box.text, message);
    QCOMPARE(ui->last().box.title, QStringLiteral("Erro"));
    QVERIFY(!OraDatabase());
    QVERIFY(form.isVisible());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    QVERIFY(ui->unexpected().isEmpty());
}

void tst_frmldLogon::connectsWithTypedAccount_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("databaseFromOracleIni");
    QTest::newRow("lower-case user, database typed") << QStringLiteral("kalmor") << false;
    QTest::newRow("empty database box uses ORACLE.INI LOCAL") << QStringLiteral("KaLmOr") << true;
}

void tst_frmldLogon::connectsWithTypedAccount()
{
    // Guards against the user name reaching the server in the case typed, and against an
    // empty database box that ignores the client's default database.
    QFETCH(QString, user);
    QFETCH(bool, databaseFromOracleIni);
    ScriptedUserInterface::Installation ui;
    // Writes LOCAL in the Oracle section of the form's ini file. With the database box left empty,
    // the form must connect to that value, and DbName still equals m_address.
    if (databaseFromOracleIni)
        QVERIFY(PrivateProfile::writeText(frmldLogon::oracleIniFile(), QStringLiteral("Oracle"),
                                          QStringLiteral("LOCAL"), m_address));
    frmldLogon form;
    form.show();
    // In the second row, "KaLmOr" is typed and DbUsername must come back as "KALMOR", so the name
    // is upper-cased before use.
    type(form, user, QStringLiteral("Segredo1"), databaseFromOracleIni ? QString() : m_address);
    form.cmdDBConnect->click();
    QVERIFY(ui->shown().isEmpty());
    QVERIFY(OraDatabase());
    QCOMPARE(form.DbUsername, QStringLiteral("KALMOR"));
    QCOMPARE(form.DbPassword, QStringLiteral("Segredo1"));
    QCOMPARE(form.DbName, m_address);
    // A successful connect hides the window and accepts it; no message box is shown.
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

void tst_frmldLogon::refusedPasswordKeepsWindowThenThirdEndsProgram()
{
    // Guards against a refused logon closing the window (losing the entries) and against
    // unlimited password guessing.
    ScriptedUserInterface::Installation ui;
    frmldLogon form;
    form.show();
    type(form, QStringLiteral("KALMOR"), QStringLiteral("errada"), m_address);
    // Attempts 1 and 2 each get the plain refusal, leave both boxes as typed and keep the program
    // running. The count starts at zero because of init.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ui->answer(BoxAnswer::Ok);
        form.cmdDBConnect->click();
        QCOMPARE(ui->last().box.text, QStringLiteral("Nome do usuário ou senha inválida"));
        QVERIFY(form.isVisible());
        QCOMPARE(form.txtUsername->text(), QStringLiteral("KALMOR"));
        QCOMPARE(form.txtPassword->text(), QStringLiteral("errada"));
        QVERIFY(!programHasEnded());
    }
    // The third refusal in a row gets the longer "Acesso negado" text and marks the program as
    // ended.
    ui->answer(BoxAnswer::Ok);
    form.cmdDBConnect->click();
    QCOMPARE(ui->last().box.text, QStringLiteral("Nome do usuário ou senha inválida, Acesso negado"));
    QVERIFY(programHasEnded());
    QVERIFY(!OraDatabase());
    QVERIFY(ui->unexpected().isEmpty());
}

void tst_frmldLogon::cancelRestoresSavedPassword()
{
    // Guards against a cancelled window leaving a half-typed password as the session's.
    ScriptedUserInterface::Installation ui;
    frmldLogon form;
    // Set before show, as the opener would, so Escape can put it back.
    form.SavedDbPassword = QStringLiteral("antes");
    form.show();
    type(form, QStringLiteral("KALMOR"), QStringLiteral("errada"), m_address);
    ui->answer(BoxAnswer::Ok);
    form.cmdDBConnect->click();
    // A refused attempt still leaves the typed password in DbPassword; only cancelling restores
    // the saved one.
    QCOMPARE(form.DbPassword, QStringLiteral("errada"));
    QTest::keyClick(&form, Qt::Key_Escape);
    QCOMPARE(form.DbPassword, QStringLiteral("antes"));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!OraDatabase());
}

void tst_frmldLogon::focusFollowsFilledBoxes()
{
    // Guards against the focus landing on a box the opener already filled.
    frmldLogon form;
    // Filling the user name before show sends the initial focus to the password box.
    form.txtUsername->setText(QStringLiteral("KALMOR"));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.txtPassword);
    // Giving the user name box the focus selects its whole text.
    form.txtUsername->setFocus();
    QCOMPARE(form.txtUsername->selectedText(), QStringLiteral("KALMOR"));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_frmldLogon)
#include "tst_frmldLogon.moc"
