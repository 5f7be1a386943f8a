// The obligations block of the main window: reading the current link through the two
// long-lived result sets on :N1, inserting a link (one transaction, key from
// OBR_SEQ_GERAL), deleting one (one transaction), and undoing an entry.

#include "obligations/frmKALMOR.h"

#include "db/Database.h"
#include "db/Dynaset.h"
#include "db/TransactionGuard.h"
#include "ld/BindParameters.h"
#include "ld/OraObjects.h"
#include "ld/SequenceKeys.h"
#include "ld/SqlErrors.h"
#include "ld/Transactions.h"
#include "lg/FieldChecks.h"
#include "lg/Focus.h"
#include "lg/HandlerGuard.h"
#include "lg/Messages.h"
#include "util/Hourglass.h"
#include "obligations/ChangeTrackingOff.h"
#include "obligations/ServerErrorCheck.h"
#include "security/Permissions.h"
#include "util/UserInterface.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

#include <optional>

namespace kalmor {

namespace {

const QString kBaseSql = QStringLiteral("SELECT ") + QStringLiteral("OBRFIS_ID , ")
    + QStringLiteral("EST_CODIGO , ") + QStringLiteral("ID ") + QStringLiteral(" FROM ")
    + QStringLiteral("OBR_OBR_EST") + QStringLiteral(" WHERE ") + QStringLiteral("ID = :N1");

const QString kLookupSql = QStringLiteral("SELECT ") + QStringLiteral("OBRFIS.SIGLA SIGLA, ")
    + QStringLiteral("OBRFIS.TITULO TITULO") + QStringLiteral(" FROM ") + QStringLiteral("OBR_OBR_EST KALMOR,")
    + QStringLiteral("OBR_OBRIGACAO_FISCAL OBRFIS") + QStringLiteral(" WHERE ") + QStringLiteral("KALMOR.ID = :N1")
    + QStringLiteral(" AND ") + QStringLiteral("OBRFIS.ID = KALMOR.OBRFIS_ID");

const QString kGone = QStringLiteral("Este registro não existe mais no banco de dados");

// A set that failed to be created at load fails every later use, as an unset object does.
db::Dynaset& resultSet(const std::unique_ptr<db::Dynaset>& set)
{
    if (!set)
        throw VbError(VbErr::ObjectNotSet);
    return *set;
}

QString fieldText(db::Field* field)
{
    return lgFormatValue(field->Value(), QString()).toString();
}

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

bool frmKALMOR::KALMOR_CreDysBase()
{
    return ldHandleSqlOr("KALMOR", "KALMOR_CreDysBase", kBaseSql, false, [&] {
        ldSetParamVal(QStringLiteral("N1"), QStringLiteral("N"), QVariant());
        db::Database& database = ldDatabase();
        database.LastServerErrReset();
        m_dysBase = database.DbCreateDynaset(kBaseSql, db::DynasetOption::KeepTrailingBlanks);
        m_baseFields.clear();
        for (int i = 0; i < m_dysBase->Fields().Count(); ++i)
            m_baseFields.push_back(&m_dysBase->Fields(i));
        return true;
    });
}

bool frmKALMOR::KALMOR_CreDysLookup()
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

bool frmKALMOR::KALMOR_RecordFetch(bool refreshBase)
{
    return ldHandleSqlOr("KALMOR", "KALMOR_RecordFetch", QString(), false, [&] {
        ldSetParamVal(QStringLiteral("N1"), QStringLiteral("N"), rowId(lst->currentRow()));
        ldDatabase().LastServerErrReset();
        if (refreshBase) {
            db::Dynaset& base = resultSet(m_dysBase);
            base.DBRefresh();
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
        KALMOR_ShowRecord();
        return true;
    });
}

void frmKALMOR::KALMOR_ShowRecord()
{
    const ChangeTrackingOff quiet(m_changeTracking);
    lblOBRFIS_ID->setText(fieldText(m_baseFields.at(0)));
    txtSIGLA->setText(fieldText(m_lookupFields.at(0)));
    txtTITULO->setText(fieldText(m_lookupFields.at(1)));
    lblEST_CODIGO1->setText(fieldText(m_baseFields.at(1)));
    lblID->setText(fieldText(m_baseFields.at(2)));
}

void frmKALMOR::KALMOR_SelectListRow(bool fetch)
{
    m_currentPosition = qint16(lst->currentRow() + 1);
    RecordState state = RecordState::DBRecord;
    if (fetch && !KALMOR_RecordFetch(true)) {
        KALMOR_ClearRecord();
        state = RecordState::NoRecord;
    }
    KALMOR_SetRecordState(state);
}

void frmKALMOR::lst_Click()
{
    lgHandle("KALMOR.FRM", "lst_Click", [&] {
        const BusyScope busy;
        const int s = lst->currentRow();
        // The program's own changes of the selection find the position already there.
        if (s < 0 || m_currentPosition == s + 1)
            return;
        if (m_currentPosition > 0 && m_changed) {
            // The row the user went to, followed by identity: saving the pending entry
            // inserts a row above it when it lies below the current one.
            QListWidgetItem* chosen = lst->item(s);
            lst->setCurrentRow(m_currentPosition - 1);
            if (!KALMOR_AskSavePending())
                return;
            const int row = lst->row(chosen);
            m_currentPosition = qint16(row + 1);
            lst->setCurrentRow(row);
        }
        KALMOR_SelectListRow(true);
    });
}

void frmKALMOR::cmdKALMORInsert_Click()
{
    lgHandle("KALMOR.FRM", "cmdKALMORInsert_Click", [&] {
        const BusyScope busy;
        if (!KALMOR_AskSavePending())
            return;
        KALMOR_ClearRecord();
        KALMOR_SetRecordState(RecordState::NewRecord);
        lgSetFocus(txtSIGLA);
    });
}

void frmKALMOR::cmdKALMORSaveRecord_Click()
{
    lgHandle("KALMOR.FRM", "cmdKALMORSaveRecord_Click", [&] {
        const BusyScope busy;
        if (m_recordState == RecordState::NewRecord || m_recordState == RecordState::NoRecord) {
            // A save that does not come through leaving the field (a menu, closing the
            // window, the pending-changes question) checks a code typed since the last
            // check first, as leaving the field would have: otherwise a valid code would
            // be refused as invalid.
            if (!m_codeChecked)
                KALMOR_FKV_OBRFIS_ID();
            if (KALMOR_Insert())
                KALMOR_SetChanged(false);
        }
    });
}

void frmKALMOR::cmdKALMORDelete_Click()
{
    lgHandle("KALMOR.FRM", "cmdKALMORDelete_Click", [&] { KALMOR_DeleteRow(); });
}

// Inside a catch block: a server error goes to KALMOR_SrvErrCheck first; what that does
// not show (no "ORA-" error in the text) and every other failure is reported as a
// run-time error of the routine.
void frmKALMOR::reportWriteFailure(const char* routine)
{
    const VbError error = VbError::fromCurrentException();
    if (error.number() == VbErr::Automation) {
        const ServerErrorDetails server = ldLastServerError();
        if (server.number != 0
            && KALMOR_SrvErrCheck(QString::fromLatin1(routine), server.text, QString(), server.position) != 0)
            return;
    }
    lgReportError(QStringLiteral("KALMOR"), QString::fromLatin1(routine), error.number(), error.description());
}

bool frmKALMOR::KALMOR_Insert()
{
    if (!CanInsert()) {
        plainRefusal(QStringLiteral("Inclusão não Permitida"));
        return false;
    }
    bool inserted = false;
    // Rolls back, after the report and once, unless committed.
    std::optional<db::TransactionGuard> transaction;
    try {
        m_changeTracking = false;
        lblEST_CODIGO1->setText(pnlEST_CODIGO->text());
        if (KALMOR_Validate() && ldTransactionBegin()) {
            transaction.emplace(&ldTransactionRollBack);
            if (KALMOR_ClientDerivation(QStringLiteral("INSERT"))) {
                db::Dynaset& base = resultSet(m_dysBase);
                ldDatabase().LastServerErrReset();
                base.DbAddNew();
                m_baseFields.at(0)->setValue(lblOBRFIS_ID->text());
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
                base.setBookmark(base.LastModified());
                if (ldTransactionCommit()) {
                    transaction->dismiss();
                    // The new row goes right after the selected one, not in code order.
                    QString text = lgFixedWidth(txtSIGLA->text(), 20, QStringLiteral("L"));
                    while (text.endsWith(u' '))
                        text.chop(1);
                    const int index = lst->count() == 0 ? 0 : lst->currentRow() + 1;
                    auto* item = new QListWidgetItem(text);
                    item->setData(Qt::UserRole, int(KALMOR_AddKey(lblID->text().toInt())));
                    {
                        const QSignalBlocker quiet(lst);
                        lst->insertItem(index, item);
                    }
                    m_currentPosition = qint16(index + 1);
                    lst->setCurrentRow(index);
                    KALMOR_SelectListRow(false);
                    KALMOR_RecordFetch(false);
                    inserted = true;
                }
            }
        }
    } catch (const ProgramEnded&) {
        if (transaction)
            transaction->dismiss();
        throw;
    } catch (...) {
        reportWriteFailure("KALMOR_Insert");
        inserted = false;
    }
    m_changeTracking = true;
    return inserted;
}

bool frmKALMOR::KALMOR_Validate()
{
    if (!lgCheckMandatory(txtSIGLA, txtSIGLA->text(), QStringLiteral("Sigla")))
        return false;
    txtSIGLA->setText(lgConvertCase(txtSIGLA->text(), CaseMode::Upper));
    if (lblOBRFIS_ID->text().isEmpty() && !txtSIGLA->text().isEmpty()) {
        lgMessage(QStringLiteral("Invalid value for Sigla"), MessageKind::Error);
        return false;
    }
    return true;
}

bool frmKALMOR::KALMOR_ClientDerivation(const QString& operation)
{
    return lgHandleOr("KALMOR.FRM", "KALMOR_ClientDerivation", false, [&] {
        m_changeTracking = false;
        if (operation == QLatin1String("INSERT") && lblID->text().isEmpty()) {
            const qint32 id = ldNextIdSeq(QStringLiteral("OBR_SEQ_GERAL"));
            if (id == 0)
                return false;
            lblID->setText(QString::number(id));
        }
        m_changeTracking = true;
        return true;
    });
}

void frmKALMOR::KALMOR_DeleteRow()
{
    if (!CanDelete()) {
        plainRefusal(QStringLiteral("Exclusão não Permitida"));
        return;
    }
    if (!lgAskYesNo(QStringLiteral("Exclui este registro do banco de dados?"), false))
        return;
    const BusyScope busy;
    ldDatabase().LastServerErrReset();
    if (!ldTransactionBegin())
        return;
    // Rolls back, after the report and once, unless committed.
    db::TransactionGuard transaction(&ldTransactionRollBack);
    try {
        resultSet(m_dysBase).DbDelete();
        if (ldTransactionCommit()) {
            transaction.dismiss();
            const int p = m_currentPosition;
            m_currentPosition = 0;
            {
                const QSignalBlocker quiet(lst);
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

void frmKALMOR::cmdKALMORUndoRecord_Click()
{
    lgHandle("KALMOR.FRM", "cmdKALMORUndoRecord_Click", [&] {
        if (!(m_recordState == RecordState::NewRecord && !m_changed)
            && !lgAskYesNo(QStringLiteral("Desfaz as mudanças?"), false))
            return;
        const BusyScope busy;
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
