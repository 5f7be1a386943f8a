/*
 * Builds the code field, its pick-list button, the read-only title and the hidden ID store, and
 * drives them through an event filter on the code field. Keys and composed text pass through
 * txtSIGLA_KeyPress, which turns Ctrl+L into a call to the pick list and anything else into upper
 * case; a changed character is sent to the field again while m_retypingKey is set. Leaving the
 * field runs KALMOR_FKV_OBRFIS_ID, which looks the code up exactly, then by prefix, and may open
 * the pick list through KALMOR_FKL_OBRFIS_ID. m_pickListOpen keeps that list's own focus changes
 * from starting another check, and m_checked, cleared by markEdited and set by each check, lets
 * checkIfEdited check only a code edited since.
 */
#include "obligations/ObligationCodeField.h"

#include "db/Database.h"
#include "db/Dynaset.h"
#include "dialogs/frmlgAskQry.h"
#include "ld/BindParameters.h"
#include "ld/LovCalls.h"
#include "ld/OraObjects.h"
#include "lg/FieldChecks.h"
#include "lg/Focus.h"
#include "lg/HandlerGuard.h"
#include "lg/HiddenStores.h"
#include "lg/Messages.h"
#include "obligations/FormControls.h"
#include "platform/Twips.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace kalmor {

namespace {

constexpr const char* kModule = "KALMOR.FRM";
// The key code txtSIGLA_KeyPress treats as Ctrl+L; both the button and the key event path pass it
// in.
constexpr int kCtrlL = 12;

// The check reads its results by these column aliases: OBRFIS_ID, SIGLA and TITULO.
const QString kSelect = QStringLiteral("SELECT ") + QStringLiteral("OBRFIS.ID OBRFIS_ID, OBRFIS.SIGLA SIGLA")
    + QStringLiteral(",OBRFIS.TITULO TITULO") + QStringLiteral(" FROM ")
    + QStringLiteral("OBR_OBRIGACAO_FISCAL OBRFIS");
// Both conditions take the typed code through the bind parameter C1, so the exact and the prefix
// query share one value.
const QString kExact = QStringLiteral("OBRFIS.SIGLA = :C1");
const QString kPrefix = QStringLiteral("OBRFIS.SIGLA LIKE :C1 || '%'");

// A change of focus that only comes from another window (a box, the pick list) or a menu
// taking over for a moment: the field is not being entered or left by the user.
bool windowSwitch(const QFocusEvent* event)
{
    // Tested by both the FocusIn and FocusOut branches of eventFilter, so neither the selection
    // nor the check runs when another window or a popup takes the focus.
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}

// Sets a flag for a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    // Runs on any exit from the scope, including an exception, so the flag cannot stay set.
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

ObligationCodeField::ObligationCodeField(QWidget* block, QWidget* window) : QObject(block)
{
    lblPSIGLA = makeLabel(block, "lblPSIGLA");
    txtSIGLA = new QLineEdit(block);
    txtSIGLA->setObjectName(QStringLiteral("txtSIGLA"));
    txtSIGLA->setFont(regularFont());
    txtSIGLA->setMaxLength(20);
    {
        // Only the Base colour is changed, so the field's other palette roles stay as inherited.
        QPalette white = txtSIGLA->palette();
        white.setColor(QPalette::Base, Qt::white);
        txtSIGLA->setPalette(white);
    }
    lblPSIGLA->setBuddy(txtSIGLA);
    cmdWSIGLA = new QToolButton(block);
    cmdWSIGLA->setObjectName(QStringLiteral("cmdWSIGLA"));
    cmdWSIGLA->setIcon(cmdWSIGLA->style()->standardIcon(QStyle::SP_ArrowDown));
    // Clicking the button must not take the focus from the code field: leaving the field
    // would check a half-typed code before the pick list opens. Ctrl+L in the field does
    // the same from the keyboard.
    cmdWSIGLA->setFocusPolicy(Qt::NoFocus);
    lblPTITULO = makeLabel(block, "lblPTITULO");
    txtTITULO = new QLineEdit(block);
    txtTITULO->setObjectName(QStringLiteral("txtTITULO"));
    txtTITULO->setFont(regularFont());
    // Filled by the program and never read back: shown, not edited.
    txtTITULO->setReadOnly(true);
    lblPTITULO->setBuddy(txtTITULO);
    // Created under window, not block, so the ID sits among the window's hidden stores rather than
    // in the block's layout.
    lblOBRFIS_ID = lgHiddenLabel(window, QStringLiteral("lblOBRFIS_ID"));

    lblPSIGLA->setText(QStringLiteral("&Sigla:"));
    lblPTITULO->setText(QStringLiteral("Titulo:"));
    // Taken from the prompt's text after it is set, so "&Sigla:" gives the field the name "Sigla".
    txtSIGLA->setAccessibleName(withoutMnemonic(lblPSIGLA->text()));
    txtTITULO->setAccessibleName(withoutMnemonic(lblPTITULO->text()));
    cmdWSIGLA->setAccessibleName(QStringLiteral("Lista de valores de Sigla"));
    cmdWSIGLA->setToolTip(QStringLiteral("Lista de valores de Sigla (Ctrl+L)"));

    connect(cmdWSIGLA, &QToolButton::clicked, this, &ObligationCodeField::cmdWSIGLA_Click);
    // From here on, every event for txtSIGLA passes through eventFilter before the field sees it.
    txtSIGLA->installEventFilter(this);
}

void ObligationCodeField::layoutControls()
{
    using Twips::place;
    // Twips in block coordinates; the button sits at 5910, just right of the field's end at 3480 +
    // 2400 = 5880.
    place(lblPSIGLA, 2760, 330, 720, 255);
    place(txtSIGLA, 3480, 300, 2400, kFieldHeight);
    place(cmdWSIGLA, 5910, 315, 285, 285);
    place(lblPTITULO, 2760, 750, 720, 255);
    place(txtTITULO, 3480, 720, 5760, kFieldHeight);
}

QString ObligationCodeField::obligationId() const
{
    return lblOBRFIS_ID->text();
}

void ObligationCodeField::setObligation(const QString& id, const QString& code, const QString& title)
{
    lblOBRFIS_ID->setText(id);
    txtSIGLA->setText(code);
    txtTITULO->setText(title);
}

void ObligationCodeField::clear()
{
    lblOBRFIS_ID->clear();
    txtSIGLA->clear();
    txtTITULO->clear();
}

void ObligationCodeField::setEntryEnabled(bool enabled)
{
    txtSIGLA->setEnabled(enabled);
    cmdWSIGLA->setEnabled(enabled);
}

void ObligationCodeField::checkIfEdited()
{
    // A code already checked since the last edit is left as it is, so a save does not query the
    // database twice.
    if (!m_checked)
        KALMOR_FKV_OBRFIS_ID();
}

bool ObligationCodeField::KALMOR_FKL_OBRFIS_ID(const QString& criterion, const QString& bindValues)
{
    // Set until this routine returns, so txtSIGLA_LostFocus skips its check while the pick list
    // holds the focus.
    const FlagScope open(m_pickListOpen);
    bool chosen = false;
    lgHandle(kModule, "KALMOR_FKL_OBRFIS_ID", [&] {
        QString where = criterion;
        // With no criterion given, the user is asked for one, and any answer other than -1 ends
        // the routine without opening the list.
        if (where.isEmpty()
            && lgAskCriterion(QStringLiteral("OBRFIS.SIGLA"), QStringLiteral("Sigla"), 15, true, where) != -1)
            return;
        qint16 slot = 0;
        ldLovPrepare(QStringLiteral("FK/KALMOR/OBRFIS_ID"), QStringLiteral("ID"), 0,
                     QStringLiteral("OBR_OBRIGACAO_FISCAL OBRFIS"), QString(), slot);
        ldLovAddColumn(slot, 1, QStringLiteral("OBRFIS.SIGLA"), 20, QStringLiteral("Sigla"));
        ldLovAddColumn(slot, 2, QStringLiteral("OBRFIS.TITULO"), 50, QStringLiteral("Titulo"));
        // Only a row the user picks replaces the code, taken from column 1 (the code); on any
        // other outcome the field is left unchanged and false comes back.
        if (ldLovShow(slot, where, bindValues)) {
            txtSIGLA->setText(ldLovGetValue(slot, 1));
            chosen = true;
        }
    });
    return chosen;
}

bool ObligationCodeField::KALMOR_FKV_OBRFIS_ID()
{
    // A failure of the server inside the check is reported as a failure of the whole
    // routine, without the server error window.
    return lgHandleOr(kModule, "KALMOR_FKV_OBRFIS_ID", false, [&] {
        // Set before anything else, so even a failed or refused check counts as done for
        // checkIfEdited.
        m_checked = true;
        // An empty code is accepted and clears the title and the stored ID, so a blank field never
        // keeps an old obligation.
        if (txtSIGLA->text().isEmpty()) {
            lblOBRFIS_ID->clear();
            txtTITULO->clear();
            return true;
        }
        const QString typed = txtSIGLA->text();
        ldSetParamVal(QStringLiteral("C1"), QStringLiteral("C"), typed);
        std::unique_ptr<db::Dynaset> rows
            = ldDatabase().DbCreateDynaset(kSelect + QStringLiteral(" WHERE ") + kExact, db::DynasetOption::Default);
        // Eof right after the query means no row has exactly the typed code.
        bool accepted = !rows->Eof();
        if (!accepted) {
            // Codes that begin with the typed text.
            rows->setSql(kSelect + QStringLiteral(" WHERE ") + kPrefix);
            rows->DBRefresh();
            // No code begins with the typed text either: accepted stays false and the code is
            // refused.
            if (!rows->Eof()) {
                rows->DbMoveNext();
                // Exactly one code begins with the typed text: the set steps back onto that row
                // and the code is completed from it, so "AB" with only "ABC" in the table becomes
                // "ABC".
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
        // Also reached when the pick list was closed without a choice, so the prefix alone is
        // never kept.
        if (!accepted) {
            lgMessage(QStringLiteral("Invalid value for Sigla"), MessageKind::Warning);
            lblOBRFIS_ID->clear();
            txtTITULO->clear();
            return false;
        }
        // The ID and title come through lgFormatValue; the code is copied as stored, so a typed
        // prefix is replaced by the full code.
        lblOBRFIS_ID->setText(lgFormatValue(rows->Fields(QStringLiteral("OBRFIS_ID")).Value(), QString()).toString());
        txtTITULO->setText(lgFormatValue(rows->Fields(QStringLiteral("TITULO")).Value(), QString()).toString());
        txtSIGLA->setText(rows->Fields(QStringLiteral("SIGLA")).Value().toString());
        return true;
    });
}

void ObligationCodeField::txtSIGLA_GotFocus()
{
    // Reached through a queued call from eventFilter, after the field has handled its own
    // focus-in.
    lgHandle(kModule, "txtSIGLA_GotFocus", [&] { lgSelectText(txtSIGLA); });
}

void ObligationCodeField::txtSIGLA_KeyPress(int& keyAscii)
{
    lgHandle(kModule, "txtSIGLA_KeyPress", [&] {
        if (keyAscii == kCtrlL) {
            // Zeroed before the pick list opens, so the caller discards the key whatever the list
            // does.
            keyAscii = 0;
            // A code picked from the list is checked at once, as leaving the field would check it.
            if (KALMOR_FKL_OBRFIS_ID(QString(), QString()))
                KALMOR_FKV_OBRFIS_ID();
            return;
        }
        // Any other key is returned converted by lgConvertKeyCase, so a lower-case letter comes
        // back as its upper-case form.
        keyAscii = lgConvertKeyCase(keyAscii, CaseMode::Upper);
    });
}

void ObligationCodeField::txtSIGLA_LostFocus()
{
    lgHandle(kModule, "txtSIGLA_LostFocus", [&] {
        // A focus loss caused by the pick list itself must not check the half-made code.
        if (!m_pickListOpen)
            KALMOR_FKV_OBRFIS_ID();
    });
}

void ObligationCodeField::cmdWSIGLA_Click()
{
    lgHandle(kModule, "cmdWSIGLA_Click", [&] {
        int key = kCtrlL;
        // The click reuses the Ctrl+L path, so the button and the key open the list and check the
        // pick the same way.
        txtSIGLA_KeyPress(key);
    });
}

bool ObligationCodeField::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other watched objects go to the base class unchanged.
    if (watched != txtSIGLA)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return txtSIGLAKeyEvent(static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod: {
        // Composed characters (dead keys, input methods) arrive here instead of as keys.
        auto* im = static_cast<QInputMethodEvent*>(event);
        const QString upper = lgConvertCase(im->commitString(), CaseMode::Upper);
        // The copy sent below comes back through this filter; m_retypingKey lets it pass, as does
        // text already in upper case.
        if (m_retypingKey || upper == im->commitString())
            return false;
        // The copy keeps the preedit text, attributes and replacement range and differs only in
        // its upper-case commit string; the original is consumed by returning true.
        QInputMethodEvent copy(im->preeditString(), im->attributes());
        copy.setCommitString(upper, im->replacementStart(), im->replacementLength());
        m_retypingKey = true;
        QCoreApplication::sendEvent(txtSIGLA, &copy);
        m_retypingKey = false;
        return true;
    }
    case QEvent::FocusIn:
        // Queued so the text is selected after the field has handled the focus-in; the filter
        // returns false and the field still gets the event.
        if (!windowSwitch(static_cast<QFocusEvent*>(event)))
            QMetaObject::invokeMethod(this, &ObligationCodeField::txtSIGLA_GotFocus, Qt::QueuedConnection);
        return false;
    case QEvent::FocusOut:
        // Called directly, while the focus is leaving, and the event still reaches the field
        // afterwards.
        if (!windowSwitch(static_cast<QFocusEvent*>(event)))
            txtSIGLA_LostFocus();
        return false;
    default:
        return false;
    }
}

// A key typed into txtSIGLA goes through txtSIGLA_KeyPress: Ctrl+L is consumed there, and
// a character that comes back changed is typed in its place.
bool ObligationCodeField::txtSIGLAKeyEvent(QKeyEvent* event)
{
    // The retyped key below comes back through the filter and must reach the field as it is.
    if (m_retypingKey)
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && event->key() == Qt::Key_L) {
        int key = kCtrlL;
        txtSIGLA_KeyPress(key);
        return true;
    }
    // Other shortcuts with Ctrl, Alt or Meta go to the field untouched.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    // Only single printable characters go through txtSIGLA_KeyPress; Backspace, arrows and the
    // like have no such text and pass.
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    int key = text.at(0).unicode();
    const int typed = key;
    txtSIGLA_KeyPress(key);
    // Zero means txtSIGLA_KeyPress consumed the key, so the field never sees it.
    if (key == 0)
        return true;
    if (key == typed)
        return false;
    // A changed character, as 'a' turned into 'A', is sent as a new key event with the same key,
    // modifiers, repeat flag and count, and the original is consumed.
    QKeyEvent retyped(event->type(), event->key(), mods, QString(QChar(key)), event->isAutoRepeat(),
                      ushort(event->count()));
    m_retypingKey = true;
    QCoreApplication::sendEvent(txtSIGLA, &retyped);
    m_retypingKey = false;
    return true;
}

} // namespace kalmor
