#include "obligations/frmKALMOR.h"

#include "app/SessionState.h"
#include "db/Dynaset.h"
#include "ld/Logon.h"
#include "lg/EditMenu.h"
#include "lg/HandlerGuard.h"
#include "lg/HiddenStores.h"
#include "lg/Hints.h"
#include "lg/LibraryOptions.h"
#include "lg/Messages.h"
#include "lg/StatusLine.h"
#include "lg/WindowPlacement.h"
#include "obligations/ChangeTrackingOff.h"
#include "platform/Twips.h"
#include "security/Permissions.h"
#include "util/ProgramEnd.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

namespace kalmor {

namespace {

constexpr const char* kModule = "KALMOR.FRM";

// Layout in twips. The content below the menu bar is 9525 wide; the two frames fill it
// down to the status bar, which is 300 high.
constexpr int kContentWidth = 9525;
constexpr int kStatusBarHeight = 300;
constexpr int kFramesHeight = 2790;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;
constexpr int kFieldHeight = 315;

using Twips::place;

QString withoutMnemonic(QString caption)
{
    caption.remove(u'&');
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

} // namespace

frmKALMOR::frmKALMOR(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("KALMOR"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    createControls();
    createMenus();
    layoutControls();
    attachHints();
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
    QFont regular = QApplication::font();
    regular.setBold(false);

    const auto label = [&](QWidget* parent, const char* name) {
        auto* l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        l->setFont(regular);
        return l;
    };
    // A 3-D panel: a sunken frame whose caption is shown as plain text.
    const auto panel = [&](QWidget* parent, const char* name) {
        QLabel* p = label(parent, name);
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setTextFormat(Qt::PlainText);
        p->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        p->setIndent(4);
        return p;
    };
    const auto button = [&](QWidget* parent, const char* name) {
        auto* b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setFont(regular);
        b->setAutoDefault(false);
        return b;
    };

    fraEST = new QGroupBox(central);
    fraEST->setObjectName(QStringLiteral("fraEST"));
    fraEST->setFont(regular);
    lblPEST_CODIGO = label(fraEST, "lblPEST_CODIGO");
    pnlEST_CODIGO = panel(fraEST, "pnlEST_CODIGO");
    lblPMNEMONICO = label(fraEST, "lblPMNEMONICO");
    pnlMNEMONICO = panel(fraEST, "pnlMNEMONICO");
    cmdESTQuery = button(fraEST, "cmdESTQuery");

    fraKALMOR = new QGroupBox(central);
    fraKALMOR->setObjectName(QStringLiteral("fraKALMOR"));
    fraKALMOR->setFont(regular);
    lst = new QListWidget(fraKALMOR);
    lst->setObjectName(QStringLiteral("lst"));
    lst->setSortingEnabled(false);
    lst->setSelectionMode(QAbstractItemView::SingleSelection);
    lst->setUniformItemSizes(true);
    {
        // The codes line up in a fixed-pitch font of the system, at 8.25 points.
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSizeF(8.25);
        lst->setFont(fixed);
    }
    lblPSIGLA = label(fraKALMOR, "lblPSIGLA");
    txtSIGLA = new QLineEdit(fraKALMOR);
    txtSIGLA->setObjectName(QStringLiteral("txtSIGLA"));
    txtSIGLA->setFont(regular);
    txtSIGLA->setMaxLength(20);
    {
        QPalette white = txtSIGLA->palette();
        white.setColor(QPalette::Base, Qt::white);
        txtSIGLA->setPalette(white);
    }
    lblPSIGLA->setBuddy(txtSIGLA);
    cmdWSIGLA = new QToolButton(fraKALMOR);
    cmdWSIGLA->setObjectName(QStringLiteral("cmdWSIGLA"));
    cmdWSIGLA->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    // Clicking the button must not take the focus from the code field: leaving the field
    // would check a half-typed code before the pick list opens. Ctrl+L in the field does
    // the same from the keyboard.
    cmdWSIGLA->setFocusPolicy(Qt::NoFocus);
    lblPTITULO = label(fraKALMOR, "lblPTITULO");
    txtTITULO = new QLineEdit(fraKALMOR);
    txtTITULO->setObjectName(QStringLiteral("txtTITULO"));
    txtTITULO->setFont(regular);
    // Filled by the program and never read back: shown, not edited.
    txtTITULO->setReadOnly(true);
    lblPTITULO->setBuddy(txtTITULO);
    cmdKALMORInsert = button(fraKALMOR, "cmdKALMORInsert");
    cmdKALMORDelete = button(fraKALMOR, "cmdKALMORDelete");
    cmdKALMORSaveRecord = button(fraKALMOR, "cmdKALMORSaveRecord");
    cmdKALMORUndoRecord = button(fraKALMOR, "cmdKALMORUndoRecord");
    lblRecordIndicator = label(fraKALMOR, "lblRecordIndicator");
    lblRecordIndicator->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The record's keys: hidden labels the block fills and reads, never shown.
    lblOBRFIS_ID = lgHiddenLabel(this, QStringLiteral("lblOBRFIS_ID"));
    lblEST_CODIGO1 = lgHiddenLabel(this, QStringLiteral("lblEST_CODIGO1"));
    lblID = lgHiddenLabel(this, QStringLiteral("lblID"));
    cmdKALMORDelete->setEnabled(false);

    picStatusBar = new QFrame(central);
    picStatusBar->setObjectName(QStringLiteral("picStatusBar"));
    pnlDate = panel(picStatusBar, "pnlDate");
    pnlUser = panel(picStatusBar, "pnlUser");

    pnlHintText = lgCreateHintPanel(this);

    connect(cmdESTQuery, &QPushButton::clicked, this, &frmKALMOR::cmdESTQuery_Click);
    connect(cmdKALMORInsert, &QPushButton::clicked, this, &frmKALMOR::cmdKALMORInsert_Click);
    connect(cmdKALMORDelete, &QPushButton::clicked, this, &frmKALMOR::cmdKALMORDelete_Click);
    connect(cmdKALMORSaveRecord, &QPushButton::clicked, this, &frmKALMOR::cmdKALMORSaveRecord_Click);
    connect(cmdKALMORUndoRecord, &QPushButton::clicked, this, &frmKALMOR::cmdKALMORUndoRecord_Click);
    connect(cmdWSIGLA, &QToolButton::clicked, this, &frmKALMOR::cmdWSIGLA_Click);
    // Raised for the user's clicks and keys and for the program's own changes of the
    // selection alike; lst_Click tells them apart by the current position.
    connect(lst, &QListWidget::currentRowChanged, this, [this] { lst_Click(); });
    connect(txtSIGLA, &QLineEdit::textChanged, this, &frmKALMOR::txtSIGLA_Change);
    txtSIGLA->installEventFilter(this);

    // Reading order: the establishment, then the list, the record's fields and its buttons.
    setTabOrder(cmdESTQuery, lst);
    setTabOrder(lst, txtSIGLA);
    setTabOrder(txtSIGLA, txtTITULO);
    setTabOrder(txtTITULO, cmdKALMORInsert);
    setTabOrder(cmdKALMORInsert, cmdKALMORDelete);
    setTabOrder(cmdKALMORDelete, cmdKALMORSaveRecord);
    setTabOrder(cmdKALMORSaveRecord, cmdKALMORUndoRecord);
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
    mnuExit = item(mnuFile, "mnuExit", "&Sair", QKeySequence());
    mnuEdit = menu("mnuEdit", "&Editar");
    mnuCut = item(mnuEdit, "mnuCut", "Cortar", QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuCopy = item(mnuEdit, "mnuCopy", "Copiar", QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuPaste = item(mnuEdit, "mnuPaste", "Colar", QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuView = menu("mnuView", "&Visualizar");
    mnuStatusBar = item(mnuView, "mnuStatusBar", "Barra de Status", QKeySequence(Qt::CTRL | Qt::Key_B));
    mnuStatusBar->setCheckable(true);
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
            mnuStatusBar->setChecked(!checked);
        }
        mnuStatusBar_Click();
    });
    connect(mnuOptions, &QAction::triggered, this, &frmKALMOR::mnuOptions_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmKALMOR::mnuAbout_Click);
}

void frmKALMOR::layoutControls()
{
    place(fraEST, 60, 30, kContentWidth - 120, 780);
    place(lblPEST_CODIGO, 120, 330, 720, 255);
    place(pnlEST_CODIGO, 840, 300, 1920, kFieldHeight);
    place(lblPMNEMONICO, 2880, 330, 840, 255);
    place(pnlMNEMONICO, 3720, 300, 4200, kFieldHeight);
    place(cmdESTQuery, 8100, 270, kButtonWidth, kButtonHeight);

    place(fraKALMOR, 60, 840, kContentWidth - 120, kFramesHeight - 840);
    place(lst, 120, 300, 2520, 1560);
    place(lblPSIGLA, 2760, 330, 720, 255);
    place(txtSIGLA, 3480, 300, 2400, kFieldHeight);
    place(cmdWSIGLA, 5910, 315, 285, 285);
    place(lblPTITULO, 2760, 750, 720, 255);
    place(txtTITULO, 3480, 720, 5760, kFieldHeight);
    place(cmdKALMORInsert, 3480, 1170, kButtonWidth, kButtonHeight);
    place(cmdKALMORDelete, 3480 + (kButtonWidth + 90), 1170, kButtonWidth, kButtonHeight);
    place(cmdKALMORSaveRecord, 3480 + 2 * (kButtonWidth + 90), 1170, kButtonWidth, kButtonHeight);
    place(cmdKALMORUndoRecord, 3480 + 3 * (kButtonWidth + 90), 1170, kButtonWidth, kButtonHeight);
    place(lblRecordIndicator, 5280, 1620, 3960, 255);

    place(picStatusBar, 0, kFramesHeight, kContentWidth, kStatusBarHeight);
    setFixedHeightTwips(kFramesHeight + kStatusBarHeight);
}

// The window is of fixed size: the menu bar, then the content of the given height.
void frmKALMOR::setFixedHeightTwips(int contentTwips)
{
    m_contentTwips = contentTwips;
    const int menuHeight = menuBar()->sizeHint().height();
    setFixedSize(Twips::toPixelsX(kContentWidth), menuHeight + Twips::toPixelsY(contentTwips));
}

void frmKALMOR::attachHints()
{
    struct Hint {
        QWidget* control;
        const char* text;
    };
    const Hint hints[] = {
        {pnlEST_CODIGO, "Código Interno"},
        {pnlMNEMONICO, "Nome pelo qual a pessoa é conhecida na empresa."},
        {cmdESTQuery, "Choose from a list of Estabelecimentos de uma Empresa"},
        {txtSIGLA, "Sigla da Obrigação Fiscal"},
        {cmdKALMORInsert, "Create a new Obrigações X Estabelecimento record"},
        {cmdKALMORDelete, "Delete the current Obrigações X Estabelecimento record"},
        {cmdKALMORSaveRecord, "Save changes in the Obrigações X Estabelecimento zone"},
        {cmdKALMORUndoRecord, "Undo changes in the Obrigações X Estabelecimento zone"},
    };
    for (const Hint& h : hints) {
        const QString text = QString::fromUtf8(h.text);
        lgAttachHint(pnlHintText, h.control, text);
        h.control->setAccessibleDescription(text);
    }
}

void frmKALMOR::Form_Load()
{
    lgHandle(kModule, "Form_Load", [&] {
        setWindowTitle(QStringLiteral("Obrigações por Estabelecimento"));
        fraEST->setTitle(QStringLiteral("Estabelecimento"));
        lblPEST_CODIGO->setText(QStringLiteral("Código:"));
        lblPMNEMONICO->setText(QStringLiteral("Nome    :"));
        cmdESTQuery->setText(QStringLiteral("&Pesquisar"));
        fraKALMOR->setTitle(QStringLiteral("Obrigações"));
        lblPSIGLA->setText(QStringLiteral("&Sigla:"));
        lblPTITULO->setText(QStringLiteral("Titulo:"));
        cmdKALMORInsert->setText(QStringLiteral("&Incluir"));
        cmdKALMORDelete->setText(QStringLiteral("&Excluir"));
        cmdKALMORSaveRecord->setText(QStringLiteral("&Gravar"));
        cmdKALMORUndoRecord->setText(QStringLiteral("&Cancelar"));

        // Names a screen reader announces: the prompt of a field, the caption of a button.
        pnlEST_CODIGO->setAccessibleName(withoutMnemonic(lblPEST_CODIGO->text()));
        pnlMNEMONICO->setAccessibleName(withoutMnemonic(lblPMNEMONICO->text()));
        txtSIGLA->setAccessibleName(withoutMnemonic(lblPSIGLA->text()));
        txtTITULO->setAccessibleName(withoutMnemonic(lblPTITULO->text()));
        cmdWSIGLA->setAccessibleName(QStringLiteral("Lista de valores de Sigla"));
        cmdWSIGLA->setToolTip(QStringLiteral("Lista de valores de Sigla (Ctrl+L)"));
        lst->setAccessibleName(fraKALMOR->title());
        lblRecordIndicator->setAccessibleName(QStringLiteral("Posição do registro"));
        picStatusBar->setAccessibleName(QStringLiteral("Barra de status"));
        menuBar()->setAccessibleName(QStringLiteral("Barra de menus"));
        pnlDate->setAccessibleName(QStringLiteral("Data, hora e versão"));
        pnlUser->setAccessibleName(QStringLiteral("Usuário"));
        for (QPushButton* b : {cmdESTQuery, cmdKALMORInsert, cmdKALMORDelete, cmdKALMORSaveRecord,
                               cmdKALMORUndoRecord})
            b->setAccessibleName(withoutMnemonic(b->text()));

        KALMOR_ApplyPermissions();
        ldLogon();
        const SessionState& s = session();
        pnlUser->setText(QStringLiteral("  User:  ") + s.DbUsername + QLatin1Char('@') + s.DbName);
        lgStatusDateTime(pnlDate);
        mnuStatusBar->setChecked(true);
        Form_Resize();
        lgCentreForm(this, this);
        EST_Clear(true);
        m_firstActivation = true;
        bool usable = KALMOR_CreDysBase();
        if (usable)
            usable = KALMOR_CreDysLookup();
        if (!usable)
            lgMessage(QStringLiteral("Este formulário não está utilizável"), MessageKind::Error);
    });
}

bool frmKALMOR::event(QEvent* event)
{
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
        QMetaObject::invokeMethod(cmdESTQuery, &QPushButton::click, Qt::QueuedConnection);
    });
}

void frmKALMOR::Form_Deactivate()
{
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
        const int inner = Twips::fromPixelsX(picStatusBar->width());
        const int w = (inner - 150) / 2;
        place(pnlDate, 51, 30, w, kStatusBarHeight - 60);
        place(pnlUser, w + 60, 30, w, kStatusBarHeight - 60);
    });
}

void frmKALMOR::closeEvent(QCloseEvent* event)
{
    if (m_unloading || programHasEnded()) {
        event->accept();
        return;
    }
    if (!Form_QueryUnload()) {
        event->ignore();
        return;
    }
    event->accept();
    m_unloading = true;
    Form_Unload();
}

bool frmKALMOR::Form_QueryUnload()
{
    bool allowed = false;
    lgHandle(kModule, "Form_QueryUnload", [&] {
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
    lgHandle(kModule, "mnuExit_Click", [&] { close(); });
}

void frmKALMOR::mnuCut_Click()
{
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
    // Opens the options window modally once that window exists (it belongs to the
    // standard dialogs, which this window can include); until then the item does nothing
    // visible.
    lgHandle(kModule, "mnuOptions_Click", [] {});
}

namespace {
std::function<void()>& aboutWindowOpener()
{
    static std::function<void()> opener;
    return opener;
}
} // namespace

void frmKALMOR::setAboutWindowOpener(std::function<void()> opener)
{
    aboutWindowOpener() = std::move(opener);
}

void frmKALMOR::mnuAbout_Click()
{
    // The about window is not part of the program yet: until start-up installs its
    // opener the item does nothing visible.
    lgHandle(kModule, "mnuAbout_Click", [] {
        if (aboutWindowOpener())
            aboutWindowOpener()();
    });
}

void frmKALMOR::KALMOR_ApplyPermissions()
{
    ReadSegPermissions();
    cmdKALMORInsert->setVisible(CanInsert());
    cmdKALMORSaveRecord->setVisible(CanUpdate());
    cmdKALMORDelete->setVisible(CanDelete());
}

void frmKALMOR::KALMOR_SetRecordState(RecordState state)
{
    m_recordState = state;
    m_changed = false;
    if (state == RecordState::DBRecord)
        lgRecordIndicator(qint16(lst->currentRow() + 1), qint16(lst->count()), lblRecordIndicator);
    else
        lblRecordIndicator->setText(QStringLiteral("New Record"));
    const BlockControls c = blockControlsFor(state);
    cmdKALMORInsert->setEnabled(c.insert);
    cmdKALMORDelete->setEnabled(c.remove);
    cmdKALMORSaveRecord->setEnabled(c.save);
    cmdKALMORUndoRecord->setEnabled(c.undo);
    txtSIGLA->setEnabled(c.code);
    cmdWSIGLA->setEnabled(c.code);
    keepFocusUsable();
}

void frmKALMOR::KALMOR_SetChanged(bool flag)
{
    m_changed = flag;
    if (flag != cmdKALMORSaveRecord->isEnabled()) {
        cmdKALMORSaveRecord->setEnabled(flag);
        cmdKALMORUndoRecord->setEnabled(flag);
        keepFocusUsable();
    }
}

// A button that was just disabled under the focus would leave the keyboard nowhere: the
// focus goes to the list, where the user works, or to the code field when the list is
// empty, or to "&Pesquisar".
void frmKALMOR::keepFocusUsable()
{
    QWidget* focus = focusWidget();
    if (!focus || focus->isEnabled() || !isAncestorOf(focus))
        return;
    for (QWidget* next : {static_cast<QWidget*>(lst), static_cast<QWidget*>(txtSIGLA),
                          static_cast<QWidget*>(cmdESTQuery)}) {
        if (next->isEnabled() && next->isVisible() && (next != lst || lst->count() > 0)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void frmKALMOR::KALMOR_ClearRecord()
{
    const ChangeTrackingOff quiet(m_changeTracking);
    lblOBRFIS_ID->clear();
    txtSIGLA->clear();
    txtTITULO->clear();
    lblEST_CODIGO1->clear();
    lblID->clear();
}

void frmKALMOR::KALMOR_ClearBlock(bool disable)
{
    {
        const QSignalBlocker quiet(lst);
        lst->clear();
    }
    KALMOR_ClearRecord();
    m_currentPosition = 0;
    m_keys.clear();
    KALMOR_SetRecordState(disable ? RecordState::Disabled : RecordState::NoRecord);
    KALMOR_SetChanged(false);
}

void frmKALMOR::EST_Clear(bool disable)
{
    KALMOR_ClearBlock(disable);
    pnlEST_CODIGO->clear();
    pnlMNEMONICO->clear();
}

bool frmKALMOR::KALMOR_AskSavePending()
{
    if (!m_changed)
        return true;
    if (lgOptions().AutoCommit == 0) {
        const int answer = lgAskYesNoCancel(
            lgSubstitute(QStringLiteral("Você deseja salvar as mudanças pendentes na área '<p>'"),
                         QStringLiteral("Obrigações X Estabelecimento")),
            1);
        if (answer == 2)
            return true;
        if (answer != 1)
            return false;
    }
    cmdKALMORSaveRecord_Click();
    return !m_changed;
}

qint32 frmKALMOR::rowId(int index) const
{
    const QListWidgetItem* item = lst->item(index);
    if (!item)
        throw VbError(VbErr::InvalidPropertyIndex);
    return m_keys.at(item->data(Qt::UserRole).toInt());
}

} // namespace kalmor
