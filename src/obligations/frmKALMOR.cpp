/*
 * Main window holding the establishment block, the obligations block, the menus and a status bar
 * with date and user panels. The constructor builds the controls, menus, layout and hints, then
 * Form_Load logs on, fills the panels and opens the obligations block's two result sets. The first
 * activation queues a click on the establishment query button. Picking an establishment clears
 * both blocks, sets the new one and refreshes the obligations list. Closing first asks about
 * pending changes. Sizes are in twips, and the window has a fixed size that grows or shrinks by
 * the status bar's height. Most KALMOR_ and control-handler members only forward to the
 * obligations block or its code field.
 */
#include "obligations/frmKALMOR.h"

#include "app/SessionState.h"
#include "dialogs/frmlgOptions.h"
#include "ld/Logon.h"
#include "lg/EditMenu.h"
#include "lg/HandlerGuard.h"
#include "lg/Hints.h"
#include "lg/Messages.h"
#include "lg/StatusLine.h"
#include "lg/ValueLabel.h"
#include "lg/WindowPlacement.h"
#include "obligations/EstablishmentBlock.h"
#include "obligations/FormControls.h"
#include "obligations/ObligationCodeField.h"
#include "obligations/ObligationsBlock.h"
#include "platform/Twips.h"
#include "util/ProgramEnd.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>

namespace kalmor {

namespace {

constexpr const char* kModule = "KALMOR.FRM";

// Layout in twips. The content below the menu bar is 9525 wide; the two frames fill it
// down to the status bar, which is 300 high.
constexpr int kContentWidth = 9525;
constexpr int kStatusBarHeight = 300;
// The frames end here: the establishment frame spans 30 to 810 and the obligations frame 840 to
// 2790, so the status bar starts at 2790.
constexpr int kFramesHeight = 2790;

using Twips::place;

} // namespace

// The flags give a fixed-size window with minimize and close buttons but no maximize.
frmKALMOR::frmKALMOR(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("KALMOR"));
    // Closing does not delete the window; closeEvent and m_unloading handle repeated closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The order matters: the layout places the blocks built here, attachHints needs pnlHintText
    // from createControls, and Form_Load runs last because it uses all of them.
    createControls();
    createMenus();
    layoutControls();
    m_establishment->attachHints(pnlHintText);
    m_obligations->attachHints(pnlHintText);
    Form_Load();
}

frmKALMOR::~frmKALMOR() = default;

void frmKALMOR::setUnloadAction(std::function<void()> action)
{
    m_unloadAction = std::move(action);
}

void frmKALMOR::createControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralArea"));
    setCentralWidget(central);

    // The window's own font is bold; every control takes the regular one.
    QFont bold = QApplication::font();
    bold.setBold(true);
    setFont(bold);

    m_establishment = new EstablishmentBlock(central);
    // The lambda reads the establishment code at each call, so the obligations block always sees
    // the establishment set now, not the one at construction.
    m_obligations = new ObligationsBlock([this] { return m_establishment->code(); }, central);
    // The query button takes the focus when a disabled control held it and neither the list nor
    // the code field can.
    m_obligations->setFocusFallback(m_establishment->queryButton());

    picStatusBar = new QFrame(central);
    picStatusBar->setObjectName(QStringLiteral("picStatusBar"));
    pnlDate = makePanel(picStatusBar, "pnlDate");
    pnlUser = makePanel(picStatusBar, "pnlUser");

    // The hint panel is a child of the window itself, not of the central area; Form_Deactivate
    // hides it.
    pnlHintText = lgCreateHintPanel(this);

    connect(m_establishment->queryButton(), &QPushButton::clicked, this, &frmKALMOR::cmdESTQuery_Click);

    // Reading order: the establishment, then the list, the record's fields and its buttons.
    m_obligations->setReadingOrderAfter(m_establishment->queryButton());
}

void frmKALMOR::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    QFont regular = QApplication::font();
    regular.setBold(false);
    bar->setFont(regular);
    const auto menu = [&](const char* name, const char* caption) {
        QMenu* m = bar->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QLatin1String(name));
        return m;
    };
    const auto item = [&](QMenu* m, const char* name, const char* caption, const QKeySequence& keys) {
        QAction* a = m->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        // The window's shortcuts work wherever the focus is inside it.
        a->setShortcutContext(Qt::WindowShortcut);
        return a;
    };

    mnuFile = menu("mnuFile", "&Arquivo");
    // An empty key sequence leaves Exit and About without a shortcut.
    mnuExit = item(mnuFile, "mnuExit", "&Sair", QKeySequence());
    mnuEdit = menu("mnuEdit", "&Editar");
    mnuCut = item(mnuEdit, "mnuCut", "Cortar", QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuCopy = item(mnuEdit, "mnuCopy", "Copiar", QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuPaste = item(mnuEdit, "mnuPaste", "Colar", QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuView = menu("mnuView", "&Visualizar");
    mnuStatusBar = item(mnuView, "mnuStatusBar", "Barra de Status", QKeySequence(Qt::CTRL | Qt::Key_B));
    mnuStatusBar->setCheckable(true);
    // Options is an action placed directly on the bar, with no submenu; it opens the options
    // dialog.
    mnuOptions = bar->addAction(QStringLiteral("&Opções"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuNavigate = menu("mnuNavigate", "&Navegar");
    mnuHelp = menu("mnuHelp", "A&juda");
    mnuAbout = item(mnuHelp, "mnuAbout", "&Sobre...", QKeySequence());

    connect(mnuExit, &QAction::triggered, this, &frmKALMOR::mnuExit_Click);
    connect(mnuCut, &QAction::triggered, this, &frmKALMOR::mnuCut_Click);
    connect(mnuCopy, &QAction::triggered, this, &frmKALMOR::mnuCopy_Click);
    connect(mnuPaste, &QAction::triggered, this, &frmKALMOR::mnuPaste_Click);
    // The item's handler decides the check mark itself from the state before the click:
    // undo the toolkit's own toggle first.
    connect(mnuStatusBar, &QAction::triggered, this, [this](bool checked) {
        {
            const QSignalBlocker quiet(mnuStatusBar);
            // For example, a click on an unchecked item arrives with checked true. It is set back
            // to false, so mnuStatusBar_Click sees the state before the click and turns it on. The
            // blocker keeps setChecked from emitting signals.
            mnuStatusBar->setChecked(!checked);
        }
        mnuStatusBar_Click();
    });
    connect(mnuOptions, &QAction::triggered, this, &frmKALMOR::mnuOptions_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmKALMOR::mnuAbout_Click);
}

void frmKALMOR::layoutControls()
{
    // Each frame keeps a 60-twip margin on both sides: 9525 - 120 = 9405 wide.
    place(m_establishment, 60, 30, kContentWidth - 120, 780);
    m_establishment->layoutControls();
    place(m_obligations, 60, 840, kContentWidth - 120, kFramesHeight - 840);
    m_obligations->layoutControls();

    place(picStatusBar, 0, kFramesHeight, kContentWidth, kStatusBarHeight);
    // The initial content height is 2790 + 300 = 3090 twips.
    setFixedHeightTwips(kFramesHeight + kStatusBarHeight);
}

// The window is of fixed size: the menu bar, then the content of the given height.
void frmKALMOR::setFixedHeightTwips(int contentTwips)
{
    m_contentTwips = contentTwips;
    // The menu bar's height is added in pixels, because only the content below it is measured in
    // twips.
    const int menuHeight = menuBar()->sizeHint().height();
    setFixedSize(Twips::toPixelsX(kContentWidth), menuHeight + Twips::toPixelsY(contentTwips));
}

void frmKALMOR::Form_Load()
{
    lgHandle(kModule, "Form_Load", [&] {
        setWindowTitle(QStringLiteral("Obrigações por Estabelecimento"));
        // Names a screen reader announces (the blocks name their own controls).
        picStatusBar->setAccessibleName(QStringLiteral("Barra de status"));
        menuBar()->setAccessibleName(QStringLiteral("Barra de menus"));
        lgNameValueLabel(pnlDate, QStringLiteral("Data, hora e versão"));
        lgNameValueLabel(pnlUser, QStringLiteral("Usuário"));

        KALMOR_ApplyPermissions();
        // The user panel is filled from the session after ldLogon, as in "  User:  name@db".
        ldLogon();
        const SessionState& s = session();
        pnlUser->setText(QStringLiteral("  User:  ") + s.DbUsername + QLatin1Char('@') + s.DbName);
        lgStatusDateTime(pnlDate);
        // The item starts checked to match the status bar, which is visible.
        mnuStatusBar->setChecked(true);
        // Lays out the date and user panels now that the status bar has its width.
        Form_Resize();
        lgCentreForm(this, this);
        // Both blocks start empty, and the obligations block is cleared with disable set.
        EST_Clear(true);
        // Set only here, so only the first activation after loading opens the criterion window.
        m_firstActivation = true;
        // The lookup set is opened only if the base set succeeded. Either failure shows one
        // message, and the window stays open.
        bool usable = KALMOR_CreDysBase();
        if (usable)
            usable = KALMOR_CreDysLookup();
        if (!usable)
            lgMessage(QStringLiteral("Este formulário não está utilizável"), MessageKind::Error);
    });
}

bool frmKALMOR::event(QEvent* event)
{
    // The base handler runs first; activation and deactivation then run the window's own routines.
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    else if (event->type() == QEvent::WindowDeactivate)
        Form_Deactivate();
    return result;
}

void frmKALMOR::Form_Activate()
{
    lgHandle(kModule, "Form_Activate", [&] {
        if (!m_firstActivation)
            return;
        m_firstActivation = false;
        // Pressed once the activation is over, so the criterion window opens on a window
        // that is fully shown.
        QMetaObject::invokeMethod(m_establishment->queryButton(), &QPushButton::click, Qt::QueuedConnection);
    });
}

void frmKALMOR::Form_Deactivate()
{
    // Hides the hint panel so a hint shown while the window was active does not stay on screen.
    lgHandle(kModule, "Form_Deactivate", [&] { pnlHintText->hide(); });
}

void frmKALMOR::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmKALMOR::Form_Resize()
{
    lgHandle(kModule, "Form_Resize", [&] {
        if (isMinimized())
            return;
        // Example: with a 9525-twip bar, w = (9525 - 150) / 2 = 4687. pnlDate spans 51 to 4738,
        // pnlUser spans 4747 to 9434, and both are 240 high.
        const int inner = Twips::fromPixelsX(picStatusBar->width());
        const int w = (inner - 150) / 2;
        place(pnlDate, 51, 30, w, kStatusBarHeight - 60);
        place(pnlUser, w + 60, 30, w, kStatusBarHeight - 60);
    });
}

void frmKALMOR::closeEvent(QCloseEvent* event)
{
    // A close after unloading has begun, or after the program has ended, is accepted without
    // asking.
    if (m_unloading || programHasEnded()) {
        event->accept();
        return;
    }
    if (!Form_QueryUnload()) {
        event->ignore();
        return;
    }
    event->accept();
    // This is set before Form_Unload, so a close raised by the unload action is accepted directly.
    m_unloading = true;
    Form_Unload();
}

bool frmKALMOR::Form_QueryUnload()
{
    // Stays false unless the lambda reaches its end, so a refusal or any early exit keeps the
    // window open.
    bool allowed = false;
    lgHandle(kModule, "Form_QueryUnload", [&] {
        // A false answer means the user kept the pending edit, so nothing is cleared.
        if (!KALMOR_AskSavePending())
            return;
        EST_Clear(true);
        allowed = true;
    });
    return allowed;
}

void frmKALMOR::Form_Unload()
{
    lgHandle(kModule, "Form_Unload", [&] {
        if (m_unloadAction)
            m_unloadAction();
    });
}

void frmKALMOR::mnuExit_Click()
{
    // close() goes through closeEvent, so Exit asks about pending changes just like the title-bar
    // button.
    lgHandle(kModule, "mnuExit_Click", [&] { close(); });
}

void frmKALMOR::mnuCut_Click()
{
    // The edit actions act on whichever widget has the focus in the window.
    lgHandle(kModule, "mnuCut_Click", [&] { lgEditCut(focusWidget()); });
}

void frmKALMOR::mnuCopy_Click()
{
    lgHandle(kModule, "mnuCopy_Click", [&] { lgEditCopy(focusWidget()); });
}

void frmKALMOR::mnuPaste_Click()
{
    lgHandle(kModule, "mnuPaste_Click", [&] { lgEditPaste(focusWidget()); });
}

void frmKALMOR::mnuStatusBar_Click()
{
    lgHandle(kModule, "mnuStatusBar_Click", [&] {
        // The check mark still holds the state before the click. Hiding removes 300 twips (3090 to
        // 2790), and showing adds them back.
        if (mnuStatusBar->isChecked()) {
            mnuStatusBar->setChecked(false);
            picStatusBar->hide();
            setFixedHeightTwips(m_contentTwips - kStatusBarHeight);
        } else {
            mnuStatusBar->setChecked(true);
            picStatusBar->show();
            setFixedHeightTwips(m_contentTwips + kStatusBarHeight);
        }
    });
}

void frmKALMOR::mnuOptions_Click()
{
    lgHandle(kModule, "mnuOptions_Click", [&] {
        // Loaded on first use and kept: OK and Cancel only hide it.
        if (!m_options)
            m_options = new frmlgOptions(this);
        m_options->exec();
    });
}

void frmKALMOR::setAboutWindowOpener(std::function<void()> opener)
{
    m_aboutWindowOpener = std::move(opener);
}

void frmKALMOR::mnuAbout_Click()
{
    lgHandle(kModule, "mnuAbout_Click", [&] {
        if (m_aboutWindowOpener)
            m_aboutWindowOpener();
    });
}

void frmKALMOR::cmdESTQuery_Click()
{
    lgHandle(kModule, "cmdESTQuery_Click", [&] {
        // If the user keeps a pending edit, no picker opens.
        if (!m_obligations->KALMOR_AskSavePending())
            return;
        const std::optional<EstablishmentBlock::Establishment> chosen = m_establishment->pick();
        // A cancelled pick leaves both blocks as they were.
        if (!chosen)
            return;
        // Clears with disable false, since an establishment is set right after.
        EST_Clear(false);
        m_establishment->setEstablishment(*chosen);
        // Reloads the list with the links of the establishment just set.
        m_obligations->KALMOR_Coordinate();
        // The user goes on in the list, or in the code field when there is nothing to list.
        m_obligations->focusForWork();
    });
}

void frmKALMOR::EST_Clear(bool disable)
{
    // The obligations block is cleared before the establishment; the flag passes through to its
    // clear.
    m_obligations->KALMOR_ClearBlock(disable);
    m_establishment->clear();
}

// The routines and handlers of the blocks, as the window's entry points.

ObligationCodeField& frmKALMOR::codeField() const
{
    return m_obligations->codeField();
}

RecordState frmKALMOR::recordState() const { return m_obligations->recordState(); }
bool frmKALMOR::changed() const { return m_obligations->changed(); }
qint16 frmKALMOR::currentPosition() const { return m_obligations->currentPosition(); }

// Each of these forwards to the obligations block and keeps no state in the window.
void frmKALMOR::KALMOR_SetRecordState(RecordState state) { m_obligations->KALMOR_SetRecordState(state); }
void frmKALMOR::KALMOR_SetChanged(bool flag) { m_obligations->KALMOR_SetChanged(flag); }
void frmKALMOR::KALMOR_ClearRecord() { m_obligations->KALMOR_ClearRecord(); }
void frmKALMOR::KALMOR_ClearBlock(bool disable) { m_obligations->KALMOR_ClearBlock(disable); }
bool frmKALMOR::KALMOR_AskSavePending() { return m_obligations->KALMOR_AskSavePending(); }
void frmKALMOR::KALMOR_ApplyPermissions() { m_obligations->KALMOR_ApplyPermissions(); }
void frmKALMOR::KALMOR_Coordinate() { m_obligations->KALMOR_Coordinate(); }
void frmKALMOR::KALMOR_Query() { m_obligations->KALMOR_Query(); }
qint16 frmKALMOR::KALMOR_AddKey(qint32 id) { return m_obligations->KALMOR_AddKey(id); }
bool frmKALMOR::KALMOR_CreDysBase() { return m_obligations->KALMOR_CreDysBase(); }
bool frmKALMOR::KALMOR_CreDysLookup() { return m_obligations->KALMOR_CreDysLookup(); }
bool frmKALMOR::KALMOR_RecordFetch(bool refreshBase) { return m_obligations->KALMOR_RecordFetch(refreshBase); }
void frmKALMOR::KALMOR_ShowRecord() { m_obligations->KALMOR_ShowRecord(); }
void frmKALMOR::KALMOR_SelectListRow(bool fetch) { m_obligations->KALMOR_SelectListRow(fetch); }
bool frmKALMOR::KALMOR_Insert() { return m_obligations->KALMOR_Insert(); }
bool frmKALMOR::KALMOR_ClientDerivation(const QString& operation)
{
    return m_obligations->KALMOR_ClientDerivation(operation);
}
bool frmKALMOR::KALMOR_Validate() { return m_obligations->KALMOR_Validate(); }
void frmKALMOR::KALMOR_DeleteRow() { m_obligations->KALMOR_DeleteRow(); }
void frmKALMOR::cmdKALMORInsert_Click() { m_obligations->cmdKALMORInsert_Click(); }
void frmKALMOR::cmdKALMORDelete_Click() { m_obligations->cmdKALMORDelete_Click(); }
void frmKALMOR::cmdKALMORSaveRecord_Click() { m_obligations->cmdKALMORSaveRecord_Click(); }
void frmKALMOR::cmdKALMORUndoRecord_Click() { m_obligations->cmdKALMORUndoRecord_Click(); }
void frmKALMOR::lst_Click() { m_obligations->lst_Click(); }
void frmKALMOR::txtSIGLA_Change() { m_obligations->txtSIGLA_Change(); }

// The code-field routines forward the same way, through codeField().
bool frmKALMOR::KALMOR_FKL_OBRFIS_ID(const QString& criterion, const QString& bindValues)
{
    return codeField().KALMOR_FKL_OBRFIS_ID(criterion, bindValues);
}
bool frmKALMOR::KALMOR_FKV_OBRFIS_ID() { return codeField().KALMOR_FKV_OBRFIS_ID(); }
void frmKALMOR::txtSIGLA_GotFocus() { codeField().txtSIGLA_GotFocus(); }
void frmKALMOR::txtSIGLA_LostFocus() { codeField().txtSIGLA_LostFocus(); }
void frmKALMOR::txtSIGLA_KeyPress(int& keyAscii) { codeField().txtSIGLA_KeyPress(keyAscii); }
void frmKALMOR::cmdWSIGLA_Click() { codeField().cmdWSIGLA_Click(); }

} // namespace kalmor
