#pragma once
// The Oracle logon window: asks for a database user, password and database and opens the
// program's connection with them (ldCreateSession), or gives up.
//
// The opener fills the connection texts (DbUsername, DbPassword, DbName and
// SavedDbPassword, the password as it was before the window opened), puts the user and
// the database into txtUsername and txtDatabase, runs the window modally and afterwards
// reads the texts back and looks at OraDatabase(): present means connected.
//
// - Conectar checks that a user name and a password were typed, takes the user name in
//   upper case and the password as typed, uses the LOCAL entry of section "Oracle" of
//   ORACLE.INI (profile folder) when no database was typed, and hides the window when the
//   connection opens; otherwise it stays for another attempt (ldCreateSession has said
//   why, and ends the program at the third refused password of the run).
// - Cancelar (also Escape and the window's close button) puts SavedDbPassword back into
//   DbPassword and closes the window.
//
// The window also hosts the program-wide hint timer of the form runtime (timHintTimer).

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kalmor {

class frmldLogon : public QDialog {
    Q_OBJECT
public:
    explicit frmldLogon(QWidget* parent = nullptr);

    // The connection texts the window works on.
    QString DbUsername;
    QString DbPassword;
    QString DbName;
    QString SavedDbPassword;

    QLabel* lblUserName;
    QLineEdit* txtUsername;
    QLabel* lblPassword;
    QLineEdit* txtPassword;
    QLabel* lblHost;
    QLineEdit* txtDatabase;
    QCheckBox* chkSQLTrace;
    QPushButton* cmdDBConnect;
    QPushButton* cmdClose;

    // The form runtime's hint timer (lgHintTimer), named "timHintTimer".
    static QTimer* timHintTimer();

    // The Oracle client's settings file and where its default database is kept.
    static QString oracleIniFile() { return QStringLiteral("ORACLE.INI"); }

public slots:
    void cmdDBConnect_Click();
    void cmdClose_Click();

    // Escape and the close button act as Cancelar.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void textBoxGotFocus(QLineEdit* box, const char* routine);
};

} // namespace kalmor
