// Field checks and value formatting.

#include "lg/FieldChecks.h"

#include "ScriptedUserInterface.h"

#include <QLineEdit>
#include <QtTest>

using namespace kalmor;
using kalmor::test::ScriptedUserInterface;

class TestFieldChecks : public QObject {
    Q_OBJECT

private slots:
    void checkMandatory_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("state"); // the field: "shown", "hidden" or "disabled"
        QTest::addColumn<bool>("result");
        QTest::newRow("filled") << "ABC" << "shown" << true;
        // A lone space must pass, so lgCheckMandatory tests the text without trimming it.
        QTest::newRow("single blank is a value") << " " << "shown" << true;
        QTest::newRow("empty, field focused") << "" << "shown" << false;
        // Hidden and disabled fields fail the same way; they differ only in where focus ends up,
        // which is checked below.
        QTest::newRow("empty, hidden field") << "" << "hidden" << false;
        QTest::newRow("empty, disabled field") << "" << "disabled" << false;
    }
    void checkMandatory()
    {
        // Guards against an empty required field passing, a trimmed blank failing, the
        // message missing, or focus forced onto a field that cannot take it.
        QFETCH(QString, text);
        QFETCH(QString, state);
        QFETCH(bool, result);
        ScriptedUserInterface::Installation ui;
        QWidget window;
        auto* other = new QLineEdit(&window);
        auto* field = new QLineEdit(&window);
        // Focus moves only inside a shown window, so the test waits until the window is exposed
        // before handing focus to other.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // other holds focus first, so when field cannot take focus, focus must stay here.
        other->setFocus();
        field->setVisible(state != "hidden");
        field->setEnabled(state != "disabled");
        // A box is expected only when the check fails, and its answer is scripted before the call.
        if (!result)
            ui->answer(BoxAnswer::Ok);

        // The value is passed separately from the control, so the check tests this string and not
        // the QLineEdit's own empty text.
        QCOMPARE(lgCheckMandatory(field, text, QStringLiteral("Sigla")), result);
        if (result) {
            QVERIFY(ui->shown().isEmpty());
            return;
        }
        QCOMPARE(ui->shown().size(), 1);
        // The label given as the third argument comes first, followed by ": " and the fixed
        // message.
        QCOMPARE(ui->last().box.text, QStringLiteral("Sigla: Valor deve ser digitado"));
        QCOMPARE(ui->last().box.title, QStringLiteral("Erro"));
        // Only a visible, enabled field receives focus; for a hidden or disabled one, focus stays
        // on other.
        QCOMPARE(window.focusWidget(), state == "shown" ? field : other);
        ui->answer(BoxAnswer::Ok);
        // A null control still gives false and one more box, which makes two in total.
        QVERIFY(!lgCheckMandatory(nullptr, QString(), QStringLiteral("Sigla"))); // no control: message only
        QCOMPARE(ui->shown().size(), 2);
        QVERIFY(ui->unexpected().isEmpty());
    }

    void formatValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("invalid is null") << QVariant() << QVariant(QString());
        // Both an invalid QVariant and a null int must come back as an empty QString variant, not
        // as 0.
        QTest::newRow("typed null is null") << QVariant(QMetaType::fromType<int>()) << QVariant(QString());
        QTest::newRow("date") << QVariant(QDate(2000, 1, 5)) << QVariant(QStringLiteral("05-01-2000"));
        // Only the date part of a date-time is kept, in the same dd-MM-yyyy form: 23:59 on 31
        // December 1999 stays on that day.
        QTest::newRow("date-time shows its date")
            << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59))) << QVariant(QStringLiteral("31-12-1999"));
        QTest::newRow("number unchanged") << QVariant(12.5) << QVariant(12.5);
        QTest::newRow("text unchanged") << QVariant(QStringLiteral("ISS")) << QVariant(QStringLiteral("ISS"));
        // An empty string is a value, not null, so it keeps its string type.
        QTest::newRow("empty text stays text") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
    }
    void formatValue()
    {
        // Guards against nulls shown as "0" or dates in the system's own format.
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const QVariant result = lgFormatValue(value, QVariant(QString()));
        // Types are compared on their own, so a number has to stay a number and empty text a
        // QString, not just compare equal.
        QCOMPARE(result.typeId(), expected.typeId());
        QCOMPARE(result, expected);
    }

    void fixedWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("alignment");
        QTest::addColumn<QString>("expected");
        // Width is counted in characters: "Nome" at width 6 gets two spaces, on the right for "L"
        // and on the left for "R".
        QTest::newRow("pad left-aligned") << "Nome" << 6 << "L" << "Nome  ";
        QTest::newRow("pad right-aligned") << "Nome" << 6 << "R" << "  Nome";
        // Longer text is cut to its first 6 characters, "Código", whatever the alignment.
        QTest::newRow("cut") << "Código Interno" << 6 << "L" << "Código";
        QTest::newRow("cut right-aligned") << "Código Interno" << 6 << "R" << "Código";
        QTest::newRow("exact") << "ISS" << 3 << "R" << "ISS";
        // Alignment is case-sensitive: only an upper-case "R" pads on the left.
        QTest::newRow("lower-case r is left") << "a" << 3 << "r" << "a  ";
        // A width of zero or less gives an empty string.
        QTest::newRow("zero width") << "abc" << 0 << "L" << "";
        QTest::newRow("negative width") << "abc" << -4 << "R" << "";
    }
    void fixedWidth()
    {
        // Guards against misaligned list columns: wrong padding side or length.
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, alignment);
        QFETCH(QString, expected);
        QCOMPARE(lgFixedWidth(text, width, alignment), expected);
    }

    void convertCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper with accents") << "ação fiscal 1" << 1 << "AÇÃO FISCAL 1";
        QTest::newRow("lower") << "ÉPOCA" << 2 << "época";
        // Full Unicode upper-casing turns ß into "SS"; this row requires the 6-character length to
        // stay as it is.
        QTest::newRow("ß keeps the length") << "straße" << 1 << "STRAßE";
        // Mode 1 means upper case and 2 lower case; any other mode returns the text unchanged.
        QTest::newRow("other mode unchanged") << "AbC" << 0 << "AbC";
    }
    void convertCase()
    {
        // Guards against accented letters left in lower case, or a text growing longer
        // than its field.
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        QCOMPARE(lgConvertCase(text, mode), expected);
    }

    void convertKeyCase_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("expected");
        QTest::newRow("a upper") << int('a') << 1 << int('A');
        // The code points of ç and Ç lie 0x20 apart, as the ASCII letter pairs do.
        QTest::newRow("ç upper") << 0xE7 << 1 << 0xC7;
        QTest::newRow("Ã lower") << 0xC3 << 2 << 0xE3;
        QTest::newRow("mode 0") << int('a') << 0 << int('a');
        QTest::newRow("digit") << int('7') << 1 << int('7');
        // Control codes such as Backspace (8) and Ctrl+L (12) pass through in every mode.
        QTest::newRow("Backspace") << 8 << 1 << 8;
        QTest::newRow("Ctrl+L") << 12 << 2 << 12;
        // 0x110000 is one past the last Unicode code point; codes out of range, like -1, come back
        // unchanged.
        QTest::newRow("not a character") << 0x110000 << 1 << 0x110000;
        QTest::newRow("negative") << -1 << 1 << -1;
    }
    void convertKeyCase()
    {
        // Guards against a typed accented letter staying lower case, or control keys
        // being changed.
        QFETCH(int, code);
        QFETCH(int, mode);
        QFETCH(int, expected);
        QCOMPARE(lgConvertKeyCase(code, mode), expected);
    }
};

QTEST_MAIN(TestFieldChecks)
#include "tst_fieldchecks.moc"
