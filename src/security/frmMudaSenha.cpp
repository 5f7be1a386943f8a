/*
 * Runs the change password window for the session's suite user. The constructor lays out three
 * password fields in twips and puts a key filter on the new password and its confirmation, so that
 * only letters and digits reach them. "&Ok" first checks the current password, then that the two
 * new entries match. When security is on it also checks the policy rules and the server's
 * TVK_VALIDA_SENHA. Only then does it store the transformed password in tvk_usuario with
 * IND_SENHA_ATIVA 'S'. The outcome is reported through m_passwordActive ("S" or "N"). "&Cancelar"
 * and Escape end the program, while the close box only rejects the window.
 */
#include "security/frmMudaSenha.h"

#include "app/PasswordTransform.h"
#include "app/ProgramTitle.h"
#include "app/SessionRoutines.h"
#include "app/SessionState.h"
#include "app/SqlHelpers.h"
#include "ld/BindParameters.h"
#include "ld/ErrorText.h"
#include "ld/OraObjects.h"
#include "lg/HandlerGuard.h"
#include "platform/Twips.h"
#include "security/PasswordPolicy.h"
#include "security/Permissions.h"
#include "util/Centring.h"
#include "util/Hourglass.h"
#include "util/ProgramEnd.h"
#include "util/UnexpectedError.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kalmor {

namespace {

constexpr const char* kModule = "FRMMUDASENHA.FRM";
// The window size in twips, turned into pixels by Twips::toPixels in the constructor.
constexpr int kWidth = 5460;
constexpr int kHeight = 2010;
// The maximum length of the new password and its confirmation. The current password field has no
// limit.
constexpr int kNewPasswordLength = 30;

using Twips::place;

// The text of the first "ORA-" message of a server error's description.
QString firstServerMessage(const QString& description)
{
    // When there is no "ORA-" (index -1), or it is at index 0, the whole description is passed on.
    // Otherwise the text before it is dropped, so "Automation error ORA-20001: x" becomes
    // "ORA-20001: x".
    const qsizetype at = description.indexOf(QStringLiteral("ORA-"));
    return ldGetAppErrorText(at > 0 ? description.mid(at) : description);
}

} // namespace

frmMudaSenha::frmMudaSenha(const SecurityParameters& policy, QString& passwordActive, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      lblUsuario(new QLabel(this)),
      Label1(new QLabel(this)),
      Label2(new QLabel(this)),
      Label3(new QLabel(this)),
      txtSenha{new QLineEdit(this), new QLineEdit(this), new QLineEdit(this)},
      cmdOk(new QPushButton(this)),
      cmdCancela(new QPushButton(this)),
      m_policy(policy),
      m_passwordActive(passwordActive)
{
    setObjectName(QStringLiteral("frmMudaSenha"));
    lblUsuario->setObjectName(QStringLiteral("lblUsuario"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancela->setObjectName(QStringLiteral("cmdCancela"));
    const QString names[] = {QStringLiteral("Senha Atual"), QStringLiteral("Nova Senha"),
                             QStringLiteral("Confirmar Nova Senha")};
    QLabel* labels[] = {Label1, Label2, Label3};
    for (int i = 0; i < 3; ++i) {
        txtSenha[i]->setObjectName(QStringLiteral("txtSenha(%1)").arg(i));
        txtSenha[i]->setEchoMode(QLineEdit::Password);
        txtSenha[i]->setAccessibleName(names[i]);
        labels[i]->setText(names[i] + QLatin1Char(':'));
        labels[i]->setBuddy(txtSenha[i]);
    }
    // Only the new password and confirmation are filtered. The current password field (index 0)
    // accepts any character.
    for (QLineEdit* box : {txtSenha[1], txtSenha[2]}) {
        box->setMaxLength(kNewPasswordLength);
        // Only what the key filter lets through may reach these fields.
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->setAcceptDrops(false);
        box->installEventFilter(this);
    }

    setWindowTitle(QStringLiteral("Alteração de Senha"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    setFont(bold);
    setFixedSize(Twips::toPixels(QSize(kWidth, kHeight)));
    place(lblUsuario, 120, 90, 5220, 255);
    place(Label1, 120, 480, 2055, 255);
    place(txtSenha[0], 2280, 450, 3060, 315);
    place(Label2, 120, 840, 2055, 255);
    place(txtSenha[1], 2280, 810, 3060, 315);
    place(Label3, 120, 1200, 2055, 255);
    place(txtSenha[2], 2280, 1170, 3060, 315);
    place(cmdOk, 2760, 1560, 1215, 375);
    place(cmdCancela, 4125, 1560, 1215, 375);

    cmdOk->setText(QStringLiteral("&Ok"));
    cmdCancela->setText(QStringLiteral("&Cancelar"));
    // Enter presses "&Ok" from any field. Because "&Cancelar" is not auto-default, giving it focus
    // does not make it take Enter.
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    cmdCancela->setAutoDefault(false);
    connect(cmdOk, &QPushButton::clicked, this, &frmMudaSenha::cmdOk_Click);
    connect(cmdCancela, &QPushButton::clicked, this, &frmMudaSenha::cmdCancela_Click);

    lgHandle(kModule, "Form_Load", [&] {
        CentreOnScreen(this);
        lblUsuario->setText(QStringLiteral("Alteração de Senha do usuário ") + session().SessionUser.Code);
    });
}

// Backspace (8) passes. Otherwise only '0'-'9' (48-57), 'A'-'Z' (65-90) and 'a'-'z' (97-122) pass.
// For example '@' (64), '_' (95) and 'é' (233) are refused.
bool frmMudaSenha::acceptedKey(QChar typed)
{
    const char16_t code = typed.unicode();
    if (code == 8)
        return true;
    return !(code > 122 || code < 48 || (code >= 58 && code <= 64) || (code >= 91 && code <= 96));
}

bool frmMudaSenha::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != txtSenha[1] && watched != txtSenha[2]))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The paste shortcut is refused as a whole, because pasted text would skip the per-character
    // check below.
    if (key->matches(QKeySequence::Paste)) {
        refuseKey();
        return true;
    }
    const QString text = key->text();
    // Keys that type nothing (moving, Tab) and the ones the window's buttons take (Enter,
    // Escape) are not characters of the password.
    if (text.isEmpty() || text == u"\r" || text == u"\n" || text == u"\t" || text == QChar(27)
        || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        return QDialog::eventFilter(watched, event);
    // A single refused character drops the whole key event: the message is shown and nothing is
    // typed.
    for (const QChar c : text) {
        if (!acceptedKey(c)) {
            refuseKey();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmMudaSenha::refuseKey()
{
    showMessage(QStringLiteral("Não são aceitos Caracteres Especiais na senha."), BoxIcon::Exclamation,
                QStringLiteral("ATENÇÃO"));
}

void frmMudaSenha::showMessage(const QString& text, BoxIcon icon, const QString& title)
{
    BoxRequest box;
    box.text = text;
    box.icon = icon;
    box.title = title.isEmpty() ? ProgramTitle() : title;
    userInterface().showBox(box);
}

void frmMudaSenha::keyPressEvent(QKeyEvent* event)
{
    // Escape is "&Cancelar": it ends the program.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancela_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Unlike "&Cancelar" and Escape, the close box leaves the program running. The window ends
// Rejected, and m_passwordActive keeps whatever cmdOk last set.
void frmMudaSenha::closeEvent(QCloseEvent* event)
{
    // The close box only closes the window: the login decides by ind_senha_ativa.
    event->accept();
    QDialog::done(QDialog::Rejected);
}

// The checks run in this order: total length, then digits, then every non-digit character. Only
// the first failure is answered. With minima 6, 2 and 3, "abcd1" fails on length, "abcde1" fails
// on digits, and "abcd12" passes with an empty result.
QString frmMudaSenha::countRuleFailure(const QString& password, int minimumLength, int minimumDigits,
                                       int minimumOthers)
{
    int digits = 0;
    int others = 0;
    for (const QChar c : password) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else
            ++others;
    }
    if (digits + others < minimumLength)
        return QStringLiteral("Quantidade total de caracteres inferior a %1 caracteres").arg(minimumLength);
    if (digits < minimumDigits)
        return QStringLiteral("Quantidade de caracteres numericos inferior a %1 números").arg(minimumDigits);
    if (others < minimumOthers)
        return QStringLiteral("Quantidade de caracteres alfabéticos inferior a %1 caracteres").arg(minimumOthers);
    return {};
}

bool frmMudaSenha::CheckPasswordRules()
{
    const QString password = txtSenha[1]->text();
    // The forbidden words check runs only when the policy's ativo_dominio is "S".
    if (m_policy.ativo_dominio == u"S") {
        // The new password is bound: it is a value searched for, never part of the statement.
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), password);
        // Counts the rows whose dominio occurs anywhere inside the password. For example,
        // "empresa12" matches a dominio "empresa", giving a count of 1, so the password is
        // refused.
        const QVariant forbidden = SelectInto(
            QStringLiteral("select count(1) from TVK_CAD_DOMINIO_SENHA where instr(:C0, dominio) > 0"));
        if (forbidden.toLongLong() > 0) {
            m_message = QStringLiteral("Senha não permitida!");
            return false;
        }
    }
    // The length and character counts are checked only after the forbidden words check passes.
    m_message = countRuleFailure(password, m_policy.mmin_carac, m_policy.mmin_num, m_policy.mmin_alfa);
    return m_message.isEmpty();
}

bool frmMudaSenha::Valida_Senha()
{
    if (!CheckPasswordRules())
        return false;
    SessionState& s = session();
    try {
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), s.SessionUser.Code);
        // The confirmation is bound in transformed form. It equals the new password here, because
        // cmdOk compared the two first.
        ldSetParamVal(QStringLiteral("C1"), QStringLiteral("C"), TransformPassword(txtSenha[2]->text()));
        // The procedure's Boolean result stays inside the block. Only an error it raises can
        // refuse the password.
        s.SqlText = QStringLiteral("Declare return_value Boolean; Begin return_value := TVK_VALIDA_SENHA "
                                   "(:C0,:C1); End;");
        ExecSql(s.SqlText);
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        const VbError error = VbError::fromCurrentException();
        PopHourglass(); // the failed statement's busy level
        // Only an automation error with a server error recorded becomes a refusal message. Any
        // other failure falls through, and the method returns true.
        if (error.number() == VbErr::Automation && OraDatabase() && OraDatabase()->LastServerErr() != 0) {
            m_message = firstServerMessage(error.description());
            return false;
        }
    }
    m_message.clear();
    return true;
}

// The checks run in order: current password, then match, then the rules with security on, then the
// update. Each failed check clears the new password fields and returns with the window still open.
void frmMudaSenha::cmdOk_Click()
{
    SessionState& s = session();
    try {
        const QString current = txtSenha[0]->text();
        // The current password is accepted as typed or in upper case, compared with the plain
        // password the session holds.
        if (current != s.SessionUser.Password && current.toUpper() != s.SessionUser.Password) {
            showMessage(QStringLiteral("Senha do usuário incorreta"), BoxIcon::Critical);
            txtSenha[0]->clear();
            txtSenha[0]->setFocus();
            txtSenha[1]->clear();
            txtSenha[2]->clear();
            return;
        }
        if (txtSenha[1]->text() != txtSenha[2]->text()) {
            showMessage(QStringLiteral("Nova senha digitada errada"), BoxIcon::Critical);
            txtSenha[1]->setFocus();
            txtSenha[1]->clear();
            txtSenha[2]->clear();
            return;
        }
        // The policy and server checks run only when security is on. With security off, any
        // matching pair of letters and digits is stored.
        if (SecurityDisabled() == u"N" && !Valida_Senha()) {
            showMessage(m_message, BoxIcon::Critical, QStringLiteral("Alterar Senha"));
            txtSenha[1]->clear();
            txtSenha[2]->clear();
            txtSenha[1]->setFocus();
            PopHourglass();
            m_passwordActive = QStringLiteral("N");
            return;
        }
        const QString chosen = txtSenha[1]->text();
        // The transformed text is what tvk_usuario stores, and the same statement marks the
        // password active.
        ldSetParamVal(QStringLiteral("C1"), QStringLiteral("C"), TransformPassword(chosen));
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), s.SessionUser.Code);
        s.SqlText = QStringLiteral("Update tvk_usuario set senha =:C1, IND_SENHA_ATIVA= 'S'Where usu_codigo =:C0");
        ExecSql(s.SqlText);
        m_passwordActive = QStringLiteral("S");
        showMessage(QStringLiteral("Senha do usuário alterada"), BoxIcon::Information);
        // The session keeps the plain new password, so a later change in this session is checked
        // against it.
        s.SessionUser.Password = chosen;
        accept();
    } catch (const ProgramEnded&) {
    } catch (...) {
        // Any other failure is reported with the statement last put in SqlText.
        ReportUnexpectedError(s.SqlText);
    }
}

// "&Cancelar", and Escape through keyPressEvent, close the session and end the whole program, not
// just this window.
void frmMudaSenha::cmdCancela_Click()
{
    lgHandle(kModule, "cmdCancela_Click", [] {
        CloseSession();
        EndProgram();
    });
}

} // namespace kalmor
