#pragma once
// The change password window, opened by the login with the password policy when the
// user's password is not active, has expired, or the user accepts the warning before
// expiry.
//
// "&Ok" checks, in this order: the current password (as typed, or in upper case), that the
// new password and its confirmation are equal, and, while the suite's security is on
// (SecurityDisabled() "N"), the local rules of the policy (CheckPasswordRules) and the
// server's own check (TVK_VALIDA_SENHA); then stores the new password and marks it active.
// A failed rule leaves the window open and marks the password not active in the login
// window (ind_senha_ativa "N"). "&Cancelar" (and Escape) closes the session and ends the
// program; the window's close box only closes it.
//
// In the new password and its confirmation only digits, unaccented letters and backspace
// can be typed: any other key is refused with "Não são aceitos Caracteres Especiais na
// senha." ("ATENÇÃO"), and so is pasting.
//
// Every value reaches the database bound; passwords go as the server expects them
// (TransformPassword).

#include "util/UserInterface.h"

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kalmor {

struct SecurityParameters;

class frmMudaSenha : public QDialog {
    Q_OBJECT
public:
    // policy: the login window's security parameters (mmin_carac, mmin_num, mmin_alfa,
    // ativo_dominio); passwordActive: the login window's ind_senha_ativa, written here.
    frmMudaSenha(const SecurityParameters& policy, QString& passwordActive, QWidget* parent = nullptr);

    QLabel* lblUsuario;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    std::array<QLineEdit*, 3> txtSenha;
    QPushButton* cmdOk;
    QPushButton* cmdCancela;

    // Yes when the new password passes the policy (local rules, then the server's check);
    // otherwise the message to show is kept.
    bool Valida_Senha();
    // Yes when the local rules pass; otherwise the first failing rule's message is kept.
    bool CheckPasswordRules();
    const QString& keptMessage() const { return m_message; }

    // The local rules after the forbidden words: the message of the first failing rule
    // (length, digits, other characters), empty when they pass.
    static QString countRuleFailure(const QString& password, int minimumLength, int minimumDigits,
                                    int minimumOthers);
    // Whether a typed character may go into the new password.
    static bool acceptedKey(QChar typed);

public slots:
    void cmdOk_Click();
    void cmdCancela_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refuseKey();
    void showMessage(const QString& text, BoxIcon icon, const QString& title = QString());

    const SecurityParameters& m_policy;
    QString& m_passwordActive;
    QString m_message;
};

} // namespace kalmor
