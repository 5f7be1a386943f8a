// The obligation code field of the main window: upper-case entry, the pick list of
// obligations (Ctrl+L or the button beside the field) and the check made when the field
// is left, which completes a typed prefix, shows the title and keeps the obligation's ID.

#include "obligations/frmKALMOR.h"

#include "db/Database.h"
#include "db/Dynaset.h"
#include "dialogs/frmlgAskQry.h"
#include "ld/BindParameters.h"
#include "ld/LovCalls.h"
#include "ld/OraObjects.h"
#include "lg/FieldChecks.h"
#include "lg/Focus.h"
#include "lg/HandlerGuard.h"
#include "lg/Messages.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace kalmor {

namespace {

constexpr int kCtrlL = 12;

bool s_pickListOpen = false;

class PickListFlag {
public:
    PickListFlag() { s_pickListOpen = true; }
    ~PickListFlag() { s_pickListOpen = false; }
};

const QString kSelect = QStringLiteral("SELECT ") + QStringLiteral("OBRFIS.ID OBRFIS_ID, OBRFIS.SIGLA SIGLA")
    + QStringLiteral(",OBRFIS.TITULO TITULO") + QStringLiteral(" FROM ")
    + QStringLiteral("OBR_OBRIGACAO_FISCAL OBRFIS");
const QString kExact = QStringLiteral("OBRFIS.SIGLA = :C1");
const QString kPrefix = QStringLiteral("OBRFIS.SIGLA LIKE :C1 || '%'");

// A change of focus that only comes from another window (a box, the pick list) or a menu
// taking over for a moment: the field is not being entered or left by the user.
bool windowSwitch(const QFocusEvent* event)
{
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}

} // namespace

bool frmKALMOR::pickListOpen()
{
    return s_pickListOpen;
}

bool frmKALMOR::KALMOR_FKL_OBRFIS_ID(const QString& criterion, const QString& bindValues)
{
    const PickListFlag flag;
    bool chosen = false;
    lgHandle("KALMOR.FRM", "KALMOR_FKL_OBRFIS_ID", [&] {
        QString where = criterion;
        if (where.isEmpty()
            && lgAskCriterion(QStringLiteral("OBRFIS.SIGLA"), QStringLiteral("Sigla"), 15, true, where) != -1)
            return;
        qint16 slot = 0;
        ldLovPrepare(QStringLiteral("FK/KALMOR/OBRFIS_ID"), QStringLiteral("ID"), 0,
                     QStringLiteral("OBR_OBRIGACAO_FISCAL OBRFIS"), QString(), slot);
        ldLovAddColumn(slot, 1, QStringLiteral("OBRFIS.SIGLA"), 20, QStringLiteral("Sigla"));
        ldLovAddColumn(slot, 2, QStringLiteral("OBRFIS.TITULO"), 50, QStringLiteral("Titulo"));
        if (ldLovShow(slot, where, bindValues)) {
            txtSIGLA->setText(ldLovGetValue(slot, 1));
            chosen = true;
        }
    });
    return chosen;
}

bool frmKALMOR::KALMOR_FKV_OBRFIS_ID()
{
    // A failure of the server inside the check is reported as a failure of the whole
    // routine, without the server error window.
    return lgHandleOr("KALMOR.FRM", "KALMOR_FKV_OBRFIS_ID", false, [&] {
        m_codeChecked = true;
        if (txtSIGLA->text().isEmpty()) {
            lblOBRFIS_ID->clear();
            txtTITULO->clear();
            return true;
        }
        const QString typed = txtSIGLA->text();
        ldSetParamVal(QStringLiteral("C1"), QStringLiteral("C"), typed);
        std::unique_ptr<db::Dynaset> rows
            = ldDatabase().DbCreateDynaset(kSelect + QStringLiteral(" WHERE ") + kExact, db::DynasetOption::Default);
        bool accepted = !rows->Eof();
        if (!accepted) {
            // Codes that begin with the typed text.
            rows->setSql(kSelect + QStringLiteral(" WHERE ") + kPrefix);
            rows->DBRefresh();
            if (!rows->Eof()) {
                rows->DbMoveNext();
                if (rows->Eof()) {
                    rows->DbMovePrevious();
                    accepted = true;
                } else if (KALMOR_FKL_OBRFIS_ID(kPrefix, typed)) {
                    // The pick list showed exactly those codes, through :C1 as set above.
                    ldSetParamVal(QStringLiteral("C1"), QStringLiteral("C"), txtSIGLA->text());
                    rows->setSql(kSelect + QStringLiteral(" WHERE ") + kExact);
                    rows->DBRefresh();
                    accepted = !rows->Eof();
                }
            }
        }
        if (!accepted) {
            lgMessage(QStringLiteral("Invalid value for Sigla"), MessageKind::Warning);
            lblOBRFIS_ID->clear();
            txtTITULO->clear();
            return false;
        }
        lblOBRFIS_ID->setText(lgFormatValue(rows->Fields(QStringLiteral("OBRFIS_ID")).Value(), QString()).toString());
        txtTITULO->setText(lgFormatValue(rows->Fields(QStringLiteral("TITULO")).Value(), QString()).toString());
        txtSIGLA->setText(rows->Fields(QStringLiteral("SIGLA")).Value().toString());
        return true;
    });
}

void frmKALMOR::txtSIGLA_Change()
{
    lgHandle("KALMOR.FRM", "txtSIGLA_Change", [&] {
        if (!m_changeTracking)
            return;
        if (m_recordState == RecordState::DBRecord) {
            lgMessage(QStringLiteral("Controle não pode ser alterado"), MessageKind::Warning);
        } else {
            m_codeChecked = false;
            KALMOR_SetChanged(true);
        }
    });
}

void frmKALMOR::txtSIGLA_GotFocus()
{
    lgHandle("KALMOR.FRM", "txtSIGLA_GotFocus", [&] { lgSelectText(txtSIGLA); });
}

void frmKALMOR::txtSIGLA_KeyPress(int& keyAscii)
{
    lgHandle("KALMOR.FRM", "txtSIGLA_KeyPress", [&] {
        if (keyAscii == kCtrlL) {
            keyAscii = 0;
            if (KALMOR_FKL_OBRFIS_ID(QString(), QString()))
                KALMOR_FKV_OBRFIS_ID();
            return;
        }
        keyAscii = lgConvertKeyCase(keyAscii, CaseMode::Upper);
    });
}

void frmKALMOR::txtSIGLA_LostFocus()
{
    lgHandle("KALMOR.FRM", "txtSIGLA_LostFocus", [&] {
        if (!s_pickListOpen)
            KALMOR_FKV_OBRFIS_ID();
    });
}

void frmKALMOR::cmdWSIGLA_Click()
{
    lgHandle("KALMOR.FRM", "cmdWSIGLA_Click", [&] {
        int key = kCtrlL;
        txtSIGLA_KeyPress(key);
    });
}

bool frmKALMOR::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != txtSIGLA)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return txtSIGLAKeyEvent(static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod: {
        // Composed characters (dead keys, input methods) arrive here instead of as keys.
        auto* im = static_cast<QInputMethodEvent*>(event);
        const QString upper = lgConvertCase(im->commitString(), CaseMode::Upper);
        if (m_retypingKey || upper == im->commitString())
            return false;
        QInputMethodEvent copy(im->preeditString(), im->attributes());
        copy.setCommitString(upper, im->replacementStart(), im->replacementLength());
        m_retypingKey = true;
        QCoreApplication::sendEvent(txtSIGLA, &copy);
        m_retypingKey = false;
        return true;
    }
    case QEvent::FocusIn:
        if (!windowSwitch(static_cast<QFocusEvent*>(event)))
            QMetaObject::invokeMethod(this, &frmKALMOR::txtSIGLA_GotFocus, Qt::QueuedConnection);
        return false;
    case QEvent::FocusOut:
        if (!windowSwitch(static_cast<QFocusEvent*>(event)))
            txtSIGLA_LostFocus();
        return false;
    default:
        return false;
    }
}

// A key typed into txtSIGLA goes through txtSIGLA_KeyPress: Ctrl+L is consumed there, and
// a character that comes back changed is typed in its place.
bool frmKALMOR::txtSIGLAKeyEvent(QKeyEvent* event)
{
    if (m_retypingKey)
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && event->key() == Qt::Key_L) {
        int key = kCtrlL;
        txtSIGLA_KeyPress(key);
        return true;
    }
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    int key = text.at(0).unicode();
    const int typed = key;
    txtSIGLA_KeyPress(key);
    if (key == 0)
        return true;
    if (key == typed)
        return false;
    QKeyEvent retyped(event->type(), event->key(), mods, QString(QChar(key)), event->isAutoRepeat(),
                      ushort(event->count()));
    m_retypingKey = true;
    QCoreApplication::sendEvent(txtSIGLA, &retyped);
    m_retypingKey = false;
    return true;
}

} // namespace kalmor
