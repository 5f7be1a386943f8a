// What the user reads when the database refuses a write of the obligations block.

#include "ScriptedUserInterface.h"

#include "obligations/ServerErrorCheck.h"

#include <QTest>

using namespace kalmor;
using namespace kalmor::test;

// KALMOR_SrvErrCheck is expected to return -1 when it showed the user something, and 0 when the
// text holds no server error.
class tst_ServerErrorCheck : public QObject {
    Q_OBJECT

private slots:
    void messageForServerText_data();
    void messageForServerText();
    void otherErrorsGoToTheServerErrorWindow();
    void textWithoutServerErrorIsLeftToTheCaller();
};

// Each row pairs a server text with the text the box should show. Only known constraint names are
// translated; any other name under the same error number is shown raw.
void tst_ServerErrorCheck::messageForServerText_data()
{
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<QString>("shown");
    const QString uk = QStringLiteral("ORA-00001: unique constraint (KALMOR.KALMOR_KALMOR2_UK) violated");
    const QString pk = QStringLiteral("ORA-00001: unique constraint (KALMOR.KALMOR_PK) violated");
    const QString estFk =
        QStringLiteral("ORA-02291: integrity constraint (KALMOR.KALMOR_EST_FK) violated - parent key not found");
    const QString obrFk =
        QStringLiteral("ORA-02291: integrity constraint (KALMOR.KALMOR_OBRFIS_FK) violated - parent key not found");
    const QString otherFk =
        QStringLiteral("ORA-02291: integrity constraint (KALMOR.OUTRA_FK) violated - parent key not found");
    const QString generated =
        QStringLiteral("ORA-02292: integrity constraint (KALMOR.OBRGER_KALMOR_FK) violated - child record found");
    const QString otherChild =
        QStringLiteral("ORA-02292: integrity constraint (KALMOR.KALMOR_EST_FK) violated - child record found");
    // ORA-00001 is translated only for KALMOR_KALMOR2_UK; the primary key's refusal keeps the
    // server's wording.
    QTest::newRow("unique link") << uk << QStringLiteral("Record exists already with same Código Interno, ID.");
    QTest::newRow("other unique key") << pk << pk;
    QTest::newRow("establishment missing")
        << estFk << QStringLiteral("Value in Código Interno not valid.  No matching row in Estabelecimentos de uma Empresa.");
    QTest::newRow("obligation missing")
        << obrFk << QStringLiteral("Value in ID not valid.  No matching row in Obrigação Fiscal.");
    QTest::newRow("other parent key") << otherFk << otherFk;
    // The translation depends on both the number and the name: KALMOR_EST_FK is translated under
    // ORA-02291, but under ORA-02292, "child record found", it stays raw.
    QTest::newRow("generated obligations")
        << generated << QStringLiteral("Row cannot be deleted: matching Obrigações Geradas found");
    QTest::newRow("other child rows") << otherChild << otherChild;
    // For application errors only the words after the code on that line are shown; the ORA-06512
    // stack lines are dropped.
    QTest::newRow("application error")
        << QStringLiteral("ORA-20001: Período já encerrado\nORA-06512: at line 3")
        << QStringLiteral("Período já encerrado");
    // The ORA-00604 wrapper line is skipped, and the message is taken from the ORA-2000x line
    // beneath it.
    QTest::newRow("application error at a recursive level")
        << QStringLiteral("ORA-00604: error occurred at recursive SQL level 1\nORA-20002: Estabelecimento "
                          "inativo\nORA-06512: at \"KALMOR.TRG\", line 4")
        << QStringLiteral("Estabelecimento inativo");
    // A known constraint is still translated when it is wrapped in ORA-00604.
    QTest::newRow("unique link at a recursive level")
        << QStringLiteral("ORA-00604: error occurred at recursive SQL level 1\n") + uk
        << QStringLiteral("Record exists already with same Código Interno, ID.");
}

void tst_ServerErrorCheck::messageForServerText()
{
    // Guards against a known refusal shown as a raw server text or in the wrong box, and
    // against application errors losing their own words.
    QFETCH(QString, serverText);
    QFETCH(QString, shown);
    ScriptedUserInterface::Installation ui;
    // Exactly one box is expected, so one acknowledgement is queued before the call.
    ui->acknowledge();
    QCOMPARE(KALMOR_SrvErrCheck(QStringLiteral("KALMOR_Insert"), serverText, QString(), 0), qint16(-1));
    QCOMPARE(ui->shown().size(), 1);
    QCOMPARE(ui->last().kind, ShownThing::Box);
    QCOMPARE(ui->last().box.text, shown);
    QCOMPARE(ui->last().box.title, QStringLiteral("Erro"));
    QCOMPARE(ui->last().box.icon, BoxIcon::Critical);
}

void tst_ServerErrorCheck::otherErrorsGoToTheServerErrorWindow()
{
    // Guards against an unexpected server error shown as a plain message without its
    // number, location and position.
    ScriptedUserInterface::Installation ui;
    ui->acknowledge();
    const QString text = QStringLiteral("ORA-00942: table or view does not exist");
    // An unmapped error number goes to the server error window. The number is parsed from the
    // code, so "ORA-00942" gives 942, and the SQL text and position 7 are passed through
    // unchanged.
    QCOMPARE(KALMOR_SrvErrCheck(QStringLiteral("KALMOR_DeleteRow"), text, QStringLiteral("DELETE X"), 7), qint16(-1));
    QCOMPARE(ui->shown().size(), 1);
    const ServerErrorReport& r = ui->last().serverError;
    QCOMPARE(ui->last().kind, ShownThing::ServerError);
    QCOMPARE(r.moduleFile, QStringLiteral("KALMOR.FRM"));
    QCOMPARE(r.routine, QStringLiteral("KALMOR_DeleteRow"));
    QCOMPARE(r.errorNumber, 942);
    QCOMPARE(r.errorText, text);
    QCOMPARE(r.sqlText, QStringLiteral("DELETE X"));
    QCOMPARE(r.errorPosition, 7);
}

void tst_ServerErrorCheck::textWithoutServerErrorIsLeftToTheCaller()
{
    // Guards against a failure without a server error being swallowed silently.
    ScriptedUserInterface::Installation ui;
    // A text without a server error returns 0 and shows nothing, leaving the report to the caller.
    QCOMPARE(KALMOR_SrvErrCheck(QStringLiteral("KALMOR_Insert"), QStringLiteral("disk full"), QString(), 0),
             qint16(0));
    QVERIFY(ui->shown().isEmpty());
}

QTEST_MAIN(tst_ServerErrorCheck)
#include "tst_ServerErrorCheck.moc"
