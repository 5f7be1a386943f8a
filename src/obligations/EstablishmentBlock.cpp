// The establishment block of the main window: choosing the establishment through a
// criterion and a pick list, and reading the list of its obligations.

#include "obligations/frmKALMOR.h"

#include "app/SessionState.h"
#include "db/Database.h"
#include "db/Dynaset.h"
#include "dialogs/frmlgAskQry.h"
#include "ld/BindParameters.h"
#include "ld/LovCalls.h"
#include "ld/OraObjects.h"
#include "ld/SqlErrors.h"
#include "lg/HandlerGuard.h"
#include "lg/Messages.h"
#include "util/Hourglass.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace kalmor {

namespace {

// The suite user's code as a literal of the statements that filter by the grants of
// COR_SEG_ESTABELECIMENTO: quoted with every quote doubled, so no code can change what
// the statement does.
QString userCodeLiteral()
{
    return sqlQuoted(session().SessionUser.Code);
}

} // namespace

void frmKALMOR::cmdESTQuery_Click()
{
    lgHandle("KALMOR.FRM", "cmdESTQuery_Click", [&] {
        if (!KALMOR_AskSavePending())
            return;
        QString criterion;
        if (lgAskCriterion(QStringLiteral("EST.EST_CODIGO"), QStringLiteral("Código Interno"), 20, false,
                           criterion)
            != -1)
            return;
        qint16 slot = 0;
        ldLovPrepare(QStringLiteral("KALMOR/Z4/EST"), QStringLiteral("Estabelecimentos de uma Empresa"), 0,
                     QStringLiteral("COR_ESTABELECIMENTO EST,COR_PESSOA PFJ,COR_SEG_ESTABELECIMENTO SEG"),
                     QStringLiteral("PFJ.PFJ_CODIGO = EST.EST_CODIGO")
                         + QStringLiteral(" and SEG.EST_CODIGO = PFJ.PFJ_CODIGO ")
                         + QStringLiteral(" and SEG.USU_CODIGO = ") + userCodeLiteral()
                         + QStringLiteral(" and IND_ESTABELECIMENTO ='S'"),
                     slot);
        ldLovAddColumn(slot, 1, QStringLiteral("EST.EST_CODIGO"), 20, QStringLiteral("Código Interno"));
        ldLovAddColumn(slot, 2, QStringLiteral("PFJ.MNEMONICO"), 60, QStringLiteral("Nome"));
        if (!ldLovShow(slot, criterion, QString()))
            return;
        EST_Clear(false);
        pnlEST_CODIGO->setText(ldLovGetValue(slot, 1));
        pnlMNEMONICO->setText(ldLovGetValue(slot, 2));
        KALMOR_Coordinate();
        // The user goes on in the list, or in the code field when there is nothing to list.
        if (lst->count() > 0)
            lst->setFocus(Qt::OtherFocusReason);
        else if (txtSIGLA->isEnabled())
            txtSIGLA->setFocus(Qt::OtherFocusReason);
    });
}

void frmKALMOR::KALMOR_Coordinate()
{
    KALMOR_SetRecordState(RecordState::NoRecord);
    KALMOR_Query();
}

void frmKALMOR::KALMOR_Query()
{
    const BusyScope busy;
    QString sql;
    ldHandleSql("KALMOR", "KALMOR_Query", sql, [&] {
        const QString where = QStringLiteral("OBRFIS.ID = KALMOR.OBRFIS_ID") + QStringLiteral(" AND ")
            + QStringLiteral(" KALMOR.EST_CODIGO = SEG.EST_CODIGO") + QStringLiteral(" AND ")
            + QStringLiteral(" SEG.USU_CODIGO = ") + userCodeLiteral() + QStringLiteral(" AND ")
            + QStringLiteral("KALMOR.EST_CODIGO = :C0");
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), pnlEST_CODIGO);
        sql = QStringLiteral("SELECT ") + QStringLiteral("rpad(OBRFIS.SIGLA, 20) S0")
            + QStringLiteral(",KALMOR.ID SID") + QStringLiteral(" FROM ")
            + QStringLiteral("OBR_OBRIGACAO_FISCAL OBRFIS, OBR_OBR_EST KALMOR,COR_SEG_ESTABELECIMENTO SEG ")
            + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY ") + QStringLiteral("1");
        db::Database& database = ldDatabase();
        database.LastServerErrReset();
        std::unique_ptr<db::Dynaset> rows = database.DbCreateDynaset(sql, db::DynasetOption::Default);
        rows->dbMovefirst();
        int count = 0;
        while (!rows->Eof()) {
            auto* item = new QListWidgetItem(rows->Fields(QStringLiteral("S0")).Value().toString());
            item->setData(Qt::UserRole, int(KALMOR_AddKey(rows->Fields(QStringLiteral("SID")).Value().toInt())));
            lst->addItem(item);
            ++count;
            if (count % 100 == 0
                && !lgAskYesNo(lgSubstitute(QStringLiteral("<p> registros lidos; Continua lendo?"),
                                            QString::number(count)),
                               true))
                break;
            rows->DbMoveNext();
        }
        if (count > 0)
            lst->setCurrentRow(0);
    });
}

qint16 frmKALMOR::KALMOR_AddKey(qint32 id)
{
    return m_keys.add(id);
}

} // namespace kalmor
