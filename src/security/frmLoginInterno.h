#pragma once
// The suite's own login window. It serves three purposes:
//
// - login mode (shown by start-up when the command line names no complete suite user, or
//   one the server refused): asks for the code and password of a suite user. "&Ok" logs in
//   through the network directory when the user is a directory user (UsesDirectoryLogin),
//   with the password policy when the suite's security is on (SegEstLogUser), and without
//   it when security is off (LogUser). On success the window closes, or first shows the
//   day's notice.
// - notice mode (Mostra_Banner): the notice over the login fields, "&Ok" alone, centred;
//   "&Ok" closes the window.
// - connection-choice mode (Muda pressed from code, tag "Data"): before any session
//   exists the user picks one of the data sources listed in cboData and confirms with
//   "&Ok", which hides the window so that the caller reads cboData.
//
// "&Cancelar" (and Escape) ends the program in every mode, closing the session first
// outside the choice mode.
//
// Loading the window (the constructor) fills the user code from the session's suite user,
// centres the window, reads the update settings ("AtualizaDoServidor", "PathServidor"),
// shows the program and update folders and reads the security switch (security counts
// as off when that read fails, as it does before any session exists).

#include "app/SuiteUser.h"
#include "security/PasswordPolicy.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kalmor {

class frmLoginInterno : public QDialog {
    Q_OBJECT
public:
    explicit frmLoginInterno(QWidget* parent = nullptr);

    // "Data" in connection-choice mode, empty otherwise.
    QString Tag;
    // Refused logins in this window.
    qint16 FailedLogins = 0;
    // Update settings read at load.
    bool UpdateFromServer = false;
    QString ServerPath;

    // The policy and the account row as the login with the password policy read them; the
    // change password window reads the policy and writes ind_senha_ativa.
    SecurityParameters Parameters;
    QString ativo_flag;
    QString ind_senha_ativa;
    QVariant dh_ultimo_login;

    QGroupBox* fraUsuarioInterno;
    QLabel* Label1;
    QLineEdit* txtUser;
    QLabel* Label2;
    QLineEdit* txtPass;
    QCheckBox* chkTrace;
    QLabel* lblCaminhoExe;
    QLabel* lblCaminho;
    QLabel* lblDir;
    QLabel* lblDiretorio;
    QLabel* Image1;
    QGroupBox* fraConexao;
    QComboBox* cboData;
    QLabel* Image2;
    QGroupBox* fraBanner;
    QPlainTextEdit* txtBanner;
    QPushButton* cmdOk;
    QPushButton* cmdCancela;
    QPushButton* Muda;

    // The texts of lblCaminho and lblDiretorio for a folder (shown in lower case).
    static QString programFolderText(const QString& folder);
    static QString updateFolderText(const QString& folder);

    // The login without the password policy (security off, or after the directory bind):
    // the user in upper case and the password in lower case (from the arguments when both
    // are given, else from the fields), then both in upper case. Three refusals in this
    // window end the program.
    void LogUser(const QString& user = QString(), const QString& password = QString());
    // The login with the password policy.
    void SegEstLogUser();
    // Shows today's notice, if there is one, in notice mode. True when shown.
    bool Mostra_Banner();
    // Counts a refusal that happened before the window opened (a complete /I= the server
    // refused) as a refused login of this window: the reply is shown and, with security
    // on, the refusal is written to the audit log and the account row.
    void RefusedBeforeLogin(const QString& reply);

public slots:
    void Muda_Click();
    void cmdOk_Click();
    void cmdCancela_Click();
    // Escape acts as "&Cancelar".
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void readUpdateSettings();
    QString typedCode() const;
    // What the policy login does with a refusal: audit, count, deactivation past the limit.
    void policyRefusal(const QString& userCode, const QString& reply);
    // Shows the change password window; true when the password is active afterwards.
    bool changePassword();
    bool updateAccount(const QString& userCode);
    void showRefusal(const QString& reply);
    void forgetEarlierRegistration();
};

// Lets the user choose among names (two or more) in the connection-choice mode of the
// login window, with the first preselected, and answers the chosen name. "&Cancelar"
// ends the program. Installed at start-up as the data source chooser.
QString ChooseDataSourceInLoginWindow(const QStringList& names);

// Shows the login window in login mode until a suite user has logged in, or the program
// has ended. Installed at start-up as the login window runner (app/SuiteUser.h).
void RunLoginWindow(const LoginWindowRequest& request);

} // namespace kalmor
