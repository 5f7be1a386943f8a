#include "startup/HeadlessUserInterface.h"
#include "util/ProgramEnd.h"

#include <QApplication>
#include <QTest>

using namespace kalmor;

Q_DECLARE_METATYPE(kalmor::BoxButtons)

class tst_HeadlessUserInterface : public QObject {
    Q_OBJECT

private slots:
    void init() { resetProgramEnd(); }
    void cleanup() { resetProgramEnd(); }

    // Guards against a box that waits for a person who is not there, and against a
    // question answered on the user's behalf: only a box that informs goes on; a
    // question ends the program with a failure status before any answer is used.
    void boxes_data()
    {
        QTest::addColumn<BoxButtons>("buttons");
        QTest::addColumn<bool>("ends");
        QTest::newRow("ok") << BoxButtons::Ok << false;
        QTest::newRow("ok/cancel") << BoxButtons::OkCancel << true;
        QTest::newRow("yes/no") << BoxButtons::YesNo << true;
        QTest::newRow("yes/no/cancel") << BoxButtons::YesNoCancel << true;
    }
    void boxes()
    {
        QFETCH(BoxButtons, buttons);
        QFETCH(bool, ends);
        HeadlessUserInterface ui;
        BoxRequest request;
        request.title = QStringLiteral("Pergunta");
        request.text = QStringLiteral("Deseja excluir o registro?");
        request.buttons = buttons;
        request.defaultButton = buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Yes;
        bool answered = false;
        try {
            QCOMPARE(ui.showBox(request), BoxAnswer::Ok);
            answered = true;
        } catch (const ProgramEnded& end) {
            QCOMPARE(end.exitCode, 1);
        }
        QCOMPARE(answered, !ends);
        QCOMPARE(programHasEnded(), ends);
    }

    // Guards against an input box answered with an empty text nobody typed.
    void inputBoxEndsTheProgram()
    {
        HeadlessUserInterface ui;
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, ui.inputBox({QStringLiteral("Senha:"), QStringLiteral("Senha"), {}}));
        QCOMPARE(programExitCode(), 1);
    }

    // Guards against an error report that stops a run which a person could have gone on with.
    void reportsOnlyInform()
    {
        HeadlessUserInterface ui;
        ui.showServerError({QStringLiteral("KALMOR.FRM"), QStringLiteral("KALMOR_Insert"), 1,
                            QStringLiteral("ORA-00001: restrição exclusiva"), QStringLiteral("insert"), 0});
        ui.showUnexpectedError({91, QStringLiteral("Variável de objeto não definida"), QStringLiteral("Main")});
        QVERIFY(!programHasEnded());
    }
};

QTEST_MAIN(tst_HeadlessUserInterface)
#include "tst_HeadlessUserInterface.moc"
