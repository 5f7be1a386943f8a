// The whole program as a user meets it: started by the menu's command line on a demo
// database, the main window "Obrigações por Estabelecimento" chooses an establishment,
// walks its obligations, inserts, deletes and undoes; after each step the database, the
// record state, the indicator and the buttons are checked.

#include "MainWindowControls.h"
#include "ProgramRun.h"

#include "admin/SqliteFile.h"
#include "obligations/RecordState.h"
#include "platform/Twips.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMenu>
#include <QToolButton>

using namespace kalmor;
using namespace kalmor::test;

namespace {

struct Buttons {
    bool insert, remove, save, undo, code;
};

Buttons buttonsOf(const frmKALMOR* w)
{
    const MainWindowControls c(w);
    return {c.cmdKALMORInsert->isEnabled(), c.cmdKALMORDelete->isEnabled(),
            c.cmdKALMORSaveRecord->isEnabled(), c.cmdKALMORUndoRecord->isEnabled(), c.txtSIGLA->isEnabled()};
}

QString describe(const Buttons& b)
{
    return QStringLiteral("insert %1 delete %2 save %3 undo %4 code %5")
        .arg(b.insert).arg(b.remove).arg(b.save).arg(b.undo).arg(b.code);
}

#define COMPARE_BUTTONS(w, i, d, s, u, c) \
    QCOMPARE(describe(buttonsOf(w)), describe(Buttons{i, d, s, u, c}))

// The boxes shown, as "title: text".
QStringList boxes(const ScriptedUserInterface& ui)
{
    QStringList texts;
    for (const ShownThing& t : ui.shown())
        texts << (t.kind == ShownThing::Box ? t.box.title + QStringLiteral(": ") + t.box.text : t.describe());
    return texts;
}

// Types text key by key, accented letters too (QTest::keyClicks takes ASCII only).
void typeKeys(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, w, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, key, QString(c), Qt::NoModifier);
    }
}

// Types into the code field and leaves it for "&Gravar", as a user saving does.
void typeAndSave(frmKALMOR* w, const QString& typed)
{
    const MainWindowControls c(w);
    c.txtSIGLA->setFocus();
    QTest::keyClicks(c.txtSIGLA, typed);
    QTest::mouseClick(c.cmdKALMORSaveRecord, Qt::LeftButton);
}

} // namespace

class tst_ObligationsWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void cleanupTestCase() { DemoTemplate::release(); }
    void init();
    void cleanup();

    void firstActivationAsksAndListsInCodeOrder();
    void cancellingTheChoiceChangesNothing();
    void insertByCode_data();
    void insertByCode();
    void duplicateIsRefusedAndNothingWritten();
    void invalidOrEmptyCodeIsNotSaved();
    void deleteSelectsTheNeighbour_data();
    void deleteSelectsTheNeighbour();
    void deleteWithGeneratedObligationsIsRefused();
    void undoBeforeAndAfterTyping();
    void switchingWithPendingChanges_data();
    void switchingWithPendingChanges();
    void closingWithPendingChanges_data();
    void closingWithPendingChanges();
    void clickingAnotherRowWithPendingEntry();
    void everyHundredRowsAsks();
    void onlyGrantedEstablishmentsAreOffered();
    void permissionsHideAndRefuse();
    void codeFieldTypesUpperCaseAndGuardsReadRecords();
    void statusBarToggleAndFixedSize();
    void applicationErrorWhileSavingKeepsTheEntry();
    void vanishedRecordIsReported();
    void controlsAreNamedAndInReadingOrder();
    void userCodeCannotChangeTheStatements();

private:
    std::unique_ptr<ProgramRun> run;
    QString head;      // 250 links, the first 20 with generated obligations
    QString small;     // 3 links, none with generated obligations
    QString generated; // 3 links, the first with generated obligations
    QString unique;    // a code that no other code begins with, without its last letter
};

void tst_ObligationsWindow::initTestCase_data()
{
    addEngineRows();
}

void tst_ObligationsWindow::initTestCase()
{
    admin::SqliteFile file(DemoTemplate::instance().path());
    head = file.scalar(QStringLiteral("SELECT EST_CODIGO FROM OBR_OBR_EST GROUP BY EST_CODIGO ORDER BY count(*) DESC"))
               .toString();
    small = file.scalar(QStringLiteral(
                            "SELECT K.EST_CODIGO FROM OBR_OBR_EST K GROUP BY K.EST_CODIGO HAVING count(*) = 3 AND"
                            " NOT EXISTS (SELECT 1 FROM OBR_OBRIGACAO_GERADA G JOIN OBR_OBR_EST L ON L.ID = G.OBR_EST_ID"
                            " WHERE L.EST_CODIGO = K.EST_CODIGO) ORDER BY K.EST_CODIGO"))
                .toString();
    generated = file.scalar(QStringLiteral(
                                "SELECT L.EST_CODIGO FROM OBR_OBRIGACAO_GERADA G JOIN OBR_OBR_EST L ON L.ID = G.OBR_EST_ID"
                                " WHERE L.EST_CODIGO <> '%1'")
                                .arg(head))
                    .toString();
    unique = file.scalar(QStringLiteral(
                             "SELECT O.SIGLA FROM OBR_OBRIGACAO_FISCAL O WHERE length(O.SIGLA) > 3 AND"
                             " (SELECT count(*) FROM OBR_OBRIGACAO_FISCAL P"
                             "  WHERE substr(P.SIGLA, 1, length(O.SIGLA) - 1) = substr(O.SIGLA, 1, length(O.SIGLA) - 1)) = 1"
                             " AND O.ID NOT IN (SELECT OBRFIS_ID FROM OBR_OBR_EST WHERE EST_CODIGO = '%1')"
                             " AND O.SIGLA GLOB '*[A-Z]*' ORDER BY O.SIGLA")
                             .arg(small))
                 .toString();
    QVERIFY(!head.isEmpty() && !small.isEmpty() && !generated.isEmpty() && !unique.isEmpty());
}

void tst_ObligationsWindow::init()
{
    KALMOR_SKIP_UNAVAILABLE_ENGINE();
    run = std::make_unique<ProgramRun>(engineOfRow());
}

void tst_ObligationsWindow::cleanup()
{
    if (!run)
        return;
    const QList<ShownThing> unexpected = run->ui->unexpected();
    const QString stray = run->strayWindows();
    run.reset();
    QVERIFY2(stray.isEmpty(), qPrintable(QStringLiteral("windows nobody expected: ") + stray));
    for (const ShownThing& t : unexpected)
        qWarning("unexpected: %s", qPrintable(t.describe()));
    QVERIFY(unexpected.isEmpty());
}

void tst_ObligationsWindow::firstActivationAsksAndListsInCodeOrder()
{
    // Guards against a window that waits for a click before asking for the establishment,
    // a list out of code order, or a record indicator and buttons that do not follow the
    // row the user walks to.
    ModalSteps steps;
    QString caption;
    ProgramRun::criterion(steps, small.left(4), &caption);
    int offered = 0;
    ProgramRun::pick(steps, small, &offered);
    run->start();
    frmKALMOR* w = ProgramRun::window();
    QVERIFY(w);
    const MainWindowControls c(w);
    QTRY_VERIFY_WITH_TIMEOUT(steps.finished(), 20000);
    QVERIFY(ProgramRun::activated(ProgramRun::window()));
    QVERIFY2(steps.problem().isEmpty(), qPrintable(steps.problem()));
    QCOMPARE(caption, QStringLiteral("Entre o critério de pesquisa para Código Interno"));
    QVERIFY(offered >= 1);

    QCOMPARE(w->windowTitle(), QStringLiteral("Obrigações por Estabelecimento"));
    QCOMPARE(c.pnlUser->text(), QStringLiteral("  User:  ") + run->account() + QStringLiteral("@E2E"));
    QCOMPARE(c.pnlEST_CODIGO->text(), small);
    QVERIFY(!c.pnlMNEMONICO->text().isEmpty());
    const QStringList linked = run->linkedCodes(small);
    QCOMPARE(ProgramRun::listed(w), linked);
    QCOMPARE(w->recordState(), RecordState::DBRecord);
    QCOMPARE(c.lblRecordIndicator->text(), QStringLiteral("Registro 1 de 3"));
    QCOMPARE(c.txtSIGLA->text(), linked.at(0));
    COMPARE_BUTTONS(w, true, true, false, false, true);

    // Walking the list with the keyboard reads each row, and the focus stays in the list.
    QCOMPARE(QApplication::focusWidget(), c.lst);
    QTest::keyClick(c.lst, Qt::Key_Down);
    QCOMPARE(c.lblRecordIndicator->text(), QStringLiteral("Registro 2 de 3"));
    QCOMPARE(c.txtSIGLA->text(), linked.at(1));
    QCOMPARE(c.lblID->text(),
             run->scalar(QStringLiteral("SELECT K.ID FROM OBR_OBR_EST K JOIN OBR_OBRIGACAO_FISCAL O ON O.ID = K.OBRFIS_ID"
                                        " WHERE K.EST_CODIGO = '%1' AND O.SIGLA = '%2'")
                             .arg(small, linked.at(1)))
                 .toString());
    QVERIFY(!c.txtTITULO->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), c.lst);
    QVERIFY(run->ui->shown().isEmpty());
}

void tst_ObligationsWindow::cancellingTheChoiceChangesNothing()
{
    // Guards against a cancelled criterion or pick list clearing the window's
    // establishment and list.
    ModalSteps steps;
    ProgramRun::criterion(steps, QString());
    run->start();
    frmKALMOR* w = ProgramRun::window();
    QVERIFY(w);
    const MainWindowControls c(w);
    QTRY_VERIFY_WITH_TIMEOUT(steps.finished(), 20000);
    QVERIFY(ProgramRun::activated(ProgramRun::window()));
    QCOMPARE(w->recordState(), RecordState::Disabled);
    QCOMPARE(c.lblRecordIndicator->text(), QStringLiteral("New Record"));
    COMPARE_BUTTONS(w, false, false, false, false, false);
    QVERIFY(!c.cmdWSIGLA->isEnabled());

    QVERIFY(ProgramRun::choose(w, small));
    const QStringList before = ProgramRun::listed(w);
    ModalSteps again;
    ProgramRun::criterion(again, small);
    ProgramRun::pick(again, QString());
    QTest::mouseClick(c.cmdESTQuery, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(again.finished(), 20000);
    QVERIFY(ProgramRun::activated(ProgramRun::window()));
    QCOMPARE(c.pnlEST_CODIGO->text(), small);
    QCOMPARE(ProgramRun::listed(w), before);
    QCOMPARE(w->recordState(), RecordState::DBRecord);
}

void tst_ObligationsWindow::insertByCode_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("exact code") << QStringLiteral("exact");
    QTest::newRow("lower-case prefix of one code") << QStringLiteral("prefix");
    QTest::newRow("prefix of several codes") << QStringLiteral("shared");
    QTest::newRow("Ctrl+L") << QStringLiteral("ctrl-l");
    QTest::newRow("button beside the field") << QStringLiteral("button");
}

void tst_ObligationsWindow::insertByCode()
{
    // Guards against an insertion that writes the wrong obligation or key, places the new
    // row anywhere but right after the current one, or leaves the buttons of an entry.
    QFETCH(QString, way);
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    const QStringList before = ProgramRun::listed(w);
    // Codes not linked yet; "ISS-0000" starts nine municipal codes.
    const QString code = way == u"shared" ? QStringLiteral("ISS-00007")
                         : way == u"prefix" ? unique
                                            : QStringLiteral("ISS-00010");
    QVERIFY(!before.contains(code));
    const qint64 lastKey = run->scalar(QStringLiteral("SELECT max(ID) FROM OBR_OBR_EST")).toLongLong();

    QTest::mouseClick(c.cmdKALMORInsert, Qt::LeftButton);
    QCOMPARE(w->recordState(), RecordState::NewRecord);
    QCOMPARE(c.lblRecordIndicator->text(), QStringLiteral("New Record"));
    COMPARE_BUTTONS(w, false, false, false, true, true);
    QCOMPARE(QApplication::focusWidget(), c.txtSIGLA);

    ModalSteps steps;
    int offered = 0;
    if (way == u"exact") {
        QTest::keyClicks(c.txtSIGLA, code);
    } else if (way == u"prefix") {
        QTest::keyClicks(c.txtSIGLA, unique.left(unique.size() - 1).toLower());
    } else if (way == u"shared") {
        ProgramRun::pick(steps, code, &offered);
        QTest::keyClicks(c.txtSIGLA, QStringLiteral("ISS-0000"));
    } else {
        ProgramRun::criterion(steps, QStringLiteral("iss-0001"));
        ProgramRun::pick(steps, code, &offered);
        if (way == u"ctrl-l")
            QTest::keyClick(c.txtSIGLA, Qt::Key_L, Qt::ControlModifier);
        else
            QTest::mouseClick(c.cmdWSIGLA, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(steps.finished(), 20000);
        QVERIFY(ProgramRun::activated(ProgramRun::window()));
        QCOMPARE(c.txtSIGLA->text(), code);
        QVERIFY(!c.txtTITULO->text().isEmpty());
    }
    COMPARE_BUTTONS(w, false, false, true, true, true);
    QVERIFY(w->changed());
    QTest::mouseClick(c.cmdKALMORSaveRecord, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(steps.finished(), 20000);
    QVERIFY(ProgramRun::activated(ProgramRun::window()));
    QVERIFY2(steps.problem().isEmpty(), qPrintable(steps.problem()));
    if (way == u"shared")
        QCOMPARE(offered, 9); // ISS-00001 .. ISS-00009
    if (way == u"ctrl-l" || way == u"button")
        QCOMPARE(offered, 10); // ISS-00010 .. ISS-00019

    QCOMPARE(boxes(*run->ui), QStringList());
    QCOMPARE(run->linkedCodes(small).size(), before.size() + 1);
    QVERIFY(run->linkedCodes(small).contains(code));
    // The key comes from the sequence, beyond every key the demo data used.
    const qint64 newKey = run->scalar(QStringLiteral("SELECT ID FROM OBR_OBR_EST WHERE EST_CODIGO = '%1' AND OBRFIS_ID ="
                                                     " (SELECT ID FROM OBR_OBRIGACAO_FISCAL WHERE SIGLA = '%2')")
                                          .arg(small, code))
                              .toLongLong();
    QVERIFY(newKey > lastKey);
    QStringList expected = before;
    expected.insert(1, code);
    QCOMPARE(ProgramRun::listed(w), expected);
    QCOMPARE(w->recordState(), RecordState::DBRecord);
    QCOMPARE(c.lblRecordIndicator->text(), QStringLiteral("Registro 2 de 4"));
    QCOMPARE(c.lblID->text(), QString::number(newKey));
    QCOMPARE(c.txtSIGLA->text(), code);
    COMPARE_BUTTONS(w, true, true, false, false, true);
    QVERIFY(!w->changed());

    // Choosing the establishment again reads it in code order.
    QVERIFY(ProgramRun::choose(w, small));
    QCOMPARE(ProgramRun::listed(w), run->linkedCodes(small));
}

void tst_ObligationsWindow::duplicateIsRefusedAndNothingWritten()
{
    // Guards against a refused insertion that writes anything, loses the entry, or leaves
    // the window in a state where the user can neither correct nor undo.
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    const QStringList before = run->linkedCodes(small);
    const qint64 links = run->scalar(QStringLiteral("SELECT count(*) FROM OBR_OBR_EST")).toLongLong();
    QTest::mouseClick(c.cmdKALMORInsert, Qt::LeftButton);
    run->ui->acknowledge();
    typeAndSave(w, before.at(2));
    QCOMPARE(boxes(*run->ui), QStringList{QStringLiteral("Erro: Record exists already with same Código Interno, ID.")});
    QCOMPARE(run->scalar(QStringLiteral("SELECT count(*) FROM OBR_OBR_EST")).toLongLong(), links);
    QCOMPARE(run->linkedCodes(small), before);
    QCOMPARE(w->recordState(), RecordState::NewRecord);
    QVERIFY(w->changed());
    QCOMPARE(c.txtSIGLA->text(), before.at(2));
    COMPARE_BUTTONS(w, false, false, true, true, true);
    QCOMPARE(ProgramRun::listed(w), before);

    // Corrected, the same entry saves (the transaction of the refusal is gone).
    run->ui->clear();
    c.txtSIGLA->clear();
    typeAndSave(w, unique);
    QCOMPARE(boxes(*run->ui), QStringList());
    QVERIFY(run->linkedCodes(small).contains(unique));
    QCOMPARE(w->recordState(), RecordState::DBRecord);
}

void tst_ObligationsWindow::invalidOrEmptyCodeIsNotSaved()
{
    // Guards against saving an empty code or one that names no obligation.
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    QTest::mouseClick(c.cmdKALMORInsert, Qt::LeftButton);
    run->ui->acknowledge();
    run->ui->acknowledge();
    typeAndSave(w, QStringLiteral("ZZZ"));
    QCOMPARE(boxes(*run->ui), (QStringList{QStringLiteral("Aviso: Invalid value for Sigla"),
                                           QStringLiteral("Erro: Invalid value for Sigla")}));
    QVERIFY(c.lblOBRFIS_ID->text().isEmpty());
    QVERIFY(c.txtTITULO->text().isEmpty());
    QCOMPARE(c.txtSIGLA->text(), QStringLiteral("ZZZ"));

    run->ui->clear();
    c.txtSIGLA->setFocus();
    c.txtSIGLA->clear();
    run->ui->acknowledge();
    QTest::mouseClick(c.cmdKALMORSaveRecord, Qt::LeftButton);
    QCOMPARE(boxes(*run->ui), QStringList{QStringLiteral("Erro: Sigla: Valor deve ser digitado")});
    QCOMPARE(QApplication::focusWidget(), c.txtSIGLA);
    QCOMPARE(run->linkedCodes(small).size(), 3);
    QCOMPARE(w->recordState(), RecordState::NewRecord);
}

void tst_ObligationsWindow::deleteSelectsTheNeighbour_data()
{
    QTest::addColumn<int>("links");    // links the establishment has
    QTest::addColumn<int>("deleted");  // row deleted, from 1
    QTest::addColumn<int>("selected"); // row current afterwards, from 1; 0 = empty list
    QTest::newRow("first of three") << 3 << 1 << 1;
    QTest::newRow("middle of three") << 3 << 2 << 1;
    QTest::newRow("last of three") << 3 << 3 << 2;
    QTest::newRow("the only row") << 1 << 1 << 0;
}

void tst_ObligationsWindow::deleteSelectsTheNeighbour()
{
    // Guards against a deletion that removes another row, selects the wrong neighbour, or
    // leaves a record of an empty list on screen.
    QFETCH(int, links);
    QFETCH(int, deleted);
    QFETCH(int, selected);
    if (links == 1)
        run->exec(QStringLiteral("DELETE FROM OBR_OBR_EST WHERE EST_CODIGO = '%1' AND ID <>"
                                            " (SELECT min(ID) FROM OBR_OBR_EST WHERE EST_CODIGO = '%1')")
                                 .arg(small));
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    const QStringList before = ProgramRun::listed(w);
    QCOMPARE(before.size(), links);
    c.lst->setCurrentRow(deleted - 1);
    QCOMPARE(c.txtSIGLA->text(), before.at(deleted - 1));

    run->ui->answer(BoxAnswer::Yes);
    run->ui->acknowledge();
    QTest::mouseClick(c.cmdKALMORDelete, Qt::LeftButton);
    QCOMPARE(boxes(*run->ui), (QStringList{QStringLiteral("Pergunta: Exclui este registro do banco de dados?"),
                                           QStringLiteral("Informação: Registro excluído")}));
    QCOMPARE(run->ui->shown().at(0).box.defaultButton, BoxAnswer::No);
    QStringList expected = before;
    expected.removeAt(deleted - 1);
    QCOMPARE(run->linkedCodes(small), expected);
    QCOMPARE(ProgramRun::listed(w), expected);
    if (selected == 0) {
        QCOMPARE(w->recordState(), RecordState::NoRecord);
        QCOMPARE(c.lblRecordIndicator->text(), QStringLiteral("New Record"));
        QVERIFY(c.txtSIGLA->text().isEmpty());
        COMPARE_BUTTONS(w, false, false, false, false, true);
        QCOMPARE(w->currentPosition(), qint16(0));
    } else {
        QCOMPARE(w->recordState(), RecordState::DBRecord);
        QCOMPARE(c.lst->currentRow(), selected - 1);
        QCOMPARE(c.txtSIGLA->text(), expected.at(selected - 1));
        QCOMPARE(c.lblRecordIndicator->text(), QStringLiteral("Registro %1 de %2").arg(selected).arg(links - 1));
        COMPARE_BUTTONS(w, true, true, false, false, true);
    }
}

void tst_ObligationsWindow::deleteWithGeneratedObligationsIsRefused()
{
    // Guards against a refused deletion that loses the row from the list or the database,
    // or leaves the transaction open.
    frmKALMOR* w = run->startOn(generated);
    QVERIFY(w);
    const MainWindowControls c(w);
    const QStringList before = ProgramRun::listed(w);
    int protectedRow = -1;
    for (int i = 0; i < c.lst->count() && protectedRow < 0; ++i) {
        c.lst->setCurrentRow(i);
        if (run->scalar(QStringLiteral("SELECT count(*) FROM OBR_OBRIGACAO_GERADA WHERE OBR_EST_ID = %1")
                            .arg(c.lblID->text()))
                .toInt()
            > 0)
            protectedRow = i;
    }
    QVERIFY(protectedRow >= 0);
    run->ui->answer(BoxAnswer::Yes);
    run->ui->acknowledge();
    QTest::mouseClick(c.cmdKALMORDelete, Qt::LeftButton);
    QCOMPARE(boxes(*run->ui).last(), QStringLiteral("Erro: Row cannot be deleted: matching Obrigações Geradas found"));
    QCOMPARE(run->linkedCodes(generated), before);
    QCOMPARE(ProgramRun::listed(w), before);
    QCOMPARE(c.lst->currentRow(), protectedRow);
    QCOMPARE(w->recordState(), RecordState::DBRecord);
    COMPARE_BUTTONS(w, true, true, false, false, true);

    // The next deletion works: nothing of the failed one is pending.
    run->ui->clear();
    c.lst->setCurrentRow(protectedRow == 0 ? 1 : 0);
    run->ui->answer(BoxAnswer::Yes);
    run->ui->acknowledge();
    QTest::mouseClick(c.cmdKALMORDelete, Qt::LeftButton);
    QCOMPARE(run->linkedCodes(generated).size(), before.size() - 1);
}

void tst_ObligationsWindow::undoBeforeAndAfterTyping()
{
    // Guards against undo asking when there is nothing to lose, not asking when there is,
    // or not giving the user back the row they were on.
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    c.lst->setCurrentRow(1);
    const QString code = c.txtSIGLA->text();

    QTest::mouseClick(c.cmdKALMORInsert, Qt::LeftButton);
    QTest::mouseClick(c.cmdKALMORUndoRecord, Qt::LeftButton);
    QVERIFY(run->ui->shown().isEmpty());
    QCOMPARE(w->recordState(), RecordState::DBRecord);
    QCOMPARE(c.txtSIGLA->text(), code);
    QCOMPARE(c.lblRecordIndicator->text(), QStringLiteral("Registro 2 de 3"));

    QTest::mouseClick(c.cmdKALMORInsert, Qt::LeftButton);
    QTest::keyClicks(c.txtSIGLA, QStringLiteral("DIRF"));
    run->ui->answer(BoxAnswer::No);
    QTest::mouseClick(c.cmdKALMORUndoRecord, Qt::LeftButton);
    QCOMPARE(boxes(*run->ui), QStringList{QStringLiteral("Pergunta: Desfaz as mudanças?")});
    QCOMPARE(run->ui->last().box.defaultButton, BoxAnswer::No);
    QCOMPARE(w->recordState(), RecordState::NewRecord);
    QCOMPARE(c.txtSIGLA->text(), QStringLiteral("DIRF"));

    run->ui->answer(BoxAnswer::Yes);
    QTest::mouseClick(c.cmdKALMORUndoRecord, Qt::LeftButton);
    QCOMPARE(w->recordState(), RecordState::DBRecord);
    QCOMPARE(c.txtSIGLA->text(), code);
    COMPARE_BUTTONS(w, true, true, false, false, true);
    QCOMPARE(run->linkedCodes(small).size(), 3);
}

void tst_ObligationsWindow::switchingWithPendingChanges_data()
{
    QTest::addColumn<bool>("autoCommit");
    QTest::addColumn<int>("answer"); // BoxAnswer to the pending-changes question
    QTest::addColumn<bool>("switched");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Cancel") << false << int(BoxAnswer::Cancel) << false << false;
    QTest::newRow("No") << false << int(BoxAnswer::No) << true << false;
    QTest::newRow("Yes") << false << int(BoxAnswer::Yes) << true << true;
    QTest::newRow("AutoCommit") << true << int(BoxAnswer::None) << true << true;
}

void tst_ObligationsWindow::switchingWithPendingChanges()
{
    // Guards against losing an entry the user wanted saved, saving one they did not, or
    // moving on after Cancel.
    QFETCH(bool, autoCommit);
    QFETCH(int, answer);
    QFETCH(bool, switched);
    QFETCH(bool, saved);
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    lgOptions().AutoCommit = autoCommit ? 1 : 0;
    QTest::mouseClick(c.cmdKALMORInsert, Qt::LeftButton);
    QTest::keyClicks(c.txtSIGLA, QStringLiteral("ISS-00010"));

    if (!autoCommit)
        run->ui->answer(BoxAnswer(answer));
    ModalSteps steps;
    if (switched) {
        ProgramRun::criterion(steps, generated);
        ProgramRun::pick(steps, generated);
    }
    QTest::mouseClick(c.cmdESTQuery, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(steps.finished(), 20000);
    QVERIFY(ProgramRun::activated(ProgramRun::window()));
    QVERIFY2(steps.problem().isEmpty(), qPrintable(steps.problem()));
    if (!autoCommit) {
        QCOMPARE(run->ui->shown().size(), 1);
        QCOMPARE(run->ui->shown().at(0).box.text,
                 QStringLiteral("Você deseja salvar as mudanças pendentes na área 'Obrigações X Estabelecimento'"));
        QCOMPARE(run->ui->shown().at(0).box.defaultButton, BoxAnswer::Yes);
    } else {
        QVERIFY(run->ui->shown().isEmpty());
    }
    QCOMPARE(run->linkedCodes(small).contains(QStringLiteral("ISS-00010")), saved);
    if (switched) {
        QCOMPARE(c.pnlEST_CODIGO->text(), generated);
        QCOMPARE(ProgramRun::listed(w), run->linkedCodes(generated));
        QCOMPARE(w->recordState(), RecordState::DBRecord);
    } else {
        QCOMPARE(c.pnlEST_CODIGO->text(), small);
        QCOMPARE(w->recordState(), RecordState::NewRecord);
        QCOMPARE(c.txtSIGLA->text(), QStringLiteral("ISS-00010"));
        COMPARE_BUTTONS(w, false, false, true, true, true);
    }
}

void tst_ObligationsWindow::closingWithPendingChanges_data()
{
    QTest::addColumn<bool>("autoCommit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    const QString valid = QStringLiteral("ISS-00010");
    QTest::newRow("Cancel keeps the window") << false << int(BoxAnswer::Cancel) << valid << false << false;
    QTest::newRow("No closes without saving") << false << int(BoxAnswer::No) << valid << true << false;
    QTest::newRow("Yes saves and closes") << false << int(BoxAnswer::Yes) << valid << true << true;
    QTest::newRow("AutoCommit saves and closes") << true << int(BoxAnswer::None) << valid << true << true;
    QTest::newRow("AutoCommit with a failing save stays open")
        << true << int(BoxAnswer::None) << QStringLiteral("ZZZ") << false << false;
}

void tst_ObligationsWindow::closingWithPendingChanges()
{
    // Guards against closing that loses a wanted entry, or ends the program without
    // closing the session.
    QFETCH(bool, autoCommit);
    QFETCH(int, answer);
    QFETCH(QString, code);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    lgOptions().AutoCommit = autoCommit ? 1 : 0;
    QTest::mouseClick(c.cmdKALMORInsert, Qt::LeftButton);
    QTest::keyClicks(c.txtSIGLA, code);
    if (!autoCommit)
        run->ui->answer(BoxAnswer(answer));
    const bool refused = code == u"ZZZ";
    if (refused) {
        run->ui->acknowledge(); // the check of the code
        run->ui->acknowledge(); // the save's refusal
    }
    c.mnuExit->trigger();
    QCOMPARE(run->ui->shown().size(), (autoCommit ? 0 : 1) + (refused ? 2 : 0));
    QCOMPARE(run->linkedCodes(small).contains(code), saved);
    QCOMPARE(programHasEnded(), closed);
    if (closed) {
        QVERIFY(!OraDatabase());
        QTRY_VERIFY(!ProgramRun::window());
    } else {
        QVERIFY(w->isVisible());
        QCOMPARE(w->recordState(), RecordState::NewRecord);
        QCOMPARE(c.txtSIGLA->text(), code);
        QVERIFY(w->changed());
    }
}

void tst_ObligationsWindow::clickingAnotherRowWithPendingEntry()
{
    // Guards against moving away from an unsaved entry without asking, and against
    // landing on the wrong row after the entry was saved above the row clicked.
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    const QStringList before = ProgramRun::listed(w);
    QTest::mouseClick(c.cmdKALMORInsert, Qt::LeftButton);
    QTest::keyClicks(c.txtSIGLA, QStringLiteral("ISS-00010"));

    run->ui->answer(BoxAnswer::Cancel);
    c.lst->setCurrentRow(2);
    QCOMPARE(run->ui->shown().size(), 1);
    QCOMPARE(c.lst->currentRow(), 0);
    QCOMPARE(w->recordState(), RecordState::NewRecord);
    QCOMPARE(c.txtSIGLA->text(), QStringLiteral("ISS-00010"));

    run->ui->answer(BoxAnswer::Yes);
    c.lst->setCurrentRow(2);
    QVERIFY(run->linkedCodes(small).contains(QStringLiteral("ISS-00010")));
    QCOMPARE(ProgramRun::listed(w).size(), 4);
    QCOMPARE(c.txtSIGLA->text(), before.at(2));
    QCOMPARE(c.lst->currentItem()->text(), before.at(2));
    QCOMPARE(c.lblRecordIndicator->text(), QStringLiteral("Registro 4 de 4"));
}

void tst_ObligationsWindow::everyHundredRowsAsks()
{
    // Guards against reading a long list without offering to stop, or stopping at the
    // wrong count.
    ModalSteps steps;
    ProgramRun::criterion(steps, head);
    ProgramRun::pick(steps, head);
    run->ui->answer(BoxAnswer::Yes);
    run->ui->answer(BoxAnswer::No);
    run->start();
    frmKALMOR* w = ProgramRun::window();
    QVERIFY(w);
    const MainWindowControls c(w);
    QTRY_VERIFY_WITH_TIMEOUT(steps.finished(), 20000);
    QVERIFY(ProgramRun::activated(ProgramRun::window()));
    QCOMPARE(boxes(*run->ui), (QStringList{QStringLiteral("Pergunta: 100 registros lidos; Continua lendo?"),
                                           QStringLiteral("Pergunta: 200 registros lidos; Continua lendo?")}));
    QCOMPARE(run->ui->shown().at(0).box.defaultButton, BoxAnswer::Yes);
    QCOMPARE(c.lst->count(), 200);
    QCOMPARE(c.lblRecordIndicator->text(), QStringLiteral("Registro 1 de 200"));
}

void tst_ObligationsWindow::onlyGrantedEstablishmentsAreOffered()
{
    // Guards against the pick list offering establishments the suite user was not granted.
    ModalSteps steps;
    int offered = -1;
    ProgramRun::criterion(steps, QString(QStringLiteral("")));
    ProgramRun::pick(steps, QString(), &offered);
    run->start(QStringLiteral("SSSSS07"), QStringLiteral("GESTOR"));
    QTRY_VERIFY_WITH_TIMEOUT(steps.finished(), 20000);
    QVERIFY(ProgramRun::activated(ProgramRun::window()));
    QVERIFY2(steps.problem().isEmpty(), qPrintable(steps.problem()));
    const int granted = run->scalar(QStringLiteral("SELECT count(*) FROM COR_SEG_ESTABELECIMENTO S JOIN"
                                                   " COR_ESTABELECIMENTO E ON E.EST_CODIGO = S.EST_CODIGO"
                                                   " WHERE S.USU_CODIGO = 'GESTOR' AND E.IND_ESTABELECIMENTO = 'S'"))
                            .toInt();
    const int all = run->scalar(QStringLiteral("SELECT count(*) FROM COR_ESTABELECIMENTO WHERE IND_ESTABELECIMENTO = 'S'"))
                        .toInt();
    QVERIFY(granted > 0 && granted < all);
    QCOMPARE(offered, granted);
}

void tst_ObligationsWindow::permissionsHideAndRefuse()
{
    // Guards against buttons shown to a user without the permission, and an insertion
    // that slips through from the code field of an empty record.
    run->exec(QStringLiteral("DELETE FROM OBR_OBR_EST WHERE EST_CODIGO = '%1'").arg(small));
    frmKALMOR* w = run->startOn(small, QStringLiteral("SNSNS07"));
    QVERIFY(w);
    const MainWindowControls c(w);
    QVERIFY(c.cmdKALMORInsert->isHidden());
    QVERIFY(!c.cmdKALMORSaveRecord->isHidden());
    QVERIFY(c.cmdKALMORDelete->isHidden());
    QCOMPARE(w->recordState(), RecordState::NoRecord);
    run->ui->acknowledge();
    typeAndSave(w, QStringLiteral("DIRF"));
    QCOMPARE(run->ui->shown().size(), 1);
    QCOMPARE(run->ui->last().box.text, QStringLiteral("Inclusão não Permitida"));
    QCOMPARE(run->ui->last().box.icon, BoxIcon::Critical);
    QVERIFY(run->linkedCodes(small).isEmpty());
}

void tst_ObligationsWindow::codeFieldTypesUpperCaseAndGuardsReadRecords()
{
    // Guards against lower-case codes reaching the database, and against a read record's
    // code being edited into a saveable change.
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    QTest::mouseClick(c.cmdKALMORInsert, Qt::LeftButton);
    typeKeys(c.txtSIGLA, QStringLiteral("açãoé"));
    QCOMPARE(c.txtSIGLA->text(), QStringLiteral("AÇÃOÉ"));
    // A letter composed by an input method (a dead key, for instance) arrives whole.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("ü"));
    QCoreApplication::sendEvent(c.txtSIGLA, &composed);
    QCOMPARE(c.txtSIGLA->text(), QStringLiteral("AÇÃOÉÜ"));
    // Emptying the field and leaving it empties the title without a word.
    c.txtSIGLA->clear();
    QTest::keyClick(c.txtSIGLA, Qt::Key_Tab);
    QVERIFY(run->ui->shown().isEmpty());
    QVERIFY(c.txtTITULO->text().isEmpty());

    run->ui->answer(BoxAnswer::Yes);
    QTest::mouseClick(c.cmdKALMORUndoRecord, Qt::LeftButton);
    QCOMPARE(w->recordState(), RecordState::DBRecord);
    run->ui->clear();
    run->ui->acknowledge();
    c.txtSIGLA->setFocus();
    QTest::keyClick(c.txtSIGLA, Qt::Key_End);
    QTest::keyClicks(c.txtSIGLA, QStringLiteral("x"));
    QCOMPARE(boxes(*run->ui), QStringList{QStringLiteral("Aviso: Controle não pode ser alterado")});
    QVERIFY(!w->changed());
    QVERIFY(!c.cmdKALMORSaveRecord->isEnabled());
}

void tst_ObligationsWindow::statusBarToggleAndFixedSize()
{
    // Guards against a status bar toggle that does not give back exactly its height, and
    // a window the user can resize.
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    const QSize designed = w->size();
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(c.mnuStatusBar->isChecked());
    QTest::keyClick(w, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!c.mnuStatusBar->isChecked());
    QVERIFY(c.picStatusBar->isHidden());
    QCOMPARE(w->height(), designed.height() - Twips::toPixelsY(300));
    c.mnuStatusBar->trigger();
    QVERIFY(c.mnuStatusBar->isChecked());
    QCOMPARE(w->size(), designed);
    QVERIFY(c.mnuNavigate->actions().isEmpty());
}

void tst_ObligationsWindow::applicationErrorWhileSavingKeepsTheEntry()
{
    // Guards against a save refused by the database's own code that shows the raw server
    // text, keeps the transaction open, or drops the entry the user typed.
    run->engineScript(
        QStringLiteral("CREATE TRIGGER PERIODO_FECHADO BEFORE INSERT ON OBR_OBR_EST BEGIN"
                       " SELECT RAISE(ABORT, 'ORA-20001: Período fechado para este estabelecimento'); END;"),
        QStringLiteral("CREATE FUNCTION periodo_fechado() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                       " RAISE EXCEPTION 'ORA-20001: Período fechado para este estabelecimento'; END $$;"
                       " CREATE TRIGGER periodo_fechado BEFORE INSERT ON obr_obr_est"
                       " FOR EACH ROW EXECUTE FUNCTION periodo_fechado();"));
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    QTest::mouseClick(c.cmdKALMORInsert, Qt::LeftButton);
    run->ui->acknowledge();
    typeAndSave(w, unique);
    QCOMPARE(boxes(*run->ui), QStringList{QStringLiteral("Erro: Período fechado para este estabelecimento")});
    QCOMPARE(w->recordState(), RecordState::NewRecord);
    QVERIFY(w->changed());
    COMPARE_BUTTONS(w, false, false, true, true, true);
    QCOMPARE(c.txtSIGLA->text(), unique);
    QCOMPARE(run->linkedCodes(small).size(), 3);

    // With the block lifted the same entry saves: no transaction was left behind.
    run->engineScript(QStringLiteral("DROP TRIGGER PERIODO_FECHADO;"),
                      QStringLiteral("DROP TRIGGER periodo_fechado ON obr_obr_est;"));
    run->ui->clear();
    QTest::mouseClick(c.cmdKALMORSaveRecord, Qt::LeftButton);
    QCOMPARE(boxes(*run->ui), QStringList());
    QVERIFY(run->linkedCodes(small).contains(unique));
    QCOMPARE(w->recordState(), RecordState::DBRecord);
}

void tst_ObligationsWindow::vanishedRecordIsReported()
{
    // Guards against showing a link that another user deleted as if it still existed.
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    const QStringList before = ProgramRun::listed(w);
    run->exec(QStringLiteral("DELETE FROM OBR_OBR_EST WHERE EST_CODIGO = '%1' AND OBRFIS_ID ="
                                        " (SELECT ID FROM OBR_OBRIGACAO_FISCAL WHERE SIGLA = '%2')")
                             .arg(small, before.at(2)));
    run->ui->acknowledge();
    c.lst->setCurrentRow(2);
    QCOMPARE(boxes(*run->ui), QStringList{QStringLiteral("Erro: Este registro não existe mais no banco de dados")});
    QCOMPARE(ProgramRun::listed(w), before);
    QCOMPARE(w->recordState(), RecordState::NoRecord);
    QVERIFY(c.txtSIGLA->text().isEmpty() && c.lblID->text().isEmpty());
    QCOMPARE(c.lblRecordIndicator->text(), QStringLiteral("New Record"));
}

void tst_ObligationsWindow::controlsAreNamedAndInReadingOrder()
{
    // Guards against controls a screen reader cannot name, a Tab order that jumps around,
    // and menus or shortcuts other than the ones users know.
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    const QList<QWidget*> reachable{c.cmdESTQuery, c.lst, c.txtSIGLA, c.txtTITULO, c.cmdKALMORInsert,
                                    c.cmdKALMORDelete, c.cmdKALMORSaveRecord, c.cmdKALMORUndoRecord};
    for (QWidget* c : reachable)
        QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
    for (QWidget* c : {static_cast<QWidget*>(c.pnlEST_CODIGO), static_cast<QWidget*>(c.pnlMNEMONICO),
                       static_cast<QWidget*>(c.cmdWSIGLA)})
        QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
    QCOMPARE(c.txtSIGLA->accessibleName(), QStringLiteral("Sigla"));
    QCOMPARE(c.txtSIGLA->accessibleDescription(), QStringLiteral("Sigla da Obrigação Fiscal"));
    QCOMPARE(c.cmdKALMORInsert->accessibleDescription(),
             QStringLiteral("Create a new Obrigações X Estabelecimento record"));

    // Tab from each control lands on the next one in reading order.
    QWidget* at = c.cmdESTQuery;
    QStringList order{at->objectName()};
    for (int i = 1; i < reachable.size(); ++i) {
        at = at->nextInFocusChain();
        while (!reachable.contains(at) && at != c.cmdESTQuery)
            at = at->nextInFocusChain();
        order << at->objectName();
    }
    QStringList expected;
    for (QWidget* c : reachable)
        expected << c->objectName();
    QCOMPARE(order, expected);

    struct Item {
        QAction* action;
        const char* caption;
        QKeySequence keys;
    };
    const Item items[] = {
        {c.mnuExit, "&Sair", QKeySequence()},
        {c.mnuCut, "Cortar", QKeySequence(QStringLiteral("Ctrl+X"))},
        {c.mnuCopy, "Copiar", QKeySequence(QStringLiteral("Ctrl+C"))},
        {c.mnuPaste, "Colar", QKeySequence(QStringLiteral("Ctrl+V"))},
        {c.mnuStatusBar, "Barra de Status", QKeySequence(QStringLiteral("Ctrl+B"))},
        {c.mnuOptions, "&Opções", QKeySequence()},
        {c.mnuAbout, "&Sobre...", QKeySequence()},
    };
    for (const Item& item : items) {
        QCOMPARE(item.action->text(), QString::fromUtf8(item.caption));
        QCOMPARE(item.action->shortcut(), item.keys);
    }
    QStringList menus;
    for (QAction* top : w->menuBar()->actions())
        menus << top->text();
    QCOMPARE(menus, (QStringList{QStringLiteral("&Arquivo"), QStringLiteral("&Editar"), QStringLiteral("&Visualizar"),
                                 QStringLiteral("&Opções"), QStringLiteral("&Navegar"), QStringLiteral("A&juda")}));

    // The edit menu works on the control the user is in.
    c.txtTITULO->setFocus();
    c.txtTITULO->selectAll();
    c.mnuCopy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), c.txtTITULO->text());
}

void tst_ObligationsWindow::userCodeCannotChangeTheStatements()
{
    // Guards against the suite user's code, written into the statements that filter by
    // the user's grants, changing what those statements do.
    frmKALMOR* w = run->startOn(small);
    QVERIFY(w);
    const MainWindowControls c(w);
    session().SessionUser.Code = QStringLiteral("X' OR '1'='1");

    ModalSteps steps;
    ProgramRun::criterion(steps, QString(QStringLiteral("")));
    run->ui->acknowledge(); // the pick list finds no establishment for that user
    QTest::mouseClick(c.cmdESTQuery, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(steps.finished(), 20000);
    QCOMPARE(run->ui->shown().size(), 1);
    QCOMPARE(run->ui->last().box.text, QStringLiteral("Não existem registros que satisfaçam este critério de busca"));
    QCOMPARE(c.pnlEST_CODIGO->text(), small);

    w->KALMOR_Coordinate();
    QCOMPARE(c.lst->count(), 3); // the three rows already listed, none added
    w->EST_Clear(false);
    c.pnlEST_CODIGO->setText(small);
    w->KALMOR_Coordinate();
    QCOMPARE(c.lst->count(), 0);
    QCOMPARE(w->recordState(), RecordState::NoRecord);
}

QTEST_MAIN(tst_ObligationsWindow)
#include "tst_ObligationsWindow.moc"
