#pragma once
// The program's working window "Obrigações por Estabelecimento" (objectName "KALMOR").
//
// Two blocks stacked vertically: the establishment block (EstablishmentBlock, "fraEST")
// shows the establishment being worked on and the button that chooses it; the obligations
// block (ObligationsBlock, "fraKALMOR") lists the obligations linked to it, shows the
// current link and adds, deletes, saves and undoes. A status bar at the bottom shows the
// date and version and the database user. The controls are the blocks' own; tests and
// tools reach them by their object names.
//
// The window composes the blocks: choosing an establishment ("&Pesquisar") resolves the
// pending changes of the obligations block first, then lists the links of the new one.
// Its routines and handlers below are the window's entry points; those of a block hand the
// call on to it.
//
// The window's first activation presses "&Pesquisar" so that choosing an establishment
// starts at once. Closing it resolves pending changes first (Cancel keeps it open), then
// runs the unload action start-up installs (close the session and end the program).

#include "obligations/RecordState.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;

namespace kalmor {

class EstablishmentBlock;
class ObligationsBlock;
class ObligationCodeField;
class frmlgOptions;

class frmKALMOR : public QMainWindow {
    Q_OBJECT
public:
    explicit frmKALMOR(QWidget* parent = nullptr);
    ~frmKALMOR() override;

    // What closing the window does once it is allowed (start-up: close the session and
    // end the program). Nothing by default.
    void setUnloadAction(std::function<void()> action);

    // How "&Sobre..." opens the about window modally: that window lives in a layer this
    // window cannot include, so whoever creates the window gives it the opener. Without
    // one the item does nothing visible.
    void setAboutWindowOpener(std::function<void()> opener);

    // Window state, read-only from outside (tests and the status of the block).
    RecordState recordState() const;
    bool changed() const;
    qint16 currentPosition() const;

    // Routines of the window: clearing both blocks (EST_Clear); the rest are the
    // obligations block's.
    void EST_Clear(bool disable);
    void KALMOR_SetRecordState(RecordState state);
    void KALMOR_SetChanged(bool flag);
    void KALMOR_ClearRecord();
    void KALMOR_ClearBlock(bool disable);
    bool KALMOR_AskSavePending();
    void KALMOR_ApplyPermissions();
    void KALMOR_Coordinate();
    void KALMOR_Query();
    qint16 KALMOR_AddKey(qint32 id);
    bool KALMOR_CreDysBase();
    bool KALMOR_CreDysLookup();
    bool KALMOR_RecordFetch(bool refreshBase);
    void KALMOR_ShowRecord();
    void KALMOR_SelectListRow(bool fetch);
    bool KALMOR_Insert();
    bool KALMOR_ClientDerivation(const QString& operation);
    bool KALMOR_Validate();
    void KALMOR_DeleteRow();

    // Obligation code lookup (the code field's).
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

private:
    void createControls();
    void createMenus();
    void layoutControls();
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    void Form_Resize();
    bool Form_QueryUnload();
    void Form_Unload();
    void setFixedHeightTwips(int contentTwips);
    ObligationCodeField& codeField() const;

    EstablishmentBlock* m_establishment = nullptr;
    ObligationsBlock* m_obligations = nullptr;
    QFrame* picStatusBar = nullptr;
    QLabel* pnlDate = nullptr;
    QLabel* pnlUser = nullptr;
    QLabel* pnlHintText = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuCut = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuPaste = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuStatusBar = nullptr;
    QAction* mnuOptions = nullptr;
    QMenu* mnuNavigate = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuAbout = nullptr;

    bool m_firstActivation = false;
    bool m_unloading = false;
    std::function<void()> m_unloadAction;
    std::function<void()> m_aboutWindowOpener;
    int m_contentTwips = 0;
    frmlgOptions* m_options = nullptr; // loaded on first use, owned by the window
};

} // namespace kalmor
