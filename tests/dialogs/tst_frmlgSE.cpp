#include "dialogs/frmlgSE.h"
#include "platform/Twips.h"

#include "ScriptedUserInterface.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace kalmor;

class tst_frmlgSE : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::ScriptedUserInterface::Installation> m_ui;

    // The window as the server error report fills it.
    static std::unique_ptr<frmlgSE> filled(const QString& sql, const QString& zsPos)
    {
        auto w = std::make_unique<frmlgSE>();
        w->lblLocation->setText(QStringLiteral("LD.BAS - ldTransactionCommit"));
        w->lblErrNum->setText(QStringLiteral("942"));
        w->lblErrText->setText(QStringLiteral("ORA-00942: table or view does not exist"));
        w->setSqlText(sql);
        w->zsPos->setText(zsPos);
        w->show();
        return w;
    }

private slots:
    void init() { m_ui = std::make_unique<test::ScriptedUserInterface::Installation>(); }
    void cleanup()
    {
        // A handler that failed would have reported through a box nobody expected.
        QVERIFY2((*m_ui)->unexpected().isEmpty(), qPrintable((*m_ui)->shown().value(0).describe()));
        m_ui.reset();
    }

    // Guards against design captions showing or a control missing under its own name.
    void captionsAfterLoad_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::newRow("lblLoc") << "lblLoc" << QStringLiteral("Localização:");
        QTest::newRow("lblErrNumber") << "lblErrNumber" << QStringLiteral("Número de erro:");
        QTest::newRow("lblErrTxt") << "lblErrTxt" << QStringLiteral("Texto de Erro:");
        QTest::newRow("lblSQLStmt") << "lblSQLStmt" << QStringLiteral("Comando SQL:");
        QTest::newRow("cmdOK") << "cmdOK" << QStringLiteral("OK");
        QTest::newRow("cmdSQL") << "cmdSQL" << QStringLiteral("SQL >>");
    }
    void captionsAfterLoad()
    {
        QFETCH(QString, control);
        QFETCH(QString, caption);
        frmlgSE w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Erro do servidor"));
        QWidget* found = w.findChild<QWidget*>(control);
        QVERIFY(found);
        if (auto* label = qobject_cast<QLabel*>(found))
            QCOMPARE(label->text(), caption);
        else
            QCOMPARE(qobject_cast<QPushButton*>(found)->text(), caption);
        QVERIFY(w.cmdOK->isDefault());
        QVERIFY(w.findChild<QLineEdit*>("zsPos"));
        QVERIFY(w.findChild<QPlainTextEdit*>("txtSql"));
    }

    // Guards against the SQL button offering an empty statement, or missing for a real one.
    void sqlButtonOnlyWithStatement()
    {
        auto empty = filled(QString(), QStringLiteral("1"));
        QVERIFY(!empty->cmdSQL->isVisible());
        QVERIFY(!empty->txtSql->isVisible());
        auto withSql = filled(QStringLiteral("SELECT X FROM T"), QStringLiteral("10"));
        QVERIFY(withSql->cmdSQL->isVisible());
        QVERIFY(!withSql->txtSql->isVisible());
    }

    // Guards against the toggle drifting: after expanding and collapsing, the window and
    // its buttons must be back exactly where they were. The window's measures are outer
    // measures, title bar and borders included: the inside is smaller by the frame the
    // platform reports (the offscreen platform draws a frame of 2 pixels on every side; a
    // window manager frames the window a moment after it is shown).
    void toggleGrowsAndRestoresExactly()
    {
        auto w = filled(QStringLiteral("SELECT X FROM T"), QStringLiteral("10"));
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY2(w->frameGeometry().size() != w->size(), "the platform reports no window frame to count");
        QTRY_COMPARE(w->frameGeometry().size(), Twips::toPixels(QSize(6585, 2760)));
        const int height = w->height();
        const QRect ok = w->cmdOK->geometry();
        const QRect sql = w->cmdSQL->geometry();
        const int d = Twips::toPixelsY(2760 + 2535 + 240) - Twips::toPixelsY(2760);

        QTest::mouseClick(w->cmdSQL, Qt::LeftButton);
        QCOMPARE(w->cmdSQL->text(), QStringLiteral("SQL <<"));
        QVERIFY(w->txtSql->isVisible());
        QVERIFY(w->lblSQLStmt->isVisible());
        QCOMPARE(w->height(), height + d);
        QTRY_COMPARE(w->frameGeometry().size(), Twips::toPixels(QSize(6585, 2760 + 2535 + 240)));
        QCOMPARE(w->cmdOK->y(), ok.y() + d);
        QCOMPARE(w->cmdSQL->y(), w->cmdOK->y());
        // The statement sits between the error texts and the buttons.
        QVERIFY(w->txtSql->geometry().bottom() < w->cmdOK->y());
        QVERIFY(w->txtSql->y() > w->lblErrText->geometry().bottom());
        QVERIFY(w->cmdOK->geometry().bottom() < w->height());

        QTest::mouseClick(w->cmdSQL, Qt::LeftButton);
        QCOMPARE(w->cmdSQL->text(), QStringLiteral("SQL >>"));
        QVERIFY(!w->txtSql->isVisible());
        QVERIFY(!w->lblSQLStmt->isVisible());
        QTRY_COMPARE(w->frameGeometry().size(), Twips::toPixels(QSize(6585, 2760)));
        QCOMPARE(w->height(), height);
        QCOMPARE(w->cmdOK->geometry(), ok);
        QCOMPARE(w->cmdSQL->geometry(), sql);
    }

    // Guards against marking the wrong word: the server's position must select the word
    // it points at (or the single character, or only the caret) in the shown statement.
    void errorPositionSelection_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("zsPos");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("selected");

        const QString select = QStringLiteral("SELECT X FROM T");
        QTest::newRow("name") << select << "10" << 9 << "FROM";
        QTest::newRow("first character") << select << "1" << 0 << "SELECT";
        QTest::newRow("middle of a name") << select << "3" << 2 << "LECT";
        QTest::newRow("blank: caret only") << select << "7" << 6 << "";
        QTest::newRow("beyond the end: caret") << select << "40" << 15 << "";
        QTest::newRow("last character") << select << "15" << 14 << "T";
        QTest::newRow("bracket alone") << "SELECT COUNT(X) FROM T" << "13" << 12 << "(";
        QTest::newRow("comma alone") << "SELECT A,B FROM T" << "9" << 8 << ",";
        QTest::newRow("qualified quoted name") << "SELECT * FROM SYS.\"V$_X\".y, T" << "15" << 14
                                               << "SYS.\"V$_X\".y";
        QTest::newRow("accented letter ends a name") << QStringLiteral("SELECT CÓDIGO FROM T")
                                                     << "8" << 7 << "C";
        QTest::newRow("no position") << select << "0" << 0 << "";
        QTest::newRow("not a number") << select << "x" << 0 << "";
        // The server counts a carriage return and line feed as two characters.
        QTest::newRow("after line breaks") << "SELECT X\r\nFROM T\r\nWHERE Y = 1" << "19" << 16
                                           << "WHERE";
        QTest::newRow("at a line break") << "SELECT X\r\nFROM T" << "9" << 8 << "";
    }
    void errorPositionSelection()
    {
        QFETCH(QString, sql);
        QFETCH(QString, zsPos);
        QFETCH(int, start);
        QFETCH(QString, selected);
        auto w = filled(sql, zsPos);
        QTest::mouseClick(w->cmdSQL, Qt::LeftButton);
        const QTextCursor cursor = w->txtSql->textCursor();
        QCOMPARE(cursor.selectionStart(), start);
        QCOMPARE(cursor.selectedText(), selected);
    }

    // Guards against the statement being editable, and against the read-only box
    // swallowing Escape so the window could not be closed from the keyboard.
    void typingIntoStatementIgnored()
    {
        const QString sql = QStringLiteral("SELECT X FROM T");
        auto w = filled(sql, QStringLiteral("10"));
        QTest::mouseClick(w->cmdSQL, Qt::LeftButton);
        QTest::keyClicks(w->txtSql, QStringLiteral("abc"));
        QTest::keyClick(w->txtSql, Qt::Key_Backspace);
        QTest::keyClick(w->txtSql, Qt::Key_Delete);
        QTest::keyClick(w->txtSql, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(w->txtSql, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(w->txtSql->toPlainText(), sql);
        QCOMPARE(w->txtSql->textCursor().selectedText(), QStringLiteral("FROM"));

        QTest::keyClick(w->txtSql, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    // Guards against the window staying open: OK (by click or Enter) closes it.
    void okCloses()
    {
        auto clicked = filled(QStringLiteral("SELECT 1 FROM DUAL"), QStringLiteral("1"));
        QTest::mouseClick(clicked->cmdOK, Qt::LeftButton);
        QVERIFY(!clicked->isVisible());
        QCOMPARE(clicked->result(), int(QDialog::Accepted));

        auto entered = filled(QString(), QStringLiteral("1"));
        QTest::keyClick(entered.get(), Qt::Key_Return);
        QVERIFY(!entered->isVisible());
        QCOMPARE(entered->result(), int(QDialog::Accepted));
    }

    // Guards against the pure marking rule disagreeing with the window for plain cases.
    void errorMarkRule()
    {
        QCOMPARE(frmlgSE::errorMark(QStringLiteral("SELECT X FROM T"), 10).start, 9);
        QCOMPARE(frmlgSE::errorMark(QStringLiteral("SELECT X FROM T"), 10).length, 4);
        QCOMPARE(frmlgSE::errorMark(QString(), 1).length, 0);
        QCOMPARE(frmlgSE::errorMark(QString(), 1).start, 0);
    }
};

QTEST_MAIN(tst_frmlgSE)
#include "tst_frmlgSE.moc"
