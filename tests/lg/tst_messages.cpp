// Messages, questions, error reports and the handler guard, through the scripted user
// interface.

#include "lg/HandlerGuard.h"
#include "lg/Messages.h"

#include "ScriptedUserInterface.h"

#include <QApplication>
#include <QCursor>
#include <QtTest>

#include <new>
#include <stdexcept>

using namespace kalmor;
using kalmor::test::ScriptedUserInterface;
using kalmor::test::ShownThing;

// Registered so that BoxIcon and BoxAnswer can be used as QTest data columns below.
Q_DECLARE_METATYPE(kalmor::BoxIcon)
Q_DECLARE_METATYPE(kalmor::BoxAnswer)

namespace {

// An interface whose every window fails, as a broken real window might.
class FailingUserInterface final : public UserInterface {
public:
    // The methods throw different kinds of value: a std::exception, VbError in two methods and a
    // plain int. This covers each way a report can fail.
    BoxAnswer showBox(const BoxRequest&) override { throw std::runtime_error("box failed"); }
    std::optional<QString> inputBox(const InputRequest&) override { throw VbError(5, "x"); }
    void showServerError(const ServerErrorReport&) override { throw VbError(91, "x"); }
    void showUnexpectedError(const UnexpectedErrorReport&) override { throw 1; }
};

} // namespace

class TestMessages : public QObject {
    Q_OBJECT

private:
    // Held through a pointer so that init builds a fresh installation and cleanup can read its
    // unexpected list before destroying it.
    std::unique_ptr<ScriptedUserInterface::Installation> ui;

private slots:
    void init()
    {
        ui = std::make_unique<ScriptedUserInterface::Installation>();
        // Clears the program-ended state that EndProgram sets, so each test starts with the
        // program still running.
        resetProgramEnd();
    }
    void cleanup()
    {
        // Read before reset, because the record goes away together with the installation.
        const auto unexpected = (*ui)->unexpected();
        ui.reset();
        // Pops every override cursor left on the stack, so a busy pointer cannot carry over into
        // the next test.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        // Fails on any box shown without a scripted answer and names the first such box in the
        // failure message.
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.value(0).describe()));
    }

    void messageKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<BoxIcon>("icon");
        QTest::addColumn<bool>("systemModal");
        // Kinds 0 and 9 both give a notice without an icon. Only kind 1, the error report, has the
        // upper-case "ERRO" title and is system-modal.
        QTest::newRow("0 notice") << 0 << "Informação" << BoxIcon::None << false;
        QTest::newRow("1 error report") << 1 << "ERRO" << BoxIcon::Critical << true;
        QTest::newRow("2 warning") << 2 << "Aviso" << BoxIcon::Exclamation << false;
        QTest::newRow("3 information") << 3 << "Informação" << BoxIcon::Information << false;
        QTest::newRow("4 error") << 4 << "Erro" << BoxIcon::Critical << false;
        QTest::newRow("unknown kind as notice") << 9 << "Informação" << BoxIcon::None << false;
    }
    void messageKinds()
    {
        // Guards against a kind showing the wrong title, icon or modality, or extra buttons.
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(BoxIcon, icon);
        QFETCH(bool, systemModal);
        (*ui)->answer(BoxAnswer::Ok);
        lgMessage(QStringLiteral("Texto ç"), kind);
        const BoxRequest& box = (*ui)->last().box;
        QCOMPARE(box.text, QStringLiteral("Texto ç"));
        QCOMPARE(box.title, title);
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.systemModal, systemModal);
        QCOMPARE(box.buttons, BoxButtons::Ok);
    }

    void askYesNo_data()
    {
        QTest::addColumn<bool>("yesIsDefault");
        QTest::addColumn<BoxAnswer>("answer");
        QTest::addColumn<BoxAnswer>("expectedDefault");
        QTest::addColumn<bool>("result");
        QTest::newRow("yes default, yes") << true << BoxAnswer::Yes << BoxAnswer::Yes << true;
        // With No as the default, Enter is scripted as answering No, and the call returns false.
        QTest::newRow("no default, Enter answers No") << false << BoxAnswer::No << BoxAnswer::No << false;
        // A box closed without Yes or No, scripted as None, counts as false.
        QTest::newRow("closed another way") << true << BoxAnswer::None << BoxAnswer::Yes << false;
    }
    void askYesNo()
    {
        // Guards against the wrong default button (Enter answering Yes) or a wrong result.
        QFETCH(bool, yesIsDefault);
        QFETCH(BoxAnswer, answer);
        QFETCH(BoxAnswer, expectedDefault);
        QFETCH(bool, result);
        (*ui)->answer(answer);
        QCOMPARE(lgAskYesNo(QStringLiteral("Gravar?"), yesIsDefault), result);
        const BoxRequest& box = (*ui)->last().box;
        QCOMPARE(box.title, QStringLiteral("Pergunta"));
        QCOMPARE(box.icon, BoxIcon::Question);
        QCOMPARE(box.buttons, BoxButtons::YesNo);
        QCOMPARE(box.defaultButton, expectedDefault);
    }

    void askYesNoCancel_data()
    {
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<BoxAnswer>("answer");
        QTest::addColumn<BoxAnswer>("expectedDefault");
        QTest::addColumn<int>("result");
        QTest::newRow("default yes, yes") << 1 << BoxAnswer::Yes << BoxAnswer::Yes << 1;
        QTest::newRow("default no, no") << 2 << BoxAnswer::No << BoxAnswer::No << 2;
        QTest::newRow("default cancel, Escape") << 3 << BoxAnswer::Cancel << BoxAnswer::Cancel << 3;
        // A default outside 1 to 3 makes Cancel the default button; the result still follows the
        // answer, here Yes gives 1.
        QTest::newRow("other default is cancel") << 0 << BoxAnswer::Yes << BoxAnswer::Cancel << 1;
        // Any answer other than Yes, No or Cancel gives 0.
        QTest::newRow("any other answer is 0") << 1 << BoxAnswer::Ok << BoxAnswer::Yes << 0;
    }
    void askYesNoCancel()
    {
        // Guards against Escape not giving 3, or a wrong default button.
        QFETCH(int, defaultButton);
        QFETCH(BoxAnswer, answer);
        QFETCH(BoxAnswer, expectedDefault);
        QFETCH(int, result);
        (*ui)->answer(answer);
        QCOMPARE(lgAskYesNoCancel(QStringLiteral("Salvar alterações?"), defaultButton), result);
        const BoxRequest& box = (*ui)->last().box;
        QCOMPARE(box.title, QStringLiteral("Pergunta"));
        QCOMPARE(box.buttons, BoxButtons::YesNoCancel);
        QCOMPARE(box.defaultButton, expectedDefault);
    }

    void substitute_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << "Entre o critério de pesquisa para <p>" << "Sigla"
                             << "Entre o critério de pesquisa para Sigla";
        // Only the first "<p>" is replaced, and later ones stay.
        QTest::newRow("second stays") << "<p> de <p>" << "3" << "3 de <p>";
        QTest::newRow("none drops value") << "Sem marcador" << "x" << "Sem marcador";
        // Matching is case-sensitive, so "<P>" is skipped and the lower-case one is replaced.
        QTest::newRow("case-sensitive") << "<P> e <p>" << "1" << "<P> e 1";
        // Replacing the first "<p>" with "<p>" must finish after one substitution; the result
        // reads the same as the input.
        QTest::newRow("value with placeholder") << "a <p> b <p>" << "<p>" << "a <p> b <p>";
        QTest::newRow("empty text") << "" << "x" << "";
    }
    void substitute()
    {
        // Guards against replacing every placeholder or the wrong one.
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(lgSubstitute(text, value), expected);
    }

    void reportError_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("title"); // empty: no box at all
        QTest::addColumn<QString>("text");
        // The report reads "Erro VB", then the number and the description, then the location as
        // module/routine in parentheses.
        QTest::newRow("plain") << 91 << "Objeto não definido" << "ERRO"
                               << "Erro VB 91 Objeto não definido (Localização: LDLOV.FRM/cmdOK_Click)";
        // For 440 the "Erro VB" prefix and number are left out, and the description appears as it
        // is.
        QTest::newRow("440 unchanged") << 440 << "ORA-00942: table or view does not exist" << "ERRO"
                                       << "ORA-00942: table or view does not exist (Localização: LDLOV.FRM/cmdOK_Click)";
        // 449 ignores the description and shows a fixed notice under the "Informação" title.
        QTest::newRow("449 notice") << 449 << "anything" << "Informação"
                                    << " Registro esta em modo de edição, finalize o processo para prosseguir. ";
        // 32767 shows nothing at all; an empty title marks a row where no box is expected.
        QTest::newRow("32767 silent") << 32767 << "already shown" << "" << "";
        // Written as -2147483647 - 1 to reach the lowest int without an out-of-range literal. "%1
        // %2" must appear literally, not be treated as argument markers.
        QTest::newRow("negative, empty, percent") << -2147483647 - 1 << "%1 %2" << "ERRO"
                                                  << "Erro VB -2147483648 %1 %2 (Localização: LDLOV.FRM/cmdOK_Click)";
    }
    void reportError()
    {
        // Guards against a wrong report text or title, a box for 32767, or the busy
        // pointer staying on while the report is up.
        QFETCH(int, number);
        QFETCH(QString, description);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Pushed twice, so restoring once would leave the busy pointer on; the report must clear
        // the whole stack.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        bool pointerWasDefault = false;
        if (!title.isEmpty())
            (*ui)->answerWith([&](const ShownThing&) { pointerWasDefault = !QGuiApplication::overrideCursor(); });
        lgReportError(QStringLiteral("LDLOV.FRM"), QStringLiteral("cmdOK_Click"), number, description);
        // Cleared even in the silent 32767 case, where no box is shown.
        QVERIFY(!QGuiApplication::overrideCursor());
        if (title.isEmpty()) {
            QVERIFY((*ui)->shown().isEmpty());
            return;
        }
        QVERIFY(pointerWasDefault);
        QCOMPARE((*ui)->shown().size(), 1);
        QCOMPARE((*ui)->last().box.title, title);
        QCOMPARE((*ui)->last().box.text, text);
    }

    void serverErrorPassesReport()
    {
        // Guards against losing the statement or shifting the 0-based position on the way
        // to the server error window.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        (*ui)->acknowledge();
        // The final 9 must arrive as errorPosition unchanged, with no shift between 0-based and
        // 1-based counting.
        lgServerError(QStringLiteral("LD.BAS"), QStringLiteral("ldTransactionCommit"), 1,
                      QStringLiteral("ORA-00001: unique constraint (OBR.PK) violated"),
                      QStringLiteral("SELECT X FROM T"), 9);
        QVERIFY(!QGuiApplication::overrideCursor());
        const ShownThing& shown = (*ui)->last();
        QCOMPARE(shown.kind, ShownThing::ServerError);
        QCOMPARE(shown.serverError.moduleFile, QStringLiteral("LD.BAS"));
        QCOMPARE(shown.serverError.routine, QStringLiteral("ldTransactionCommit"));
        QCOMPARE(shown.serverError.errorNumber, 1);
        QCOMPARE(shown.serverError.errorText, QStringLiteral("ORA-00001: unique constraint (OBR.PK) violated"));
        QCOMPARE(shown.serverError.sqlText, QStringLiteral("SELECT X FROM T"));
        QCOMPARE(shown.serverError.errorPosition, 9);
    }

    void reportsNeverThrow()
    {
        // Guards against an error report failing inside an error handler (and out of a slot).
        auto previous = installUserInterface(std::make_unique<FailingUserInterface>());
        lgReportError(QString(), QString(), 5, QString());
        lgServerError(QString(), QString(), 0, QString(), QString(), -1);
        // The body throws, and then the report itself throws too; neither exception may leave
        // lgHandle.
        lgHandle("M", "r", [] { throw VbError(5, "x"); });
        installUserInterface(std::move(previous));
    }

    void handleReportsWithLocation_data()
    {
        QTest::addColumn<int>("kind"); // what the body throws
        QTest::addColumn<QString>("text");
        // The descriptions are the Portuguese ones of the numbers, whatever the C++ type.
        QTest::newRow("VbError") << 0 << "Erro VB 13 Tipos incompatíveis (Localização: KALMOR.FRM/cmdSave_Click)";
        // The what() text of a std::exception is added in parentheses after the 440 description.
        QTest::newRow("std::exception as 440")
            << 1 << "Erro de automação (disk gone) (Localização: KALMOR.FRM/cmdSave_Click)";
        // Kind 2 reaches the final throw of VbError 32767, which gives no box.
        QTest::newRow("already reported") << 2 << "";
        QTest::newRow("memory exhausted")
            << 3 << "Erro VB 7 Memória insuficiente (Localização: KALMOR.FRM/cmdSave_Click)";
        // A thrown int has no text, so only the 440 description is shown.
        QTest::newRow("anything else as 440") << 4 << "Erro de automação (Localização: KALMOR.FRM/cmdSave_Click)";
    }
    void handleReportsWithLocation()
    {
        // Guards against a handler failure being lost, reported without its location, or
        // an exception escaping the guard.
        QFETCH(int, kind);
        QFETCH(QString, text);
        if (!text.isEmpty())
            (*ui)->answer(BoxAnswer::Ok);
        // lgHandle returns false whenever the body throws, whatever was thrown.
        const bool ok = lgHandle("KALMOR.FRM", "cmdSave_Click", [kind] {
            if (kind == 0)
                throw VbError(VbErr::TypeMismatch);
            if (kind == 1)
                throw std::runtime_error("disk gone");
            if (kind == 3)
                throw std::bad_alloc();
            if (kind == 4)
                throw 42;
            // Reached for kind 2 and for any kind not tested above.
            throw VbError(32767, "silent");
        });
        QVERIFY(!ok);
        if (text.isEmpty())
            QVERIFY((*ui)->shown().isEmpty());
        else
            QCOMPARE((*ui)->last().box.text, text);
    }

    void handleKeepsProgramEndQuiet()
    {
        // Guards against the end of the program being reported as an error.
        QVERIFY(!lgHandle("KALMOR.FRM", "Form_Unload", [] { EndProgram(0); }));
        QVERIFY(programHasEnded());
        QVERIFY((*ui)->shown().isEmpty());
        // Cleared here as well as in init, so no later step of this test sees the ended state.
        resetProgramEnd();
    }

    void handleOrGivesNeutral()
    {
        // Guards against a failed routine handing back a half-made result.
        QCOMPARE(lgHandleOr("LD.BAS", "ldNextKey", 42, [] { return 7; }), 7);
        (*ui)->answer(BoxAnswer::Ok);
        // On failure the report is shown and the fallback -1 is returned.
        QCOMPARE(lgHandleOr("LD.BAS", "ldNextKey", -1, []() -> int { throw VbError(VbErr::Overflow); }), -1);
        QCOMPARE((*ui)->last().box.text, QStringLiteral("Erro VB 6 Estouro (Localização: LD.BAS/ldNextKey)"));
    }

    void handleSqlChoosesReport_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("serverNumber");
        QTest::addColumn<bool>("callbackFails");
        QTest::addColumn<bool>("serverWindow");
        QTest::newRow("440 with server error") << 440 << 942 << false << true;
        QTest::newRow("440 without server error") << 440 << 0 << false << false;
        QTest::newRow("other error ignores server") << 91 << 942 << false << false;
        QTest::newRow("callback fails") << 440 << 942 << true << false;
    }
    void handleSqlChoosesReport()
    {
        // Guards against a server error shown as a plain report (losing the statement), or
        // a plain failure shown in the server error window.
        QFETCH(int, number);
        QFETCH(int, serverNumber);
        QFETCH(bool, callbackFails);
        QFETCH(bool, serverWindow);
        // Gives the server's error number, text and position for the report, or throws when
        // callbackFails is set.
        const ServerErrorSource source = [=]() -> ServerErrorDetails {
            if (callbackFails)
                throw std::runtime_error("no database");
            return {serverNumber, QStringLiteral("ORA-00942: table or view does not exist"), 14};
        };
        (*ui)->answer(BoxAnswer::Ok);
        QString sql;
        // sql is captured by reference and set inside the body before it throws, so the server
        // window must show the statement as it stood at the failure.
        lgHandleSql("LD.BAS", "ldExecute", source, sql, [&] {
            sql = QStringLiteral("SELECT * FROM NADA");
            throw VbError(number, QStringLiteral("failure"));
        });
        const ShownThing& shown = (*ui)->last();
        // The server window is expected only for error 440 with a non-zero server number from a
        // source that does not throw; every other row expects the plain report with its location.
        if (serverWindow) {
            QCOMPARE(shown.kind, ShownThing::ServerError);
            QCOMPARE(shown.serverError.errorNumber, serverNumber);
            QCOMPARE(shown.serverError.sqlText, QStringLiteral("SELECT * FROM NADA"));
            QCOMPARE(shown.serverError.errorPosition, 14);
        } else {
            QCOMPARE(shown.kind, ShownThing::Box);
            QVERIFY(shown.box.text.endsWith(QStringLiteral("(Localização: LD.BAS/ldExecute)")));
        }
    }
};

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
