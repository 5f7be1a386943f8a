// The options and about windows as users reach them: from the main window's menu in the
// program start-up assembles, on the demo database (SQLite, and PostgreSQL when
// $KALMOR_TEST_PG names a server).

#include "MainWindowControls.h"
#include "ProgramRun.h"

#include "diag/frmlgAbout.h"
#include "dialogs/frmlgOptions.h"
#include "lg/Hints.h"
#include "platform/Codepage.h"
#include "platform/Places.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace kalmor;
using namespace kalmor::test;

namespace {

// The name a screen reader (and the acceptance run, through the accessibility bus) reads.
QString accessibleName(QObject* object)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The names of an accessible's children, as the bus lists them.
QStringList childNames(QObject* object)
{
    QStringList names;
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object))
        for (int i = 0; i < accessible->childCount(); ++i)
            names << accessible->child(i)->text(QAccessible::Name);
    return names;
}

} // namespace

class tst_MenuWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        addEngineRows();
    }
    void cleanupTestCase() { DemoTemplate::release(); }
    void init();
    void cleanup();

    void optionsFromTheMenu();
    void aboutFromTheMenuSavesANote();

private:
    // Starts the program and leaves its first question (the establishment) unanswered.
    frmKALMOR* started()
    {
        ModalSteps steps;
        ProgramRun::criterion(steps, QString());
        run->start();
        frmKALMOR* w = ProgramRun::window();
        if (!w || !waitUntil([&] { return steps.finished(); }))
            return nullptr;
        return ProgramRun::activated(w);
    }

    std::unique_ptr<ProgramRun> run;
};

void tst_MenuWindows::init()
{
    KALMOR_SKIP_UNAVAILABLE_ENGINE();
    lgResetHints();
    run = std::make_unique<ProgramRun>(engineOfRow());
}

void tst_MenuWindows::cleanup()
{
    if (!run)
        return;
    const QList<ShownThing> unexpected = run->ui->unexpected();
    const QString stray = run->strayWindows();
    run.reset();
    lgResetHints();
    QVERIFY2(stray.isEmpty(), qPrintable(QStringLiteral("windows nobody expected: ") + stray));
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.value(0).describe()));
}

void tst_MenuWindows::optionsFromTheMenu()
{
    // Guards against a menu item that opens nothing, and options that the program's hint
    // timer and RURE.INI do not receive.
    frmKALMOR* w = started();
    QVERIFY(w);
    const MainWindowControls c(w);
    QVERIFY(childNames(w->menuBar()).contains(QStringLiteral("Opções")));
    QStringList names;
    ModalSteps steps;
    steps.then<frmlgOptions>([&](frmlgOptions& o) {
        names << accessibleName(&o) << accessibleName(o.optHTShort) << accessibleName(o.cmdOK);
        QVERIFY(o.optHTOff->isChecked());
        QTest::mouseClick(o.optHTShort, Qt::LeftButton);
        QTest::mouseClick(o.cmdOK, Qt::LeftButton);
    });
    c.mnuOptions->trigger();
    QVERIFY(waitUntil([&] { return steps.finished(); }));
    QVERIFY2(steps.problem().isEmpty(), qPrintable(steps.problem()));
    QCOMPARE(names, (QStringList{"Opções", "Espera curta", "OK"}));
    QCOMPARE(lgOptions().HintTimerDelay, qint16(250));
    QCOMPARE(lgHintTimer().interval(), 250);
    QCOMPARE(PrivateProfile::readText(QStringLiteral("RURE.INI"), QStringLiteral("General"),
                                      QStringLiteral("HintTimerDelay"), QString(), 128),
             QStringLiteral("250"));

    // The same window again, starting from what OK kept.
    ModalSteps again;
    again.then<frmlgOptions>([](frmlgOptions& o) {
        QVERIFY(o.optHTShort->isChecked());
        QTest::keyClick(&o, Qt::Key_Escape);
    });
    c.mnuOptions->trigger();
    QVERIFY(waitUntil([&] { return again.finished(); }));
    QVERIFY2(again.problem().isEmpty(), qPrintable(again.problem()));
}

void tst_MenuWindows::aboutFromTheMenuSavesANote()
{
    // Guards against an opener the program never installs, an about window on another
    // session than the program's, and a note that does not reach the notes file.
    frmKALMOR* w = started();
    QVERIFY(w);
    const MainWindowControls c(w);
    QVERIFY(childNames(w->menuBar()).contains(QStringLiteral("Ajuda")));
    QVERIFY(childNames(c.mnuHelp).contains(QStringLiteral("Sobre...")));
    QString connect, version;
    QStringList names;
    int revisions = 0;
    ModalSteps steps;
    steps.then<frmlgAbout>([&](frmlgAbout& a) {
        names << accessibleName(&a) << accessibleName(a.optAbout[2]) << accessibleName(a.txtDescCurta)
              << accessibleName(a.cmdGravar) << accessibleName(a.cmdSair);
        connect = a.lblConnect->text();
        version = a.lblVersionOra->text();
        revisions = a.dbgVersao->rowCount();
        QTest::mouseClick(a.optAbout[2], Qt::LeftButton);
        QTest::keyClicks(a.txtDescCurta, QStringLiteral("Menu "));
        a.txtDescCurta->insert(QStringLiteral("sem ação"));
        QTest::mouseClick(a.cmdGravar, Qt::LeftButton);
        QTest::mouseClick(a.cmdSair, Qt::LeftButton);
    });
    c.mnuAbout->trigger();
    QVERIFY(waitUntil([&] { return steps.finished(); }));
    QVERIFY2(steps.problem().isEmpty(), qPrintable(steps.problem()));
    QCOMPARE(names, (QStringList{"Sobre KALMOR", "Anotações", "Descrição curta ( Max 40 caracteres)", "Gravar", "Sair"}));
    QCOMPARE(connect, QStringLiteral("Usuário:                ") + run->account() + QStringLiteral("@E2E"));
    QVERIFY2(version.startsWith(QStringLiteral("Versão Oracle:  Oracle")), qPrintable(version));
    QCOMPARE(revisions, 6);
    QFile notes(Places::programFilePath(QStringLiteral("BUGS.TXT")));
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QCOMPARE(notes.readAll(), Codepage::toWindows1252(QStringLiteral(
                                  "\"0\",\"07/03/2026 09:30\",\"KALMOR\",\"Menu sem ação\",\"\",\"\"\r\n")));
    // The program goes on with its session.
    QVERIFY(OraDatabase());
    QVERIFY(ProgramRun::window());
}

QTEST_MAIN(tst_MenuWindows)
#include "tst_MenuWindows.moc"
