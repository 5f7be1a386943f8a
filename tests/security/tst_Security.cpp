// Permissions of the command line, the server's security switch and the connection
// choice of the login window, on a real suite database.

#include "security/AuditLog.h"
#include "security/Permissions.h"
#include "security/frmLoginInterno.h"

#include "ScriptedUserInterface.h"
#include "TestPlaces.h"
#include "admin/SchemaInstaller.h"
#include "admin/SqliteFile.h"
#include "app/SessionState.h"
#include "app/TextScramble.h"
#include "db/sqlite/SqliteAdmin.h"
#include "suite/SuiteProcedures.h"
#include "ld/Logon.h"
#include "ld/OraObjects.h"
#include "util/CommandLine.h"
#include "util/ProgramEnd.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kalmor;
using kalmor::test::ScriptedUserInterface;

namespace {

// Runs action on the login window as soon as it is shown modally.
void whenLoginWindowShows(std::function<void(frmLoginInterno&)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* form = qobject_cast<frmLoginInterno*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(*form);
    });
    timer->start();
}

} // namespace

class tst_Security : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void segFlagsGivePermissions_data();
    void segFlagsGivePermissions();
    void securitySwitchIsReadFromServer();
    void securityCountsOffWithoutSession();
    void choiceModeListsSourcesAndAnswersTheChosenOne();
    void choiceModeCancelEndsWithoutDatabase();
    void foldersShownInLinesOfFixedWidth();
    void auditWrittenOnlyWhenAsked_data();
    void auditWrittenOnlyWhenAsked();
    void auditFieldsScrambledAndCut();

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<test::TestPlaces> m_places;
};

void tst_Security::initTestCase()
{
    suite::installSuiteProcedures();
    m_path = m_dir.filePath(QStringLiteral("suite.sqlite"));
    admin::createSuiteDatabase(m_path);
    db::sqlite::addAccount(m_path, QStringLiteral("KALMOR"), QStringLiteral("Segredo1"), 1000);
}

void tst_Security::init()
{
    m_places = std::make_unique<test::TestPlaces>();
    releaseOraSession();
    resetSession();
    resetProgramEnd();
    setSecurityDisabled(QString());
}

void tst_Security::cleanup()
{
    releaseOraSession();
    resetProgramEnd();
    m_places.reset();
}

void tst_Security::segFlagsGivePermissions_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("remove");
    QTest::newRow("SNSNS") << "/SEG=SNSNS12" << false << true << false;
    QTest::newRow("all S") << "/U=a/b@c /SEG=SSSSS99" << true << true << true;
    QTest::newRow("lower-case s means no") << "/SEG=SsSs512" << false << true << false;
    QTest::newRow("first and fifth ignored") << "/seg=NSSSN3" << true << true << true;
    QTest::newRow("short value") << "/SEG=SS" << true << false << false;
    QTest::newRow("absent") << "/U=a/b@c" << false << false << false;
}

void tst_Security::segFlagsGivePermissions()
{
    // Guards against flags read from the wrong position or case-insensitively.
    QFETCH(QString, commandLine);
    CommandLine::setText(commandLine);
    ReadSegPermissions();
    QTEST(CanInsert(), "insert");
    QTEST(CanUpdate(), "update");
    QTEST(CanDelete(), "remove");
}

void tst_Security::securitySwitchIsReadFromServer()
{
    // Guards against a login that ignores the server's switch in either direction.
    QVERIFY(ldCreateSession(QStringLiteral("sqlite:") + m_path, QStringLiteral("KALMOR/Segredo1"), false));
    QVERIFY(ReadSecurityDisabled());
    QCOMPARE(SecurityDisabled(), QStringLiteral("N"));

    admin::SqliteFile(m_path).exec(QStringLiteral(
        "UPDATE TVK_PARAMETRO_SISTEMA SET VALOR = 'S' WHERE NOME = 'SEGURANCA_DESATIVADA'"));
    QVERIFY(ReadSecurityDisabled());
    QCOMPARE(SecurityDisabled(), QStringLiteral("S"));
    admin::SqliteFile(m_path).exec(QStringLiteral(
        "UPDATE TVK_PARAMETRO_SISTEMA SET VALOR = 'N' WHERE NOME = 'SEGURANCA_DESATIVADA'"));
}

void tst_Security::securityCountsOffWithoutSession()
{
    // Guards against a failed read (no session yet) leaving the switch undecided or
    // showing an error before the user has chosen a connection.
    ScriptedUserInterface::Installation ui;
    setSecurityDisabled(QStringLiteral("N"));
    QVERIFY(!ReadSecurityDisabled());
    QCOMPARE(SecurityDisabled(), QStringLiteral("S"));
    QVERIFY(ui->shown().isEmpty());
}

void tst_Security::choiceModeListsSourcesAndAnswersTheChosenOne()
{
    // Guards against a list out of file order, a window showing the login fields, or the
    // preselected entry winning over the user's choice.
    ScriptedUserInterface::Installation ui;
    QString title;
    QStringList listed;
    int preselected = -1;
    bool loginFieldsHidden = false;
    whenLoginWindowShows([&](frmLoginInterno& form) {
        title = form.windowTitle();
        for (int i = 0; i < form.cboData->count(); ++i)
            listed << form.cboData->itemText(i);
        preselected = form.cboData->currentIndex();
        loginFieldsHidden = !form.fraUsuarioInterno->isVisible() && form.fraConexao->isVisible();
        QCOMPARE(form.Tag, QStringLiteral("Data"));
        QCOMPARE(form.cmdOk->text(), QStringLiteral("&Ok"));
        QCOMPARE(form.cmdCancela->text(), QStringLiteral("&Cancelar"));
        form.cboData->setCurrentIndex(1);
        form.cmdOk->click();
    });
    const QString chosen = ChooseDataSourceInLoginWindow(
        {QStringLiteral("Produção"), QStringLiteral("Homologação"), QStringLiteral("Testes")});
    QCOMPARE(title, QStringLiteral("Escolha a Conexão"));
    QCOMPARE(listed, (QStringList{QStringLiteral("Produção"), QStringLiteral("Homologação"),
                                  QStringLiteral("Testes")}));
    QCOMPARE(preselected, 0);
    QVERIFY(loginFieldsHidden);
    QCOMPARE(chosen, QStringLiteral("Homologação"));
    QVERIFY(!programHasEnded());
    QVERIFY(ui->shown().isEmpty());
}

void tst_Security::choiceModeCancelEndsWithoutDatabase()
{
    // Guards against "&Cancelar" going on to open a connection (or touching the database).
    ScriptedUserInterface::Installation ui;
    whenLoginWindowShows([](frmLoginInterno& form) { form.cmdCancela->click(); });
    bool unwound = false;
    try {
        ChooseDataSourceInLoginWindow({QStringLiteral("A"), QStringLiteral("B")});
    } catch (const ProgramEnded&) {
        unwound = true;
    }
    QVERIFY(unwound);
    QVERIFY(programHasEnded());
    QVERIFY(!OraDatabase());
    QVERIFY(ui->shown().isEmpty());
}

void tst_Security::foldersShownInLinesOfFixedWidth()
{
    // Guards against long folder paths overflowing the labels of the login window.
    const QString folder = QStringLiteral("/OPT/") + QString(95, QLatin1Char('x'));
    const QStringList update = frmLoginInterno::updateFolderText(folder).split(QLatin1Char('\n'));
    QCOMPARE(update.size(), 3);
    QCOMPARE(update[0].size(), 35);
    QCOMPARE(update[1].size(), 35);
    QCOMPARE(update[2].size(), 30);
    QVERIFY(update[0].startsWith(QStringLiteral("/opt/")));
    const QString program = frmLoginInterno::programFolderText(folder + QString(50, QLatin1Char('y')));
    QCOMPARE(program.section(QLatin1Char('\n'), 0, 0).size(), 42);
    QCOMPARE(program.section(QLatin1Char('\n'), 1).size(), 85);
}

void tst_Security::auditWrittenOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("securityOff");
    QTest::addColumn<QString>("registraLog");
    QTest::addColumn<bool>("written");
    QTest::newRow("security on, log asked") << "N" << "S" << true;
    QTest::newRow("security off") << "S" << "S" << false;
    QTest::newRow("log not asked") << "N" << "N" << false;
}

void tst_Security::auditWrittenOnlyWhenAsked()
{
    // Guards against audit rows written while the suite's security is off or the policy
    // does not ask for them, or missing when it does.
    QFETCH(QString, securityOff);
    QFETCH(QString, registraLog);
    QFETCH(bool, written);
    ScriptedUserInterface::Installation ui;
    admin::SqliteFile file(m_path);
    file.exec(QStringLiteral("DELETE FROM TVK_SOX_LOG"));
    file.exec(QStringLiteral("UPDATE TVK_PARAMETRO_SISTEMA SET VALOR = '%1' WHERE NOME = 'SEGURANCA_DESATIVADA'")
                  .arg(securityOff));
    file.exec(QStringLiteral("UPDATE TVK_PARAMETRO_SEGURANCA SET REGISTRA_LOG = '%1'").arg(registraLog));
    QVERIFY(ldCreateSession(QStringLiteral("sqlite:") + m_path, QStringLiteral("KALMOR/Segredo1"), false));
    WriteAuditLog(QStringLiteral("DEMO"), AuditEvent::LoginAccepted);
    QCOMPARE(file.scalar(QStringLiteral("SELECT count(*) FROM TVK_SOX_LOG")).toInt(), written ? 1 : 0);
    QVERIFY(ui->shown().isEmpty());
    file.exec(QStringLiteral("UPDATE TVK_PARAMETRO_SISTEMA SET VALOR = 'N' WHERE NOME = 'SEGURANCA_DESATIVADA'"));
    file.exec(QStringLiteral("UPDATE TVK_PARAMETRO_SEGURANCA SET REGISTRA_LOG = 'S'"));
}

void tst_Security::auditFieldsScrambledAndCut()
{
    // Guards against audit fields stored readable, in another scramble than the suite's,
    // uncut, or changed by quotes in what the user typed.
    ScriptedUserInterface::Installation ui;
    admin::SqliteFile file(m_path);
    file.exec(QStringLiteral("DELETE FROM TVK_SOX_LOG"));
    QVERIFY(ldCreateSession(QStringLiteral("sqlite:") + m_path, QStringLiteral("KALMOR/Segredo1"), false));
    const QString user = QStringLiteral("O'BRIEN'); DELETE FROM TVK_SOX_LOG; --");
    const QString before = QString(2000, u'á') + QString(2000, u'z');
    WriteAuditLog(user, AuditEvent::LoginRefused, QStringLiteral("regra"), before, QStringLiteral("para"),
                  QStringLiteral("<x/>"));
    QVERIFY(ui->shown().isEmpty());
    admin::SqliteStatement row = file.prepare(QStringLiteral(
        "SELECT USUARIO_LOGADO, EVENTO, NOME_REGRA, CONTEUDO_DE, CONTEUDO_PARA, CONTEUDO_XML FROM TVK_SOX_LOG"));
    QVERIFY(row.next());
    const auto scrambled = [](const QString& text) { return ScrambleText(text, TextScramble::kPasswordSeed); };
    QCOMPARE(row.value(0).toString(), scrambled(user));
    QCOMPARE(row.value(1).toString(), scrambled(QStringLiteral("2")));
    QCOMPARE(row.value(2).toString(), scrambled(QStringLiteral("regra")));
    QVERIFY(scrambled(before).size() > 3200);
    QCOMPARE(row.value(3).toString(), scrambled(before).left(3200));
    QCOMPARE(row.value(4).toString(), scrambled(QStringLiteral("para")));
    QCOMPARE(row.value(5).toString(), scrambled(QStringLiteral("<x/>")));
    QVERIFY(!row.value(0).toString().contains(QStringLiteral("BRIEN")));
    QVERIFY(!row.next());
}

QTEST_MAIN(tst_Security)
#include "tst_Security.moc"
