// Reading the server's error texts: Oracle numbers, the next message, application error
// texts and constraint names.

#include "ld/ErrorText.h"

#include <QtTest>

using namespace kalmor;

namespace {
// A recursive-SQL error 604 with an application error 20005 on the next line. The data table and
// applicationErrorBehindRecursiveError both use it, so they check the same text.
const QString kRecursiveThenApp = QStringLiteral(
    "ORA-00604: error occurred at recursive SQL level 1\nORA-20005: Saldo negativo");
}

class TestErrorText : public QObject {
    Q_OBJECT

private slots:
    void oraNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("nextText");
        QTest::addColumn<int>("nextNumber");
        // ldGetOraError gives the first number, 604. ldNextOraError then rewrites the text to
        // start at the second message and sets the number to 20005.
        QTest::newRow("two messages") << kRecursiveThenApp << 604
                                      << QStringLiteral("ORA-20005: Saldo negativo") << 20005;
        // With no message after the first, the text comes back empty and the number comes back as
        // 0.
        QTest::newRow("one message") << QStringLiteral("ORA-02292: integrity constraint violated")
                                     << 2292 << QString() << 0;
        QTest::newRow("no message") << QStringLiteral("OIP-04100: no current row") << 0 << QString() << 0;
        QTest::newRow("empty") << QString() << 0 << QString() << 0;
        // "ORA-" does not open this text, so the first message found is also the one taken as the
        // next. Both calls give 1017.
        QTest::newRow("message after other words")
            << QStringLiteral("falhou: ORA-01017: invalid username/password") << 1017
            << QStringLiteral("ORA-01017: invalid username/password") << 1017;
        // A number counts only when a colon follows it, so this text gives 0 and an empty text.
        QTest::newRow("no colon after the number") << QStringLiteral("ORA-01034 ORACLE not available")
                                                   << 0 << QString() << 0;
        QTest::newRow("not a number") << QStringLiteral("ORA-XYZ: x") << 0 << QString() << 0;
        QTest::newRow("message cut short") << QStringLiteral("ORA-") << 0 << QString() << 0;
    }

    void oraNumbers()
    {
        // Guards against a wrong or crashing error number, and against ldNextOraError taking
        // the message at the very start for the next one.
        QFETCH(QString, text);
        QFETCH(int, first);
        QFETCH(QString, nextText);
        QFETCH(int, nextNumber);
        QCOMPARE(ldGetOraError(text), first);
        // The number starts at -1, so a call that never sets it fails the comparison with 0.
        int number = -1;
        // The text is changed in place, so it is compared after this call as well as the number.
        ldNextOraError(text, number);
        QCOMPARE(text, nextText);
        QCOMPARE(number, nextNumber);
    }

    void appErrorText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Only the words after "ORA-20001: " are expected, up to the line break. The ORA-06512
        // line is left out.
        QTest::newRow("followed by the raising line")
            << QStringLiteral("ORA-20001: Value too high\nORA-06512: at line 3")
            << QStringLiteral("Value too high");
        QTest::newRow("alone") << QStringLiteral("ORA-20005: Saldo negativo") << QStringLiteral("Saldo negativo");
        // Only the colon after the number splits it from the message, so "Prazo: vencido" keeps
        // its own colon.
        QTest::newRow("message with a colon")
            << QStringLiteral("ORA-20010: Prazo: vencido\nORA-06512: at \"KALMOR.P\", line 7")
            << QStringLiteral("Prazo: vencido");
        QTest::newRow("empty") << QString() << QString();
    }

    void appErrorText()
    {
        // Guards against the message losing its first letters or carrying the next line.
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ldGetAppErrorText(text), expected);
    }

    void applicationErrorBehindRecursiveError()
    {
        // Guards against losing the application's own message when the server wraps it in 604.
        QString text = kRecursiveThenApp;
        int number = 0;
        QCOMPARE(ldGetOraError(text), 604);
        // The application text below is read from the text this call advanced, not from the
        // original.
        ldNextOraError(text, number);
        QCOMPARE(number, 20005);
        QCOMPARE(ldGetAppErrorText(text), QStringLiteral("Saldo negativo"));
    }

    void constraintName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The expected name is what follows the owner's dot inside the parentheses, so the owner
        // part is dropped.
        QTest::newRow("foreign key")
            << QStringLiteral("ORA-02291: integrity constraint (OWNER.KALMOR_EST_FK) violated - parent key not found")
            << QStringLiteral("KALMOR_EST_FK");
        QTest::newRow("unique key") << QStringLiteral("ORA-00001: unique constraint (OWNER.X_UK) violated")
                                    << QStringLiteral("X_UK");
        QTest::newRow("no parentheses") << QStringLiteral("ORA-00942: table or view does not exist") << QString();
        // Without an "OWNER." part inside the parentheses, no name is returned.
        QTest::newRow("no owner") << QStringLiteral("ORA-00001: unique constraint (X_UK) violated") << QString();
        // An opening parenthesis with no closing one gives no name.
        QTest::newRow("not closed") << QStringLiteral("ORA-00001: unique constraint (OWNER.X_UK") << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void constraintName()
    {
        // Guards against a wrong constraint name, which would show the wrong plain message.
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ldGetConstraintName(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestErrorText)
#include "tst_ErrorText.moc"
