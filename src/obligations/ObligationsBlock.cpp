/*
 * Runs the obligations-per-establishment block: a list of codes read for the current establishment
 * and the suite user, one record shown at a time, and insert, delete, save and undo against
 * OBR_OBR_EST. Each list item holds, as item data, an index into m_keys; rowId turns it into the
 * record ID that KALMOR_RecordFetch binds as :N1 to refresh m_dysBase and m_dysLookup, and
 * KALMOR_ShowRecord fills the controls from cached field pointers. m_currentPosition (1-based, 0
 * for none) lets lst_Click tell the user's moves from the program's own selection changes.
 * m_recordState, m_changed and m_changeTracking decide which buttons are enabled, whether an edit
 * counts and when a pending entry must be saved first. KALMOR_CreDysBase and KALMOR_CreDysLookup
 * must have made the two result sets before any fetch, insert or delete, or those fail as unset
 * objects.
 */
#include "obligations/ObligationsBlock.h"

#include "app/SessionState.h"
#include "db/Database.h"
#include "db/Dynaset.h"
#include "db/TransactionGuard.h"
#include "dialogs/frmlgAskQry.h"
#include "ld/BindParameters.h"
#include "ld/OraObjects.h"
#include "ld/SequenceKeys.h"
#include "ld/SqlErrors.h"
#include "ld/Transactions.h"
#include "lg/FieldChecks.h"
#include "lg/Focus.h"
#include "lg/HandlerGuard.h"
#include "lg/HiddenStores.h"
#include "lg/Hints.h"
#include "lg/LibraryOptions.h"
#include "lg/Messages.h"
#include "lg/StatusLine.h"
#include "lg/ValueLabel.h"
#include "obligations/ChangeTrackingOff.h"
#include "obligations/FormControls.h"
#include "obligations/ObligationCodeField.h"
#include "obligations/ServerErrorCheck.h"
#include "platform/Twips.h"
#include "security/Permissions.h"
#include "util/Hourglass.h"
#include "util/UserInterface.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <optional>

namespace kalmor {

namespace {

constexpr const char* kModule = "KALMOR.FRM";

// One OBR_OBR_EST row by ID; m_baseFields follows this column order: 0 is OBRFIS_ID, 1 is
// EST_CODIGO and 2 is ID.
const QString kBaseSql = QStringLiteral("SELECT ") + QStringLiteral("OBRFIS_ID , ")
    + QStringLiteral("EST_CODIGO , ") + QStringLiteral("ID ") + QStringLiteral(" FROM ")
    + QStringLiteral("OBR_OBR_EST") + QStringLiteral(" WHERE ") + QStringLiteral("ID = :N1");

// The code and title of the record's obligation, joined through OBRFIS_ID; m_lookupFields index 0
// is SIGLA and 1 is TITULO.
const QString kLookupSql = QStringLiteral("SELECT ") + QStringLiteral("OBRFIS.SIGLA SIGLA, ")
    + QStringLiteral("OBRFIS.TITULO TITULO") + QStringLiteral(" FROM ") + QStringLiteral("OBR_OBR_EST KALMOR,")
    + QStringLiteral("OBR_OBRIGACAO_FISCAL OBRFIS") + QStringLiteral(" WHERE ") + QStringLiteral("KALMOR.ID = :N1")
    + QStringLiteral(" AND ") + QStringLiteral("OBRFIS.ID = KALMOR.OBRFIS_ID");

// Shown when a row read into the list is no longer found at fetch time.
const QString kGone = QStringLiteral("Este registro não existe mais no banco de dados");

// A set that failed to be created at load fails every later use, as an unset object does.
db::Dynaset& resultSet(const std::unique_ptr<db::Dynaset>& set)
{
    // A null pointer here becomes VbError ObjectNotSet, which the callers' handlers report like
    // any other failure.
    if (!set)
        throw VbError(VbErr::ObjectNotSet);
    return *set;
}

// Every value shown in the controls passes through lgFormatValue with no format.
QString fieldText(db::Field* field)
{
    return lgFormatValue(field->Value(), QString()).toString();
}

// A Critical box with only OK, titled "KALMOR", used for the permission refusals of insert and
// delete.
void plainRefusal(const QString& text)
{
    BoxRequest box;
    box.text = text;
    box.title = QStringLiteral("KALMOR");
    box.icon = BoxIcon::Critical;
    box.buttons = BoxButtons::Ok;
    userInterface().showBox(box);
}

} // namespace

// establishmentCode is called each time a query or an insert needs the code, so it always yields
// the current establishment.
ObligationsBlock::ObligationsBlock(std::function<QString()> establishmentCode, QWidget* parent)
    : QGroupBox(parent), m_establishmentCode(std::move(establishmentCode))
{
    setObjectName(QStringLiteral("fraKALMOR"));
    setFont(regularFont());
    lst = new QListWidget(this);
    lst->setObjectName(QStringLiteral("lst"));
    // The order comes from the query's ORDER BY and from inserts placed after the selected row;
    // sorting would break the positions that m_currentPosition records.
    lst->setSortingEnabled(false);
    lst->setSelectionMode(QAbstractItemView::SingleSelection);
    lst->setUniformItemSizes(true);
    {
        // The codes line up in a fixed-pitch font of the system, at 8.25 points.
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSizeF(8.25);
        lst->setFont(fixed);
    }
    // window() is whatever top-level window this group box belongs to at this point, and the ID
    // store is made there.
    m_code = new ObligationCodeField(this, window());
    cmdKALMORInsert = makeButton(this, "cmdKALMORInsert");
    cmdKALMORDelete = makeButton(this, "cmdKALMORDelete");
    cmdKALMORSaveRecord = makeButton(this, "cmdKALMORSaveRecord");
    cmdKALMORUndoRecord = makeButton(this, "cmdKALMORUndoRecord");
    lblRecordIndicator = makeLabel(this, "lblRecordIndicator");
    lblRecordIndicator->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The record's keys: hidden labels among the window's stores, never shown.
    lblEST_CODIGO1 = lgHiddenLabel(window(), QStringLiteral("lblEST_CODIGO1"));
    lblID = lgHiddenLabel(window(), QStringLiteral("lblID"));
    // Stays disabled until KALMOR_SetRecordState enables it for a state.
    cmdKALMORDelete->setEnabled(false);

    setTitle(QStringLiteral("Obrigações"));
    cmdKALMORInsert->setText(QStringLiteral("&Incluir"));
    cmdKALMORDelete->setText(QStringLiteral("&Excluir"));
    cmdKALMORSaveRecord->setText(QStringLiteral("&Gravar"));
    cmdKALMORUndoRecord->setText(QStringLiteral("&Cancelar"));
    // Names a screen reader announces.
    lst->setAccessibleName(title());
    lgNameValueLabel(lblRecordIndicator, QStringLiteral("Posição do registro"));
    // Each button is named after its caption without the mnemonic, as "&Incluir" gives "Incluir".
    for (QPushButton* b : {cmdKALMORInsert, cmdKALMORDelete, cmdKALMORSaveRecord, cmdKALMORUndoRecord})
        b->setAccessibleName(withoutMnemonic(b->text()));

    connect(cmdKALMORInsert, &QPushButton::clicked, this, &ObligationsBlock::cmdKALMORInsert_Click);
    connect(cmdKALMORDelete, &QPushButton::clicked, this, &ObligationsBlock::cmdKALMORDelete_Click);
    connect(cmdKALMORSaveRecord, &QPushButton::clicked, this, &ObligationsBlock::cmdKALMORSaveRecord_Click);
    connect(cmdKALMORUndoRecord, &QPushButton::clicked, this, &ObligationsBlock::cmdKALMORUndoRecord_Click);
    // Raised for the user's clicks and keys and for the program's own changes of the
    // selection alike; lst_Click tells them apart by the current position.
    connect(lst, &QListWidget::currentRowChanged, this, [this] { lst_Click(); });
    // Every text change, including the program's own, reaches txtSIGLA_Change; m_changeTracking is
    // what filters the program's changes out.
    connect(m_code->codeEdit(), &QLineEdit::textChanged, this, &ObligationsBlock::txtSIGLA_Change);
}

ObligationsBlock::~ObligationsBlock() = default;

void ObligationsBlock::layoutControls()
{
    using Twips::place;
    place(lst, 120, 300, 2520, 1560);
    m_code->layoutControls();
    // Buttons are kButtonWidth + 90 = 1305 twips apart: left edges at 3480, 4785, 6090 and 7395.
    place(cmdKALMORInsert, 3480, 1170, kButtonWidth, kButtonHeight);
    place(cmdKALMORDelete, 3480 + (kButtonWidth + 90), 1170, kButtonWidth, kButtonHeight);
    place(cmdKALMORSaveRecord, 3480 + 2 * (kButtonWidth + 90), 1170, kButtonWidth, kButtonHeight);
    place(cmdKALMORUndoRecord, 3480 + 3 * (kButtonWidth + 90), 1170, kButtonWidth, kButtonHeight);
    place(lblRecordIndicator, 5280, 1620, 3960, 255);
}

void ObligationsBlock::attachHints(QLabel* hintPanel)
{
    struct Hint {
        QWidget* control;
        const char* text;
    };
    // Each text is both the hover hint in hintPanel and the control's accessible description.
    const Hint hints[] = {
        {m_code->codeEdit(), "Sigla da Obrigação Fiscal"},
        {cmdKALMORInsert, "Create a new Obrigações X Estabelecimento record"},
        {cmdKALMORDelete, "Delete the current Obrigações X Estabelecimento record"},
        {cmdKALMORSaveRecord, "Save changes in the Obrigações X Estabelecimento zone"},
        {cmdKALMORUndoRecord, "Undo changes in the Obrigações X Estabelecimento zone"},
    };
    for (const Hint& h : hints) {
        const QString text = QString::fromUtf8(h.text);
        lgAttachHint(hintPanel, h.control, text);
        h.control->setAccessibleDescription(text);
    }
}

void ObligationsBlock::setReadingOrderAfter(QWidget* previous)
{
    // Tab goes from previous to the list, the code, the title, then the four buttons in their
    // on-screen order.
    setTabOrder(previous, lst);
    setTabOrder(lst, m_code->codeEdit());
    setTabOrder(m_code->codeEdit(), m_code->titleEdit());
    setTabOrder(m_code->titleEdit(), cmdKALMORInsert);
    setTabOrder(cmdKALMORInsert, cmdKALMORDelete);
    setTabOrder(cmdKALMORDelete, cmdKALMORSaveRecord);
    setTabOrder(cmdKALMORSaveRecord, cmdKALMORUndoRecord);
}

void ObligationsBlock::focusForWork()
{
    // The list takes the focus only when it has rows; otherwise the code field, if it takes
    // entries; otherwise the focus stays where it is.
    if (lst->count() > 0)
        lst->setFocus(Qt::OtherFocusReason);
    else if (m_code->codeEdit()->isEnabled())
        m_code->codeEdit()->setFocus(Qt::OtherFocusReason);
}

void ObligationsBlock::KALMOR_ApplyPermissions()
{
    // Read first, so CanInsert, CanUpdate and CanDelete answer for the current permissions; a
    // button without permission is hidden, not just disabled.
    ReadSegPermissions();
    cmdKALMORInsert->setVisible(CanInsert());
    cmdKALMORSaveRecord->setVisible(CanUpdate());
    cmdKALMORDelete->setVisible(CanDelete());
}

void ObligationsBlock::KALMOR_SetRecordState(RecordState state)
{
    m_recordState = state;
    // Every change of state drops the pending-change flag, so callers set it again afterwards when
    // needed.
    m_changed = false;
    if (state == RecordState::DBRecord)
        lgRecordIndicator(qint16(lst->currentRow() + 1), qint16(lst->count()), lblRecordIndicator);
    else
        lblRecordIndicator->setText(QStringLiteral("New Record"));
    // The enabled state of each button and of the code entry comes from blockControlsFor for the
    // new state.
    const BlockControls c = blockControlsFor(state);
    cmdKALMORInsert->setEnabled(c.insert);
    cmdKALMORDelete->setEnabled(c.remove);
    cmdKALMORSaveRecord->setEnabled(c.save);
    cmdKALMORUndoRecord->setEnabled(c.undo);
    m_code->setEntryEnabled(c.code);
    // Runs after the buttons change, since one of them may have just been disabled under the
    // focus.
    keepFocusUsable();
}

void ObligationsBlock::KALMOR_SetChanged(bool flag)
{
    m_changed = flag;
    // Save and undo are switched only when they disagree with the flag, so repeated calls with the
    // same value change nothing.
    if (flag != cmdKALMORSaveRecord->isEnabled()) {
        cmdKALMORSaveRecord->setEnabled(flag);
        cmdKALMORUndoRecord->setEnabled(flag);
        keepFocusUsable();
    }
}

// A button that was just disabled under the focus would leave the keyboard nowhere: the
// focus goes to the list, where the user works, or to the code field when the list is
// empty, or to the fallback ("&Pesquisar").
void ObligationsBlock::keepFocusUsable()
{
    QWidget* top = window();
    QWidget* focus = top->focusWidget();
    // Nothing to do with no focus, an enabled focus or a focus outside this window.
    if (!focus || focus->isEnabled() || !top->isAncestorOf(focus))
        return;
    for (QWidget* next : {static_cast<QWidget*>(lst), static_cast<QWidget*>(m_code->codeEdit()), m_focusFallback}) {
        // The list counts only when it has rows; a missing fallback is skipped.
        if (next && next->isEnabled() && next->isVisible() && (next != lst || lst->count() > 0)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void ObligationsBlock::KALMOR_ClearRecord()
{
    // Clearing the code must not count as the user's edit; tracking is back on when this scope
    // ends.
    const ChangeTrackingOff quiet(m_changeTracking);
    m_code->clear();
    lblEST_CODIGO1->clear();
    lblID->clear();
}

void ObligationsBlock::KALMOR_ClearBlock(bool disable)
{
    {
        // Blocked so clearing does not raise lst_Click on a list that is being emptied.
        const QSignalBlocker quiet(lst);
        lst->clear();
    }
    KALMOR_ClearRecord();
    m_currentPosition = 0;
    // The keys go with the rows, so indices handed out from here start again at 0.
    m_keys.clear();
    KALMOR_SetRecordState(disable ? RecordState::Disabled : RecordState::NoRecord);
    KALMOR_SetChanged(false);
}

bool ObligationsBlock::KALMOR_AskSavePending()
{
    if (!m_changed)
        return true;
    // With AutoCommit on, pending changes are saved without asking.
    if (lgOptions().AutoCommit == 0) {
        const int answer = lgAskYesNoCancel(
            lgSubstitute(QStringLiteral("Você deseja salvar as mudanças pendentes na área '<p>'"),
                         QStringLiteral("Obrigações X Estabelecimento")),
            1);
        // Answer 2 lets the caller go on without saving; any answer other than 1 or 2 stops the
        // caller.
        if (answer == 2)
            return true;
        if (answer != 1)
            return false;
    }
    cmdKALMORSaveRecord_Click();
    // The save may fail or refuse the entry; the caller goes on only if it cleared the pending
    // flag.
    return !m_changed;
}

qint32 ObligationsBlock::rowId(int index) const
{
    const QListWidgetItem* item = lst->item(index);
    // A row index outside the list throws VbError InvalidPropertyIndex; a key index outside m_keys
    // throws from KeyTable::at.
    if (!item)
        throw VbError(VbErr::InvalidPropertyIndex);
    return m_keys.at(item->data(Qt::UserRole).toInt());
}

void ObligationsBlock::KALMOR_Coordinate()
{
    KALMOR_SetRecordState(RecordState::NoRecord);
    // The state is reset before reading, so the list rows come with no record marked current.
    KALMOR_Query();
}

void ObligationsBlock::KALMOR_Query()
{
    // Held for the whole read, including the questions asked every 100 rows.
    const BusyScope busy;
    QString sql;
    ldHandleSql("KALMOR", "KALMOR_Query", sql, [&] {
        // The suite user's code goes into the statement as a literal, quoted with every
        // quote doubled, so no code can change what the statement does.
        const QString where = QStringLiteral("OBRFIS.ID = KALMOR.OBRFIS_ID") + QStringLiteral(" AND ")
            + QStringLiteral(" KALMOR.EST_CODIGO = SEG.EST_CODIGO") + QStringLiteral(" AND ")
            + QStringLiteral(" SEG.USU_CODIGO = ") + sqlQuoted(session().SessionUser.Code) + QStringLiteral(" AND ")
            + QStringLiteral("KALMOR.EST_CODIGO = :C0");
        // The establishment is bound as C0 and read from m_establishmentCode at each query.
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), QVariant(m_establishmentCode()));
        // The code is padded to 20 so the fixed-pitch list lines up; ORDER BY 1 orders the rows by
        // that padded code.
        sql = QStringLiteral("SELECT ") + QStringLiteral("rpad(OBRFIS.SIGLA, 20) S0")
            + QStringLiteral(",KALMOR.ID SID") + QStringLiteral(" FROM ")
            + QStringLiteral("OBR_OBRIGACAO_FISCAL OBRFIS, OBR_OBR_EST KALMOR,COR_SEG_ESTABELECIMENTO SEG ")
            + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY ") + QStringLiteral("1");
        db::Database& database = ldDatabase();
        // Cleared before the statement so a later server-error report refers to this query.
        database.LastServerErrReset();
        std::unique_ptr<db::Dynaset> rows = database.DbCreateDynaset(sql, db::DynasetOption::Default);
        rows->dbMovefirst();
        int count = 0;
        while (!rows->Eof()) {
            auto* item = new QListWidgetItem(rows->Fields(QStringLiteral("S0")).Value().toString());
            // Each row's ID is appended to m_keys and the item keeps its index; past 32767 keys
            // KeyTable throws VbError Overflow.
            item->setData(Qt::UserRole, int(KALMOR_AddKey(rows->Fields(QStringLiteral("SID")).Value().toInt())));
            lst->addItem(item);
            ++count;
            // Asks after every 100th row: with 250 rows, after 100 and after 200; a No keeps the
            // rows read so far.
            if (count % 100 == 0
                && !lgAskYesNo(lgSubstitute(QStringLiteral("<p> registros lidos; Continua lendo?"),
                                            QString::number(count)),
                               true))
                break;
            rows->DbMoveNext();
        }
        // Selecting the first row, when it is not already current, raises lst_Click, which fetches
        // and shows its record.
        if (count > 0)
            lst->setCurrentRow(0);
    });
}

qint16 ObligationsBlock::KALMOR_AddKey(qint32 id)
{
    return m_keys.add(id);
}

bool ObligationsBlock::KALMOR_CreDysBase()
{
    return ldHandleSqlOr("KALMOR", "KALMOR_CreDysBase", kBaseSql, false, [&] {
        // Bound to no value, so the set is built empty; KALMOR_RecordFetch later binds a row's ID
        // and refreshes it.
        ldSetParamVal(QStringLiteral("N1"), QStringLiteral("N"), QVariant());
        db::Database& database = ldDatabase();
        database.LastServerErrReset();
        // Trailing blanks are kept in the values read.
        m_dysBase = database.DbCreateDynaset(kBaseSql, db::DynasetOption::KeepTrailingBlanks);
        m_baseFields.clear();
        // The field pointers are cached in SELECT column order for KALMOR_ShowRecord and
        // KALMOR_Insert; they point into m_dysBase and are rebuilt with it.
        for (int i = 0; i < m_dysBase->Fields().Count(); ++i)
            m_baseFields.push_back(&m_dysBase->Fields(i));
        return true;
    });
}

bool ObligationsBlock::KALMOR_CreDysLookup()
{
    return ldHandleSqlOr("KALMOR", "KALMOR_CreDysLookup", kLookupSql, false, [&] {
        db::Database& database = ldDatabase();
        database.LastServerErrReset();
        m_dysLookup = database.DbCreateDynaset(kLookupSql, db::DynasetOption::KeepTrailingBlanks);
        m_lookupFields.clear();
        for (int i = 0; i < m_dysLookup->Fields().Count(); ++i)
            m_lookupFields.push_back(&m_dysLookup->Fields(i));
        return true;
    });
}

bool ObligationsBlock::KALMOR_RecordFetch(bool refreshBase)
{
    return ldHandleSqlOr("KALMOR", "KALMOR_RecordFetch", QString(), false, [&] {
        // :N1 is set from the selected row's key, so both refreshes below read that record.
        ldSetParamVal(QStringLiteral("N1"), QStringLiteral("N"), rowId(lst->currentRow()));
        ldDatabase().LastServerErrReset();
        // Skipped after an insert, where the base set already sits on the new row by its bookmark.
        if (refreshBase) {
            db::Dynaset& base = resultSet(m_dysBase);
            base.DBRefresh();
            // The row was deleted in the database since the list was read.
            if (base.Eof()) {
                lgMessage(kGone, MessageKind::Error);
                return false;
            }
        }
        db::Dynaset& lookup = resultSet(m_dysLookup);
        lookup.DBRefresh();
        if (lookup.Eof()) {
            lgMessage(kGone, MessageKind::Error);
            return false;
        }
        // Shown only when every refresh made found its row.
        KALMOR_ShowRecord();
        return true;
    });
}

void ObligationsBlock::KALMOR_ShowRecord()
{
    const ChangeTrackingOff quiet(m_changeTracking);
    // The ID from the base set, the code and title from the lookup set; tracking is off so these
    // texts do not count as edits.
    m_code->setObligation(fieldText(m_baseFields.at(0)), fieldText(m_lookupFields.at(0)),
                          fieldText(m_lookupFields.at(1)));
    lblEST_CODIGO1->setText(fieldText(m_baseFields.at(1)));
    lblID->setText(fieldText(m_baseFields.at(2)));
}

void ObligationsBlock::KALMOR_SelectListRow(bool fetch)
{
    // Recorded before fetching, so selection changes raised meanwhile find the position already
    // set.
    m_currentPosition = qint16(lst->currentRow() + 1);
    RecordState state = RecordState::DBRecord;
    // With fetch false the controls are taken as already showing the row; a failed fetch leaves
    // the controls empty in NoRecord.
    if (fetch && !KALMOR_RecordFetch(true)) {
        KALMOR_ClearRecord();
        state = RecordState::NoRecord;
    }
    KALMOR_SetRecordState(state);
}

void ObligationsBlock::lst_Click()
{
    lgHandle(kModule, "lst_Click", [&] {
        const BusyScope busy;
        const int s = lst->currentRow();
        // The program's own changes of the selection find the position already there.
        if (s < 0 || m_currentPosition == s + 1)
            return;
        // Only a move away from a shown record with pending changes needs the save question.
        if (m_currentPosition > 0 && m_changed) {
            // The row the user went to, followed by identity: saving the pending entry
            // inserts a row above it when it lies below the current one.
            QListWidgetItem* chosen = lst->item(s);
            // Puts the selection back on the edited row while asking; the lst_Click this raises
            // returns at once, as the position matches.
            lst->setCurrentRow(m_currentPosition - 1);
            // On cancel or a failed save the selection stays on the edited row.
            if (!KALMOR_AskSavePending())
                return;
            // Found by item, not by number: with the entry on row 2 and the user on row 5, saving
            // inserts at index 2, so the chosen item is now at index 5 and the position becomes 6.
            const int row = lst->row(chosen);
            m_currentPosition = qint16(row + 1);
            lst->setCurrentRow(row);
        }
        KALMOR_SelectListRow(true);
    });
}

void ObligationsBlock::txtSIGLA_Change()
{
    lgHandle(kModule, "txtSIGLA_Change", [&] {
        if (!m_changeTracking)
            return;
        // A stored record's code is not editable: the change only brings a warning and is not
        // marked as an entry.
        if (m_recordState == RecordState::DBRecord) {
            lgMessage(QStringLiteral("Controle não pode ser alterado"), MessageKind::Warning);
        } else {
            // Tells the code field that the code needs checking again before a save.
            m_code->markEdited();
            KALMOR_SetChanged(true);
        }
    });
}

void ObligationsBlock::cmdKALMORInsert_Click()
{
    lgHandle(kModule, "cmdKALMORInsert_Click", [&] {
        const BusyScope busy;
        // Pending changes are saved or dropped first; a cancel or failed save keeps the current
        // record.
        if (!KALMOR_AskSavePending())
            return;
        KALMOR_ClearRecord();
        KALMOR_SetRecordState(RecordState::NewRecord);
        // The code is the one entry of a new record, so it gets the focus.
        lgSetFocus(m_code->codeEdit());
    });
}

void ObligationsBlock::cmdKALMORSaveRecord_Click()
{
    lgHandle(kModule, "cmdKALMORSaveRecord_Click", [&] {
        const BusyScope busy;
        // Only a new entry, or one started in NoRecord, is saved; in other states the click does
        // nothing.
        if (m_recordState == RecordState::NewRecord || m_recordState == RecordState::NoRecord) {
            // A save that does not come through leaving the field (a menu, closing the
            // window, the pending-changes question) checks a code typed since the last
            // check first, as leaving the field would have: otherwise a valid code would
            // be refused as invalid.
            m_code->checkIfEdited();
            // The pending flag is cleared only after a successful insert, so a refused entry stays
            // pending.
            if (KALMOR_Insert())
                KALMOR_SetChanged(false);
        }
    });
}

void ObligationsBlock::cmdKALMORDelete_Click()
{
    lgHandle(kModule, "cmdKALMORDelete_Click", [&] { KALMOR_DeleteRow(); });
}

// Inside a catch block: a server error goes to KALMOR_SrvErrCheck first; what that does
// not show (no "ORA-" error in the text) and every other failure is reported as a
// run-time error of the routine.
void ObligationsBlock::reportWriteFailure(const char* routine)
{
    const VbError error = VbError::fromCurrentException();
    if (error.number() == VbErr::Automation) {
        const ServerErrorDetails server = ldLastServerError();
        // Shown by KALMOR_SrvErrCheck when it returns non-zero; otherwise the generic report
        // follows.
        if (server.number != 0
            && KALMOR_SrvErrCheck(QString::fromLatin1(routine), server.text, QString(), server.position) != 0)
            return;
    }
    lgReportError(QStringLiteral("KALMOR"), QString::fromLatin1(routine), error.number(), error.description());
}

bool ObligationsBlock::KALMOR_Insert()
{
    // A refusal returns false before anything is touched, so the entry stays pending.
    if (!CanInsert()) {
        plainRefusal(QStringLiteral("Inclusão não Permitida"));
        return false;
    }
    bool inserted = false;
    // Rolls back, after the report and once, unless committed.
    std::optional<db::TransactionGuard> transaction;
    try {
        // Filling the labels and fields below must not count as edits; turned back on at the end
        // whatever happened.
        m_changeTracking = false;
        lblEST_CODIGO1->setText(m_establishmentCode());
        if (KALMOR_Validate() && ldTransactionBegin()) {
            // Made only after the transaction has begun, so a failed begin has nothing to roll
            // back.
            transaction.emplace(&ldTransactionRollBack);
            // Draws the record's ID from the sequence when lblID is still empty.
            if (KALMOR_ClientDerivation(QStringLiteral("INSERT"))) {
                db::Dynaset& base = resultSet(m_dysBase);
                ldDatabase().LastServerErrReset();
                base.DbAddNew();
                // Values go into the new row in m_baseFields order: obligation ID, establishment
                // code, record ID.
                m_baseFields.at(0)->setValue(m_code->obligationId());
                m_baseFields.at(1)->setValue(lblEST_CODIGO1->text());
                m_baseFields.at(2)->setValue(lblID->text());
                try {
                    base.DbUpdate();
                } catch (...) {
                    // The refused row is dropped, so the set can take the next one.
                    if (base.editing())
                        base.cancelEdit();
                    throw;
                }
                // Moves the set onto the row just added, so the fetch below shows that row without
                // refreshing the base set.
                base.setBookmark(base.LastModified());
                if (ldTransactionCommit()) {
                    transaction->dismiss();
                    // The new row goes right after the selected one, not in code order.
                    QString text = lgFixedWidth(m_code->codeEdit()->text(), 20, QStringLiteral("L"));
                    while (text.endsWith(u' '))
                        text.chop(1);
                    // An empty list takes the row at 0; with row 2 selected the new row goes to 3,
                    // and with none selected (-1) to 0.
                    const int index = lst->count() == 0 ? 0 : lst->currentRow() + 1;
                    auto* item = new QListWidgetItem(text);
                    item->setData(Qt::UserRole, int(KALMOR_AddKey(lblID->text().toInt())));
                    {
                        // Blocked so the insertion itself does not raise lst_Click.
                        const QSignalBlocker quiet(lst);
                        lst->insertItem(index, item);
                    }
                    // Set before selecting, so the lst_Click raised by setCurrentRow returns at
                    // once.
                    m_currentPosition = qint16(index + 1);
                    lst->setCurrentRow(index);
                    KALMOR_SelectListRow(false);
                    // Refreshes only the lookup set, filling the code and title from the database;
                    // its result is not used.
                    KALMOR_RecordFetch(false);
                    inserted = true;
                }
            }
        }
    } catch (const ProgramEnded&) {
        // The program is ending: the guard is dismissed so nothing is rolled back, and the
        // exception goes on.
        if (transaction)
            transaction->dismiss();
        throw;
    } catch (...) {
        // Any other failure is reported here, after which the guard rolls back when it goes out of
        // scope.
        reportWriteFailure("KALMOR_Insert");
        inserted = false;
    }
    m_changeTracking = true;
    return inserted;
}

bool ObligationsBlock::KALMOR_Validate()
{
    QLineEdit* code = m_code->codeEdit();
    // An empty code is refused here with the mandatory-field check.
    if (!lgCheckMandatory(code, code->text(), QStringLiteral("Sigla")))
        return false;
    code->setText(lgConvertCase(code->text(), CaseMode::Upper));
    // A code with no stored ID was never accepted by the check, so it is refused.
    if (m_code->obligationId().isEmpty() && !code->text().isEmpty()) {
        lgMessage(QStringLiteral("Invalid value for Sigla"), MessageKind::Error);
        return false;
    }
    return true;
}

bool ObligationsBlock::KALMOR_ClientDerivation(const QString& operation)
{
    return lgHandleOr(kModule, "KALMOR_ClientDerivation", false, [&] {
        m_changeTracking = false;
        if (operation == QLatin1String("INSERT") && lblID->text().isEmpty()) {
            // A sequence value of 0 is taken as failure and returns false with tracking still off;
            // KALMOR_Insert turns it back on afterwards.
            const qint32 id = ldNextIdSeq(QStringLiteral("OBR_SEQ_GERAL"));
            if (id == 0)
                return false;
            lblID->setText(QString::number(id));
        }
        m_changeTracking = true;
        return true;
    });
}

void ObligationsBlock::KALMOR_DeleteRow()
{
    if (!CanDelete()) {
        plainRefusal(QStringLiteral("Exclusão não Permitida"));
        return;
    }
    // Nothing is touched unless the user confirms.
    if (!lgAskYesNo(QStringLiteral("Exclui este registro do banco de dados?"), false))
        return;
    const BusyScope busy;
    ldDatabase().LastServerErrReset();
    if (!ldTransactionBegin())
        return;
    // Rolls back, after the report and once, unless committed.
    db::TransactionGuard transaction(&ldTransactionRollBack);
    try {
        // Deletes the row the base set is on, which the last fetch with a base refresh placed on
        // the selected record.
        resultSet(m_dysBase).DbDelete();
        if (ldTransactionCommit()) {
            transaction.dismiss();
            const int p = m_currentPosition;
            // Cleared so the selection below counts as a move and lst_Click fetches the new row.
            m_currentPosition = 0;
            {
                const QSignalBlocker quiet(lst);
                // Only the list item goes; its key keeps its slot in m_keys.
                delete lst->takeItem(lst->currentRow());
                lst->setCurrentRow(-1);
            }
            if (lst->count() == 0)
                KALMOR_ClearBlock(false);
            else
                lst->setCurrentRow(p == 1 ? 0 : p - 2);
            lgMessage(QStringLiteral("Registro excluído"), MessageKind::Information);
        }
    } catch (const ProgramEnded&) {
        transaction.dismiss();
        throw;
    } catch (...) {
        reportWriteFailure("KALMOR_DeleteRow");
    }
}

void ObligationsBlock::cmdKALMORUndoRecord_Click()
{
    lgHandle(kModule, "cmdKALMORUndoRecord_Click", [&] {
        // Asks before undoing, except for a new record with nothing changed, which is dropped
        // without a question.
        if (!(m_recordState == RecordState::NewRecord && !m_changed)
            && !lgAskYesNo(QStringLiteral("Desfaz as mudanças?"), false))
            return;
        const BusyScope busy;
        // A new or started entry goes back to the selected list row, fetched again, or to an empty
        // block when the list has no rows.
        if (m_recordState == RecordState::NoRecord || m_recordState == RecordState::NewRecord) {
            if (lst->count() > 0) {
                KALMOR_SelectListRow(true);
                KALMOR_SetChanged(false);
            } else {
                KALMOR_ClearBlock(false);
            }
        }
    });
}

} // namespace kalmor
