#pragma once
// The suite's own login window. It serves two purposes:
//
// - connection-choice mode (Muda pressed from code, tag "Data"): before any session
//   exists the user picks one of the data sources listed in cboData and confirms with
//   "&Ok", which hides the window so that the caller reads cboData; "&Cancelar" ends the
//   program without touching any database.
// - login mode: asks for the code and password of a suite user. This mode is not built
//   yet: start-up does not show the window in login mode (app/SuiteUser.h,
//   ShowLoginWindow), and "&Ok" outside the choice mode does nothing.
//
// Loading the window (the constructor) fills the user code from the session's suite user,
// centres the window, reads the update settings ("AtualizaDoServidor", "PathServidor"),
// shows the program and update folders and reads the security switch (security counts
// as off when that read fails, as it does before any session exists).

#include <QDialog>
#include <QString>
#include <QStringList>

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
};

// Lets the user choose among names (two or more) in the connection-choice mode of the
// login window, with the first preselected, and answers the chosen name. "&Cancelar"
// ends the program. Installed at start-up as the data source chooser.
QString ChooseDataSourceInLoginWindow(const QStringList& names);

} // namespace kalmor
