#pragma once
// The program's working window "Obrigações por Estabelecimento" (objectName "KALMOR").
//
// Two blocks stacked vertically: the establishment block (fraEST) shows the establishment
// being worked on and the button that chooses it; the obligations block (fraKALMOR) lists
// the obligations linked to it, shows the current link and adds, deletes, saves and undoes.
// A status bar at the bottom shows the date and version and the database user.
//
// The obligations block is a small state machine (RecordState): every routine that moves
// it goes through KALMOR_SetRecordState, which sets the record indicator and the enabled
// state of the block's buttons; the first edit of a record enables "&Gravar" and
// "&Cancelar" through KALMOR_SetChanged. Every insertion and deletion is one committed
// transaction; a failed one is rolled back and leaves the record and its buttons as they
// were before the click.
//
// The routines of the two blocks live in EstablishmentBlock.cpp, ObligationsBlock.cpp and
// ObligationCodeLookup.cpp; this header is their one contract.
//
// The window's first activation presses "&Pesquisar" so that choosing an establishment
// starts at once. Closing it resolves pending changes first (Cancel keeps it open), then
// runs the unload action start-up installs (close the session and end the program).

#include "obligations/KeyTable.h"
#include "obligations/RecordState.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace kalmor {

class frmlgOptions;

namespace db {
class Dynaset;
class Field;
}

class frmKALMOR : public QMainWindow {
    Q_OBJECT
public:
    explicit frmKALMOR(QWidget* parent = nullptr);
    ~frmKALMOR() override;

    // What closing the window does once it is allowed (start-up: close the session and
    // end the program). Nothing by default.
    void setUnloadAction(std::function<void()> action);

    // How "&Sobre..." opens the about window modally: that window lives in a layer this
    // window cannot include, so the program's assembly installs the opener (one for every
    // main window). Without one the item does nothing visible.
    static void setAboutWindowOpener(std::function<void()> opener);

    // Controls (objectName = the member's name).
    QFrame* picStatusBar;
    QLabel* pnlDate;
    QLabel* pnlUser;
    QGroupBox* fraEST;
    QLabel* lblPEST_CODIGO;
    QLabel* pnlEST_CODIGO;
    QLabel* lblPMNEMONICO;
    QLabel* pnlMNEMONICO;
    QPushButton* cmdESTQuery;
    QGroupBox* fraKALMOR;
    QListWidget* lst;
    QLabel* lblPSIGLA;
    QLineEdit* txtSIGLA;
    QToolButton* cmdWSIGLA;
    QLabel* lblPTITULO;
    QLineEdit* txtTITULO;
    QPushButton* cmdKALMORInsert;
    QPushButton* cmdKALMORDelete;
    QPushButton* cmdKALMORSaveRecord;
    QPushButton* cmdKALMORUndoRecord;
    QLabel* lblRecordIndicator;
    QLabel* lblOBRFIS_ID;   // hidden stores of the current record, as text
    QLabel* lblEST_CODIGO1;
    QLabel* lblID;
    QLabel* pnlHintText;

    // Menus.
    QMenu* mnuFile;
    QAction* mnuExit;
    QMenu* mnuEdit;
    QAction* mnuCut;
    QAction* mnuCopy;
    QAction* mnuPaste;
    QMenu* mnuView;
    QAction* mnuStatusBar;
    QAction* mnuOptions;
    QMenu* mnuNavigate;
    QMenu* mnuHelp;
    QAction* mnuAbout;

    // Window state, read-only from outside (tests and the status of the block).
    RecordState recordState() const { return m_recordState; }
    bool changed() const { return m_changed; }
    bool changeTracking() const { return m_changeTracking; }
    qint16 currentPosition() const { return m_currentPosition; }
    const KeyTable& keyTable() const { return m_keys; }
    // The ID of the list row at index, through its item data and the key table.
    qint32 rowId(int index) const;
    // Set while the obligation pick list runs (its focus change starts no check).
    static bool pickListOpen();

    // Routines of the window frame.
    void KALMOR_SetRecordState(RecordState state);
    void KALMOR_SetChanged(bool flag);
    void KALMOR_ClearRecord();
    void KALMOR_ClearBlock(bool disable);
    void EST_Clear(bool disable);
    bool KALMOR_AskSavePending();
    void KALMOR_ApplyPermissions();

    // Establishment block.
    void KALMOR_Coordinate();
    void KALMOR_Query();
    qint16 KALMOR_AddKey(qint32 id);

    // Obligations block.
    bool KALMOR_CreDysBase();
    bool KALMOR_CreDysLookup();
    bool KALMOR_RecordFetch(bool refreshBase);
    void KALMOR_ShowRecord();
    void KALMOR_SelectListRow(bool fetch);
    bool KALMOR_Insert();
    bool KALMOR_ClientDerivation(const QString& operation);
    bool KALMOR_Validate();
    void KALMOR_DeleteRow();

    // Obligation code lookup.
    bool KALMOR_FKL_OBRFIS_ID(const QString& criterion, const QString& bindValues);
    bool KALMOR_FKV_OBRFIS_ID();

public slots:
    void mnuExit_Click();
    void mnuCut_Click();
    void mnuCopy_Click();
    void mnuPaste_Click();
    void mnuStatusBar_Click();
    void mnuOptions_Click();
    void mnuAbout_Click();
    void cmdESTQuery_Click();
    void cmdKALMORInsert_Click();
    void cmdKALMORDelete_Click();
    void cmdKALMORSaveRecord_Click();
    void cmdKALMORUndoRecord_Click();
    void lst_Click();
    void txtSIGLA_Change();
    void txtSIGLA_GotFocus();
    void txtSIGLA_LostFocus();
    void cmdWSIGLA_Click();

public:
    // A typed character of txtSIGLA: keyAscii 12 (Ctrl+L) opens the pick list and is
    // discarded (0 on return); any other code comes back in upper case.
    void txtSIGLA_KeyPress(int& keyAscii);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createMenus();
    void layoutControls();
    void attachHints();
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    void Form_Resize();
    bool Form_QueryUnload();
    void Form_Unload();
    void setFixedHeightTwips(int contentTwips);
    void keepFocusUsable();
    void reportWriteFailure(const char* routine);
    bool txtSIGLAKeyEvent(QKeyEvent* event);

    RecordState m_recordState = RecordState::Disabled;
    bool m_changed = false;
    bool m_changeTracking = true;
    qint16 m_currentPosition = 0;
    bool m_firstActivation = false;
    bool m_unloading = false;
    bool m_retypingKey = false;
    // False from the user's last edit of the code until the code has been checked.
    bool m_codeChecked = true;
    KeyTable m_keys;
    std::unique_ptr<db::Dynaset> m_dysBase;
    std::unique_ptr<db::Dynaset> m_dysLookup;
    std::vector<db::Field*> m_baseFields;
    std::vector<db::Field*> m_lookupFields;
    std::function<void()> m_unloadAction;
    int m_contentTwips = 0;
    frmlgOptions* m_options = nullptr;   // loaded on first use, owned by the window
    inline static std::function<void()> s_aboutWindowOpener;
};

} // namespace kalmor
