#pragma once
// The about window "Sobre <program>", a small support desk with five tabs chosen by the
// option buttons optAbout(0..4) at the top:
//
// - "Sobre....": the maker, this executable's revision, the connection (access layer
//   version, user@database) and the database server's version line.
// - "Atualizações": the revisions applied to the database (TVK_REVISAO), all of them or
//   those of one suite module (SuiteModules.h).
// - "Anotações": a bug report, question or suggestion appended to the notes file
//   (NotesFile.h).
// - "Suporte": where the notes file is and where to send it (SupportContact.h).
// - "Ambiente": builds Set Transaction and Alter Session commands for the current session
//   (SessionCommands.h) and runs them after a confirmation. Three double-clicks on the
//   picture (or three presses of Space on it) ask for the database password; the right one
//   opens the command box for any statement, run on the current session.
//
// Shown modally; "&Sair" closes it. Escape presses "Sintaxe" of the Set Transaction frame
// when that button can be pressed, and never closes the window.

#include <QDialog>

#include <array>
#include <vector>

#include "diag/SuiteModules.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kalmor {

class frmlgAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmlgAbout(QWidget* parent = nullptr);
    ~frmlgAbout() override;

    // Opens the window modally over the active window (the main window's "&Sobre...").
    static void showModal();

    // Tabs.
    QFrame* pnlChoice;
    std::array<QRadioButton*, 5> optAbout;
    std::array<QFrame*, 5> pnlAbout;
    QPushButton* cmdSair;

    // "Sobre....".
    QLabel* picIcon;
    QLabel* lblProduct;
    QLabel* lblGenerator;
    QLabel* lblConnection;
    QLabel* lbloo4o;
    QLabel* lblConnect;
    QLabel* lblVersionOra;

    // "Atualizações".
    QComboBox* cbxModulo;
    QTableWidget* dbgVersao;

    // "Anotações".
    QGroupBox* fraTipo;
    std::array<QRadioButton*, 3> opttipo;
    std::array<QLabel*, 3> imgTipo;   // hidden: the pictures of the three note types
    QLabel* imgTipoFrm;
    QPlainTextEdit* txtModulo;
    QLineEdit* txtDescCurta;
    QPlainTextEdit* txtdescdet;
    QPlainTextEdit* txtReproduzir;
    QPushButton* cmdLimpar;
    QPushButton* cmdGravar;

    // "Suporte".
    QLabel* lblArquivo;
    QLabel* lblEndereco;
    QLabel* lblTelefone;
    QLabel* lblFax;
    QLabel* lblEmail;

    // "Ambiente".
    QLabel* pic2studio;
    std::array<QRadioButton*, 2> optComando;
    std::array<QGroupBox*, 2> FraAmbiente;
    QComboBox* cboComando;
    QLabel* lblNomeRollback;
    QLineEdit* txtNomeRollback;
    QPushButton* cmdSintaxeSet;
    QComboBox* cboSession;
    QLabel* lblValor;
    QLabel* lblNovoValor;
    QComboBox* cboPar;
    QPushButton* cmdSintaxe;
    QPlainTextEdit* lblComando;
    QPushButton* cmdExecutarSet;

    // Window state.
    QString noteType() const { return m_noteType; }
    int commandFrame() const { return m_commandFrame; }
    int pictureClicks() const { return m_pictureClicks; }

    // One row of the revisions grid from the five values separated by tab characters.
    void addRevisionRow(const QString& tabSeparated);

public slots:
    void optAbout_Click(int index);
    void opttipo_Click(int index);
    void cmdGravar_Click();
    void cmdLimpar_Click();
    void cbxModulo_Click();
    void optComando_Click(int index);
    void cboComando_Click();
    void cmdSintaxeSet_Click();
    void cboSession_Click();
    void cboPar_Change();
    void cmdSintaxe_Click();
    void lblComando_Change();
    void cmdExecutarSet_Click();
    void pic2studio_DblClick();
    void cmdOK_Click();   // "&Sair"
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createTabs();
    void layoutControls();
    void nameControls();
    void Form_Load();
    void fillVersionLine();
    void fillSupportLines();
    void fillRevisions();
    void fillModules();
    QVariant AboutSelectInto(const QString& sql);

    QString m_noteType = QStringLiteral("0");
    int m_commandFrame = 0;
    int m_pictureClicks = 0;
    std::vector<SuiteModule> m_modules;
};

} // namespace kalmor
