/*
 * Tests the options dialog: its captions and keyboard reach, that each showing starts from the
 * options in memory, that OK writes all four keys to RURE.INI and updates memory and the hint
 * timer, and that cancelling changes nothing. init resets the options and hints and makes a fresh
 * scripted interface and profile folder for every test. cleanup fails the test if a box nobody
 * expected appeared, then resets the same state again. Each dialog is driven modally through
 * runModal: the script acts while exec() runs, and runModal returns the problem text it collected.
 */
#include "dialogs/frmlgOptions.h"
#include "lg/Hints.h"
#include "lg/LibraryOptions.h"

#include "ModalSteps.h"
#include "ScriptedUserInterface.h"
#include "TestPlaces.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kalmor;

class tst_frmlgOptions : public QObject {
    Q_OBJECT

private:
    // Catches every box the dialog shows; cleanup reads unexpected() before releasing it.
    std::unique_ptr<test::ScriptedUserInterface::Installation> m_ui;
    // Gives each test its own profile folder, which rureIni reads, so RURE.INI starts absent.
    std::unique_ptr<test::TestPlaces> m_places;

    // Returns raw bytes so tests can compare exact CRLF line endings and key order. An absent file
    // gives an empty array, which cancelDiscards uses to prove nothing was written.
    QByteArray rureIni() const
    {
        QFile file(m_places->profileFolder() + QStringLiteral("/RURE.INI"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Shows the window modally as the main window does and lets the script act in it.
    static QString runModal(frmlgOptions& window, std::function<void(frmlgOptions&)> script)
    {
        // The script is set up before exec() blocks, since nothing after exec() runs until the
        // window closes.
        test::ModalWindow<frmlgOptions> modal(std::move(script));
        window.exec();
        return modal.problem();
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<test::ScriptedUserInterface::Installation>();
        m_places = std::make_unique<test::TestPlaces>();
        // Clearing hints and options before every test lets the expectations rely on defaults.
        // cancelDiscards checks that LibraryOptions{} leaves AutoCommit and HintTimerDelay at 0.
        lgResetHints();
        lgOptions() = LibraryOptions{};
    }
    void cleanup()
    {
        // value(0) gives the first shown box, or a default one when none was shown, as the failure
        // message.
        QVERIFY2((*m_ui)->unexpected().isEmpty(), qPrintable((*m_ui)->shown().value(0).describe()));
        m_ui.reset();
        m_places.reset();
        lgOptions() = LibraryOptions{};
        lgResetHints();
    }

    // Guards against the design captions showing, a control missing under its own name,
    // and a control a screen reader cannot name.
    void captionsAndNames()
    {
        frmlgOptions w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Opções"));
        // The '&' in each caption marks the Alt mnemonic letter, for example Alt+C for "Espera
        // &curta".
        const std::pair<const char*, const char*> captions[] = {
            {"chkAutoCommit", "&Automaticamente 'Commit' alterações pendentes"},
            {"chkCoordOnActivate", "&Apenas coordene formularios de detalhe quando ativados"},
            {"chkCloseDetailsOnDisable", "&Feche formulários de detalhe desabilitados"},
            {"optHTShort", "Espera &curta"},
            {"optHTLong", "Espera &longa"},
            {"optHTOff", "&Desligado"},
            {"cmdOK", "OK"},
            {"cmdCancel", "Cancela"},
        };
        for (const auto& [name, caption] : captions) {
            auto* button = w.findChild<QAbstractButton*>(QLatin1String(name));
            QVERIFY2(button, name);
            QCOMPARE(button->text(), QString::fromUtf8(caption));
            // TabFocus makes the control reachable by Tab for keyboard-only users.
            QVERIFY2(button->focusPolicy() & Qt::TabFocus, name);
            // The whole caption can be read, whatever the system's font.
            QVERIFY2(button->sizeHint().width() <= button->width(), name);
            // Only direct children are checked against the window's rect. A radio button inside
            // the group box has geometry relative to the box, not the window.
            if (button->parentWidget() == &w)
                QVERIFY2(w.rect().contains(button->geometry()), name);
        }
        QCOMPARE(w.findChild<QGroupBox*>(QStringLiteral("fraHT"))->title(), QStringLiteral("Texto de ajuda"));
        // The delay label stays hidden, but its text still carries the chosen delay, which the
        // tests read.
        QVERIFY(w.lblHintTimerDelay->isHidden());
        QVERIFY(w.cmdOK->isDefault());
    }

    // Guards against a window that starts from what was left in it instead of the
    // options in memory, and against the wrong button for a delay between the two offered.
    void activateSelectsDelayButton_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("button");
        // Zero means hints off. Other delays round to the nearer of 250 and 2000: halfway is
        // (250+2000)/2 = 1125, so 1124 picks short and 1125 picks long.
        QTest::newRow("fresh run") << 0 << "optHTOff";
        QTest::newRow("1 ms") << 1 << "optHTShort";
        QTest::newRow("short") << 250 << "optHTShort";
        QTest::newRow("just below halfway") << 1124 << "optHTShort";
        QTest::newRow("halfway") << 1125 << "optHTLong";
        QTest::newRow("long") << 2000 << "optHTLong";
    }
    void activateSelectsDelayButton()
    {
        QFETCH(int, delay);
        QFETCH(QString, button);
        // Set before the window is constructed, so the checked states can only come from memory at
        // activation.
        lgOptions().HintTimerDelay = qint16(delay);
        lgOptions().CoordOnActivate = 1;
        frmlgOptions w;
        const QString problem = runModal(w, [&](frmlgOptions& window) {
            QVERIFY(!window.chkAutoCommit->isChecked());
            QVERIFY(window.chkCoordOnActivate->isChecked());
            QVERIFY(!window.chkCloseDetailsOnDisable->isChecked());
            QCOMPARE(window.lblHintTimerDelay->text(), QString::number(delay));
            QVERIFY(window.findChild<QRadioButton*>(button)->isChecked());
            // Escape closes the dialog, so exec() returns and the row ends.
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Guards against OK that forgets a key, writes other values than it keeps, or leaves
    // the hint timer on the old delay. Driven by the keyboard as a user without a mouse would.
    void okSetsMemoryTimerAndRureIni()
    {
        frmlgOptions w;
        const QString problem = runModal(w, [](frmlgOptions& window) {
            window.chkAutoCommit->setFocus();
            // Space toggles the focused check box from 0 to 1.
            QTest::keyClick(window.chkAutoCommit, Qt::Key_Space);
            QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);   // Espera &curta
            // QTRY retries while events are processed, in case the choice takes effect after the
            // key event.
            QTRY_VERIFY(window.optHTShort->isChecked());
            QTRY_COMPARE(window.lblHintTimerDelay->text(), QStringLiteral("250"));
            QTest::keyClick(&window, Qt::Key_Return);
        });
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(lgOptions().AutoCommit, qint16(1));
        QCOMPARE(lgOptions().CoordOnActivate, qint16(0));
        QCOMPARE(lgOptions().CloseDetailsOnDisable, qint16(0));
        QCOMPARE(lgOptions().HintTimerDelay, qint16(250));
        QCOMPARE(lgHintTimer().interval(), 250);
        // Exact file contents: the [General] section, then all four keys in fixed order, each
        // ending in CRLF.
        QCOMPARE(rureIni(), QByteArray("[General]\r\nAutoCommit=1\r\nCoordOnActivate=0\r\n"
                                       "CloseDetailsOnDisable=0\r\nHintTimerDelay=250\r\n"));
        QVERIFY(w.isHidden());

        // Turning hints off stops the timer for the next hint.
        const QString second = runModal(w, [](frmlgOptions& window) {
            QVERIFY(window.chkAutoCommit->isChecked());
            QVERIFY(window.optHTShort->isChecked());
            window.optHTOff->click();
            window.cmdOK->click();
        });
        QVERIFY2(second.isEmpty(), qPrintable(second));
        QCOMPARE(lgOptions().HintTimerDelay, qint16(0));
        // With delay 0 the timer must not run, rather than firing at interval 0.
        QVERIFY(!lgHintTimer().isActive());
        QVERIFY(rureIni().contains("HintTimerDelay=0\r\n"));
    }

    // Guards against a cancelled showing leaking into memory, RURE.INI or the next showing.
    void cancelDiscards_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancela") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelDiscards()
    {
        QFETCH(bool, escape);
        frmlgOptions w;
        QString problem = runModal(w, [&](frmlgOptions& window) {
            window.chkAutoCommit->click();
            window.optHTLong->click();
            // Choosing long shows 2000 at once, before any OK.
            QCOMPARE(window.lblHintTimerDelay->text(), QStringLiteral("2000"));
            if (escape)
                QTest::keyClick(&window, Qt::Key_Escape);
            else
                window.cmdCancel->click();
        });
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(lgOptions().AutoCommit, qint16(0));
        QCOMPARE(lgOptions().HintTimerDelay, qint16(0));
        // Cancelling must not even create RURE.INI.
        QVERIFY(rureIni().isEmpty());
        // A second showing of the same object must reload from memory and drop the clicks that
        // were cancelled.
        problem = runModal(w, [](frmlgOptions& window) {
            QVERIFY(!window.chkAutoCommit->isChecked());
            QVERIFY(window.optHTOff->isChecked());
            QCOMPARE(window.lblHintTimerDelay->text(), QStringLiteral("0"));
            window.cmdCancel->click();
        });
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Guards against OK writing only what changed.
    void okWithoutChangeWritesAllFour()
    {
        // Values are set in memory only; OK with no edits must still write all four keys,
        // AutoCommit=0 included.
        lgOptions().CloseDetailsOnDisable = 1;
        lgOptions().HintTimerDelay = 2000;
        frmlgOptions w;
        const QString problem = runModal(w, [](frmlgOptions& window) { window.cmdOK->click(); });
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(rureIni(), QByteArray("[General]\r\nAutoCommit=0\r\nCoordOnActivate=0\r\n"
                                       "CloseDetailsOnDisable=1\r\nHintTimerDelay=2000\r\n"));
    }
};

// QTEST_MAIN creates the application and runs each slot. The .moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(tst_frmlgOptions)
#include "tst_frmlgOptions.moc"
