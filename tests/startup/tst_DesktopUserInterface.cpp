#include "startup/DesktopUserInterface.h"
#include "diag/frmErro.h"
#include "dialogs/frmlgSE.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace kalmor;

Q_DECLARE_METATYPE(kalmor::BoxButtons)
Q_DECLARE_METATYPE(kalmor::BoxAnswer)

namespace {

// Runs `act` on the modal window once it is open; a window the keys did not close is
// closed afterwards so that a failing test cannot hang. The returned flag tells whether
// that happened; it is shared with the check, which may run after the test has returned
// (when the keys closed the window, the modal loop ends before the check's turn comes).
std::shared_ptr<bool> whenModal(std::function<void(QWidget*)> act)
{
    auto stillOpen = std::make_shared<bool>(false);
    QTimer::singleShot(0, [act = std::move(act), stillOpen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        act(modal);
        QTimer::singleShot(0, [modal = QPointer<QWidget>(modal), stillOpen] {
            *stillOpen = modal && modal->isVisible();
            if (auto* dialog = qobject_cast<QDialog*>(modal.data()); dialog && dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
    });
    return stillOpen;
}

void press(QWidget* window, Qt::Key key)
{
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
}

} // namespace

class tst_DesktopUserInterface : public QObject {
    Q_OBJECT

private slots:
    // Guards against Escape or Enter answering something other than what the user sees:
    // Escape is Cancel where there is one, Enter is the default button, and a Yes/No
    // box cannot be dismissed with Escape.
    void keysAnswerBox_data()
    {
        QTest::addColumn<BoxButtons>("buttons");
        QTest::addColumn<BoxAnswer>("defaultButton");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<BoxAnswer>("answer");

        const QList<int> escape{Qt::Key_Escape};
        const QList<int> enter{Qt::Key_Return};
        QTest::newRow("yes/no/cancel escape") << BoxButtons::YesNoCancel << BoxAnswer::Yes << escape
                                              << BoxAnswer::Cancel;
        QTest::newRow("yes/no/cancel enter on No") << BoxButtons::YesNoCancel << BoxAnswer::No << enter
                                                   << BoxAnswer::No;
        QTest::newRow("yes/no/cancel enter on Cancel") << BoxButtons::YesNoCancel << BoxAnswer::Cancel
                                                       << enter << BoxAnswer::Cancel;
        QTest::newRow("yes/no enter on No") << BoxButtons::YesNo << BoxAnswer::No << enter << BoxAnswer::No;
        QTest::newRow("yes/no ignores escape") << BoxButtons::YesNo << BoxAnswer::Yes
                                               << QList<int>{Qt::Key_Escape, Qt::Key_Return} << BoxAnswer::Yes;
        QTest::newRow("ok escape") << BoxButtons::Ok << BoxAnswer::Ok << escape << BoxAnswer::Ok;
        QTest::newRow("ok/cancel escape") << BoxButtons::OkCancel << BoxAnswer::Ok << escape
                                          << BoxAnswer::Cancel;
    }
    void keysAnswerBox()
    {
        QFETCH(BoxButtons, buttons);
        QFETCH(BoxAnswer, defaultButton);
        QFETCH(QList<int>, keys);
        QFETCH(BoxAnswer, answer);

        DesktopUserInterface ui;
        const std::shared_ptr<bool> stillOpen = whenModal([&](QWidget* box) {
            for (int key : keys)
                press(box, Qt::Key(key));
        });
        BoxRequest request;
        request.text = QStringLiteral("Deseja gravar?");
        request.title = QStringLiteral("Pergunta");
        request.icon = BoxIcon::Question;
        request.buttons = buttons;
        request.defaultButton = defaultButton;
        QCOMPARE(ui.showBox(request), answer);
        QVERIFY(!*stillOpen);
    }

    // Guards against a message text being read as markup (texts carry "<p>"), and
    // against a system-modal box that other windows could cover.
    void boxShowsWhatWasAsked()
    {
        DesktopUserInterface ui;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool onTop = false;
        Qt::WindowModality modality = Qt::NonModal;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            modality = box->windowModality();
            QVERIFY(box->textFormat() == Qt::PlainText);
            box->button(QMessageBox::Ok)->click();
        });
        BoxRequest request;
        request.text = QStringLiteral("Erro <p> no campo <b>");
        request.title = QStringLiteral("ERRO");
        request.icon = BoxIcon::Critical;
        request.systemModal = true;
        QCOMPARE(ui.showBox(request), BoxAnswer::Ok);
        QCOMPARE(title, QStringLiteral("ERRO"));
        QCOMPARE(text, QStringLiteral("Erro <p> no campo <b>"));
        QCOMPARE(icon, QMessageBox::Critical);
        QVERIFY(onTop);
        QCOMPARE(modality, Qt::ApplicationModal);
    }

    // Guards against an input box that loses the typed text or treats Cancel as an answer.
    void inputBoxAnswers()
    {
        DesktopUserInterface ui;
        InputRequest request{QStringLiteral("Usuário:"), QStringLiteral("Login"), QStringLiteral("ANA")};
        whenModal([](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("JOSÉ"));
            press(w, Qt::Key_Return);
        });
        QCOMPARE(ui.inputBox(request), std::optional<QString>(QStringLiteral("JOSÉ")));
        whenModal([](QWidget* w) { press(w, Qt::Key_Escape); });
        QCOMPARE(ui.inputBox(request), std::nullopt);
    }

    // Guards against an off-by-one error position or a wrongly joined location in the
    // server error window.
    void serverErrorWindowFilled()
    {
        DesktopUserInterface ui;
        QString location, number, text, zsPos, selected;
        whenModal([&](QWidget* w) {
            auto* window = qobject_cast<frmlgSE*>(w);
            QVERIFY(window);
            location = window->lblLocation->text();
            number = window->lblErrNum->text();
            text = window->lblErrText->text();
            zsPos = window->zsPos->text();
            QTest::mouseClick(window->cmdSQL, Qt::LeftButton);
            selected = window->txtSql->textCursor().selectedText();
            QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        });
        ui.showServerError({QStringLiteral("LD.BAS"), QStringLiteral("ldTransactionCommit"), 942,
                            QStringLiteral("ORA-00942: table or view does not exist"),
                            QStringLiteral("SELECT X FROM T"), 9});
        QCOMPARE(location, QStringLiteral("LD.BAS - ldTransactionCommit"));
        QCOMPARE(number, QStringLiteral("942"));
        QCOMPARE(text, QStringLiteral("ORA-00942: table or view does not exist"));
        QCOMPARE(zsPos, QStringLiteral("10"));
        QCOMPARE(selected, QStringLiteral("FROM"));
    }

    // Guards against the stop window not opening for an unexpected failure, or not
    // returning to the caller when closed.
    void unexpectedErrorWindowShown()
    {
        DesktopUserInterface ui;
        QString simple;
        whenModal([&](QWidget* w) {
            auto* window = qobject_cast<frmErro*>(w);
            QVERIFY(window);
            simple = window->txtSimples->text();
            QTest::mouseClick(window->cmdFecha, Qt::LeftButton);
        });
        ui.showUnexpectedError({13, QStringLiteral("Tipos incompatíveis"), QStringLiteral("ReplaceString")});
        QCOMPARE(simple, QStringLiteral("Tipos incompatíveis"));
    }
};

QTEST_MAIN(tst_DesktopUserInterface)
#include "tst_DesktopUserInterface.moc"
