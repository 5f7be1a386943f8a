// The Edit menu's Cut, Copy and Paste with real controls and the real clipboard.

#include "lg/EditMenu.h"
#include "util/VbError.h"

#include "ScriptedUserInterface.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

#include <functional>

using namespace kalmor;
using kalmor::test::ScriptedUserInterface;

namespace {

// A control holding "Alfa Beta" with "Beta" selected, and a way to read its text back.
struct Fixture {
    // Owned by the parent widget given to makeControl, so it is destroyed together with that
    // window when the test row ends.
    QWidget* control = nullptr;
    // Reads the text through the accessor that fits the control's class, so one comparison after
    // the command works for every kind.
    std::function<QString()> text;
};

// Builds one control per kind. "line" and "readonly" both give a QLineEdit, and any kind not
// listed falls through to a push button, which has no text selection. Every editable kind ends
// with "Beta" selected.
Fixture makeControl(const QString& kind, QWidget* parent)
{
    const QString content = QStringLiteral("Alfa Beta");
    if (kind == "line" || kind == "readonly") {
        auto* w = new QLineEdit(content, parent);
        w->setReadOnly(kind == "readonly");
        // Start 5, length 4: "Alfa " covers indices 0 to 4, so the selection covers exactly
        // "Beta".
        w->setSelection(5, 4);
        return {w, [w] { return w->text(); }};
    }
    if (kind == "text") {
        auto* w = new QTextEdit(parent);
        w->setPlainText(content);
        QTextCursor c = w->textCursor();
        c.setPosition(5);
        // The anchor stays at 5 and the cursor moves to 9, which selects indices 5 to 8, the same
        // "Beta" as setSelection(5, 4).
        c.setPosition(9, QTextCursor::KeepAnchor);
        w->setTextCursor(c);
        return {w, [w] { return w->toPlainText(); }};
    }
    if (kind == "plain") {
        auto* w = new QPlainTextEdit(content, parent);
        QTextCursor c = w->textCursor();
        c.setPosition(5);
        c.setPosition(9, QTextCursor::KeepAnchor);
        w->setTextCursor(c);
        return {w, [w] { return w->toPlainText(); }};
    }
    if (kind == "combo") {
        auto* w = new QComboBox(parent);
        // lineEdit() exists only on an editable combo box; without this call the selection two
        // lines down would have no line edit to act on.
        w->setEditable(true);
        w->setEditText(content);
        w->lineEdit()->setSelection(5, 4);
        return {w, [w] { return w->currentText(); }};
    }
    if (kind == "list combo") {
        // Left non-editable, so it has no text field to select in; it serves the paste row that
        // expects the error box.
        auto* w = new QComboBox(parent);
        w->addItem(content);
        return {w, [w] { return w->currentText(); }};
    }
    // Reached for "button" and for any other kind; its text cannot be selected, so the rows using
    // it expect the message.
    auto* w = new QPushButton(content, parent);
    return {w, [w] { return w->text(); }};
}

} // namespace

class TestEditMenu : public QObject {
    Q_OBJECT

private slots:
    // The columns are the control kind, the command, what the clipboard and the control must hold
    // afterwards, and whether exactly one error box is expected. The clipboard starts as "Gama",
    // so copy and cut leave "Beta" there, while paste keeps "Gama" and turns "Alfa Beta" into
    // "Alfa Gama".
    void commands_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("clipboardAfter");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<bool>("message");
        // The four editable kinds expect the same three outcomes, so their rows are generated in a
        // loop.
        const QStringList kinds = {"line", "text", "plain", "combo"};
        for (const QString& kind : kinds) {
            QTest::addRow("%s copy", qPrintable(kind)) << kind << "copy" << "Beta" << "Alfa Beta" << false;
            QTest::addRow("%s cut", qPrintable(kind)) << kind << "cut" << "Beta" << "Alfa " << false;
            QTest::addRow("%s paste", qPrintable(kind)) << kind << "paste" << "Gama" << "Alfa Gama" << false;
        }
        QTest::newRow("read-only copy") << "readonly" << "copy" << "Beta" << "Alfa Beta" << false;
        // On a read-only field, cut still puts "Beta" on the clipboard but leaves the text whole.
        QTest::newRow("read-only cut copies only") << "readonly" << "cut" << "Beta" << "Alfa Beta" << false;
        QTest::newRow("read-only paste") << "readonly" << "paste" << "Gama" << "Alfa Beta" << false;
        // Controls without selectable text leave the clipboard at its starting "Gama" and show the
        // message instead.
        QTest::newRow("button copy") << "button" << "copy" << "Gama" << "Alfa Beta" << true;
        QTest::newRow("button cut") << "button" << "cut" << "Gama" << "Alfa Beta" << true;
        QTest::newRow("list combo paste") << "list combo" << "paste" << "Gama" << "Alfa Beta" << true;
    }
    void commands()
    {
        // Guards against the wrong text reaching the clipboard or the control, a read-only
        // field being changed, or a control without selected text failing silently.
        QFETCH(QString, kind);
        QFETCH(QString, command);
        QFETCH(QString, clipboardAfter);
        QFETCH(QString, textAfter);
        QFETCH(bool, message);
        // For the length of this test, boxes go to the scripted interface, which records them in
        // shown() and answers them as scripted.
        ScriptedUserInterface::Installation ui;
        QWidget window;
        Fixture f = makeControl(kind, &window);
        // Set after the control exists and before the command, so every row starts from the same
        // clipboard content.
        QGuiApplication::clipboard()->setText(QStringLiteral("Gama"));
        // An answer is scripted only for rows that expect a box; the other rows instead require
        // that nothing was shown.
        if (message)
            ui->answer(BoxAnswer::Ok);

        // Any command other than "copy" or "cut" is treated as paste.
        if (command == "copy")
            lgEditCopy(f.control);
        else if (command == "cut")
            lgEditCut(f.control);
        else
            lgEditPaste(f.control);

        QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
        QCOMPARE(f.text(), textAfter);
        if (message) {
            // Exactly one box is shown, with the fixed text and the "Erro" title.
            QCOMPARE(ui->shown().size(), 1);
            QCOMPARE(ui->last().box.text,
                     QStringLiteral("Este controle não possui a propriedade 'SelText', a operação de editar foi abandonada"));
            QCOMPARE(ui->last().box.title, QStringLiteral("Erro"));
        } else {
            QVERIFY(ui->shown().isEmpty());
        }
    }

    void dateEditIgnoresPaste()
    {
        // Guards against a paste putting arbitrary text into a date field.
        ScriptedUserInterface::Installation ui;
        // In the dd-MM-yyyy format set below this date displays as "05-01-2000", which is what the
        // copy further down must produce.
        QDateEdit date(QDate(2000, 1, 5));
        date.setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        QGuiApplication::clipboard()->setText(QStringLiteral("31-12-1999"));
        // The whole displayed text is selected, so an accepted paste would replace all of it.
        date.selectAll();
        lgEditPaste(&date);
        QCOMPARE(date.date(), QDate(2000, 1, 5));

        lgEditCopy(&date); // its text can still be copied
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("05-01-2000"));
        QVERIFY(ui->shown().isEmpty());
    }

    void spinBoxUsesItsTextField()
    {
        // Guards against spin boxes being treated as controls without selected text.
        ScriptedUserInterface::Installation ui;
        QSpinBox spin;
        // The range is wide enough for 345, so only a rejected paste could keep the value at 12,
        // not clamping.
        spin.setRange(0, 9999);
        spin.setValue(12);
        // Selects "12" so that the pasted "345" replaces it instead of being inserted next to it.
        spin.selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("345"));
        lgEditPaste(&spin);
        // The value follows the edited text only after interpretText() parses it.
        spin.interpretText();
        QCOMPARE(spin.value(), 345);
        QVERIFY(ui->shown().isEmpty());
    }

    void noActiveControlGoesToHandler()
    {
        // Guards against a crash when the window has no active control; the menu
        // handler's own report takes it.
        ScriptedUserInterface::Installation ui;
        try {
            // A null control stands for a window with no active control; the call must throw a
            // VbError instead of showing a box.
            lgEditCopy(nullptr);
            QFAIL("no error raised");
        } catch (const VbError& e) {
            QCOMPARE(e.number(), VbErr::ObjectNotSet);
            QCOMPARE(e.description(),
                     QStringLiteral("A variável de objeto ou a variável do bloco With não foi definida"));
        }
        // The error is left to the caller to report, so no box may appear here.
        QVERIFY(ui->shown().isEmpty());
    }
};

QTEST_MAIN(TestEditMenu)
#include "tst_editmenu.moc"
