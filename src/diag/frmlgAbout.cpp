/*
 * Shows the about window: five overlapping panels, one shown at a time by a row of radio buttons.
 * The constructor calls createControls, createTabs, nameControls, layoutControls and Form_Load in
 * that order; each step works on the controls the one before made. Sobre.... shows the program,
 * the connection and the server version. Atualizações lists revisions through SuiteModules, with
 * m_modules shared by fillRevisions, fillModules and cbxModulo_Click. Anotações appends notes
 * through NotesFile. Suporte shows SupportContact. Ambiente composes commands through
 * SessionCommands and runs them, after its command box is unlocked by three presses on its picture
 * and the session password.
 */
#include "diag/frmlgAbout.h"

#include "app/ProgramTitle.h"
#include "app/SessionRoutines.h"
#include "app/SessionState.h"
#include "db/Dynaset.h"
#include "diag/NotesFile.h"
#include "diag/SessionCommands.h"
#include "diag/SupportContact.h"
#include "ld/OraObjects.h"
#include "ld/SqlErrors.h"
#include "lg/HandlerGuard.h"
#include "lg/Messages.h"
#include "lg/WindowPlacement.h"
#include "platform/Places.h"
#include "platform/Twips.h"
#include "util/Clock.h"
#include "util/Hourglass.h"
#include "util/StringLib.h"
#include "util/UserInterface.h"
#include "util/Version.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>

namespace kalmor {

namespace {

// Failures are reported under three module names: loading under kLoadModule, command execution
// under kExecuteModule, and every other handler under kModule.
constexpr const char* kModule = "LGABOUT.FRM";
constexpr const char* kLoadModule = "ABOUT.FRM";
constexpr const char* kExecuteModule = "LGABOUT";

// Layout in twips.
constexpr int kWidth = 8040;
constexpr int kChoiceTop = 120;
constexpr int kChoiceHeight = 480;
constexpr int kPanelLeft = 120;
constexpr int kPanelWidth = 7800;
constexpr int kPanelHeight = 4260;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;
constexpr int kRowHeight = 255;
constexpr int kFieldHeight = 315;
// The five revision grid columns in twips, in the order Módulo, Revisão, Data, Descrição, SP; they
// add up to 6800.
constexpr int kGridColumns[] = {900, 800, 1100, 3500, 500};

// The first entry of the module list. It carries no data, so choosing it lists every module's
// revisions.
const QString kAllModules = QStringLiteral("Todos");

using Twips::place;

// A sunken horizontal line used as a separator; it is created and placed in one step and not kept.
QLabel* rule(QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// When there is a buddy, the caption's mnemonic ampersand and trailing colon become the buddy's
// accessible name: "Módulo:" gives "Módulo". A null buddy gives a plain label.
QLabel* caption(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    if (buddy) {
        label->setBuddy(buddy);
        QString name = text;
        name.remove(QLatin1Char('&'));
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        buddy->setAccessibleName(name.trimmed());
    }
    return label;
}

// A standard style icon drawn at side by side pixels, used where the window has no picture of its
// own.
QPixmap stockPicture(const QWidget* owner, QStyle::StandardPixmap which, int side)
{
    return owner->style()->standardIcon(which, nullptr, owner).pixmap(side, side);
}

// Text boxes show a line break as one character; the suite's texts carry carriage return
// and line feed.
QString boxText(const QPlainTextEdit* box)
{
    // "a\nb" becomes "a\r\nb".
    return box->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QString executableFileName()
{
#ifdef Q_OS_WIN
    // The Revisão line names the file as it is on disk, with the extension only on Windows.
    return Places::executableName() + QStringLiteral(".exe");
#else
    return Places::executableName();
#endif
}

} // namespace

// The flags include no close button, so Sair is the only way out; reject below keeps Escape from
// closing the window.
frmlgAbout::frmlgAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmlgAbout"));
    createControls();
    createTabs();
    nameControls();
    layoutControls();
    Form_Load();
}

frmlgAbout::~frmlgAbout() = default;

void frmlgAbout::showModal()
{
    // The window lives on the stack, with the active window as its parent; exec blocks until Sair
    // accepts.
    frmlgAbout window(QApplication::activeWindow());
    window.exec();
}

void frmlgAbout::createControls()
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The bold font reaches every child; value and input widgets are set back to the regular font
    // below.
    setFont(bold);

    pnlChoice = new QFrame(this);
    pnlChoice->setFrameShape(QFrame::Panel);
    pnlChoice->setFrameShadow(QFrame::Raised);
    // One tab button and one panel per index. Each panel's buttons live in pnlChoice, so only one
    // can be checked at a time.
    for (std::size_t i = 0; i < pnlAbout.size(); ++i) {
        optAbout[i] = new QRadioButton(pnlChoice);
        pnlAbout[i] = new QFrame(this);
        pnlAbout[i]->setFrameShape(QFrame::Panel);
        pnlAbout[i]->setFrameShadow(QFrame::Raised);
    }

    // The panel indexes follow the tab captions: 0 Sobre...., 1 Atualizações, 2 Anotações, 3
    // Suporte, 4 Ambiente.
    QWidget* about = pnlAbout[0];
    picIcon = new QLabel(about);
    lblProduct = new QLabel(about);
    lblGenerator = new QLabel(about);
    lblConnection = new QLabel(about);
    lbloo4o = new QLabel(about);
    lblConnect = new QLabel(about);
    lblVersionOra = new QLabel(about);

    QWidget* updates = pnlAbout[1];
    cbxModulo = new QComboBox(updates);
    dbgVersao = new QTableWidget(0, 5, updates);

    QWidget* notes = pnlAbout[2];
    fraTipo = new QGroupBox(QStringLiteral("Tipo"), notes);
    // The option's index becomes the note type: opttipo_Click stores "0" for Bug, "1" for Dúvida
    // and "2" for Sugestão.
    const char* noteTypes[] = {"Bug", "Dúvida", "Sugestão"};
    for (std::size_t i = 0; i < opttipo.size(); ++i) {
        opttipo[i] = new QRadioButton(QString::fromUtf8(noteTypes[i]), fraTipo);
        imgTipo[i] = new QLabel(fraTipo);
        // The three pictures stay hidden; each only holds the pixmap that imgTipoFrm shows for its
        // type.
        imgTipo[i]->hide();
    }
    imgTipoFrm = new QLabel(fraTipo);
    txtModulo = new QPlainTextEdit(notes);
    txtDescCurta = new QLineEdit(notes);
    txtdescdet = new QPlainTextEdit(notes);
    txtReproduzir = new QPlainTextEdit(notes);
    cmdLimpar = new QPushButton(QStringLiteral("&Limpar"), notes);
    cmdGravar = new QPushButton(QStringLiteral("&Gravar"), notes);

    QWidget* support = pnlAbout[3];
    lblArquivo = new QLabel(support);
    lblEndereco = new QLabel(support);
    lblTelefone = new QLabel(support);
    lblFax = new QLabel(support);
    lblEmail = new QLabel(support);

    QWidget* environment = pnlAbout[4];
    pic2studio = new QLabel(environment);
    optComando[0] = new QRadioButton(QStringLiteral("Set Transaction"), environment);
    optComando[1] = new QRadioButton(QStringLiteral("Alter Session"), environment);
    FraAmbiente[0] = new QGroupBox(QStringLiteral("Set Transaction"), environment);
    FraAmbiente[1] = new QGroupBox(QStringLiteral("Alter Session"), environment);
    // Each frame's controls are its own children, so hiding a frame hides its whole group.
    cboComando = new QComboBox(FraAmbiente[0]);
    txtNomeRollback = new QLineEdit(FraAmbiente[0]);
    cmdSintaxeSet = new QPushButton(QStringLiteral("Sintaxe"), FraAmbiente[0]);
    cboSession = new QComboBox(FraAmbiente[1]);
    lblValor = new QLabel(FraAmbiente[1]);
    cboPar = new QComboBox(FraAmbiente[1]);
    cmdSintaxe = new QPushButton(QStringLiteral("Sintaxe"), FraAmbiente[1]);
    lblComando = new QPlainTextEdit(environment);
    cmdExecutarSet = new QPushButton(QStringLiteral("Executar"), environment);
    // Last, so that the keyboard reaches it after the tab's own controls.
    cmdSair = new QPushButton(QStringLiteral("&Sair"), this);

    // Entered texts and values read in the regular weight.
    const QFont regular = QApplication::font();
    for (QWidget* w : std::initializer_list<QWidget*>{lblGenerator, lbloo4o, lblConnect, lblVersionOra, cbxModulo,
                                                     dbgVersao, txtModulo, txtDescCurta, txtdescdet, txtReproduzir,
                                                     lblArquivo, lblEndereco, lblTelefone, lblFax, lblEmail,
                                                     cboComando, txtNomeRollback, cboSession, lblValor, cboPar,
                                                     lblComando})
        w->setFont(regular);
    // The product name is half as large again: 8 points become 12. A font sized in pixels has no
    // point size, and then it keeps its size.
    QFont product = bold;
    if (bold.pointSizeF() > 0)
        product.setPointSizeF(bold.pointSizeF() * 1.5);
    lblProduct->setFont(product);
}

void frmlgAbout::createTabs()
{
    const char* tabs[] = {"Sobre....", "Atualizações", "Anotações", "Suporte", "Ambiente"};
    for (std::size_t i = 0; i < optAbout.size(); ++i) {
        optAbout[i]->setText(QString::fromUtf8(tabs[i]));
        // toggled fires both for the button turned off and the one turned on; only the one turned
        // on switches the panel.
        connect(optAbout[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optAbout_Click(int(i));
        });
    }
    connect(cmdSair, &QPushButton::clicked, this, &frmlgAbout::cmdOK_Click);

    // "Sobre....": the texts are filled at load.
    picIcon->setScaledContents(true);
    // The window's own icon, or a stock computer picture when the window has none.
    picIcon->setPixmap(windowIcon().isNull() ? stockPicture(this, QStyle::SP_ComputerIcon, 64)
                                             : windowIcon().pixmap(64, 64));
    lblGenerator->setTextFormat(Qt::PlainText);
    lblVersionOra->setWordWrap(true);
    lblVersionOra->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* value : {lblProduct, lblGenerator, lblConnection, lbloo4o, lblConnect, lblVersionOra}) {
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    // "Atualizações".
    QWidget* updates = pnlAbout[1];
    auto* updatesPicture = new QLabel(updates);
    updatesPicture->setPixmap(stockPicture(this, QStyle::SP_FileDialogDetailedView, 32));
    place(updatesPicture, 120, 120, 480, 480);
    auto* updatesTitle = new QLabel(QStringLiteral("Atualizações Realizadas nesta Base:"), updates);
    place(updatesTitle, 720, 120, 6000, kRowHeight);
    auto* moduleCaption = caption(updates, QStringLiteral("Módulo:"), cbxModulo);
    place(moduleCaption, 720, 450, 900, kRowHeight);
    dbgVersao->setHorizontalHeaderLabels({QStringLiteral("Módulo"), QStringLiteral("Revisão"), QStringLiteral("Data"),
                                          QStringLiteral("Descrição"), QStringLiteral("SP")});
    dbgVersao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgVersao->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgVersao->setTabKeyNavigation(false);
    dbgVersao->verticalHeader()->setDefaultSectionSize(Twips::toPixelsY(255));
    // The grid takes the title as its accessible name, without the trailing colon.
    dbgVersao->setAccessibleName(updatesTitle->text().chopped(1));
    // activated fires only when the user picks an entry, so fillModules setting the index in code
    // does not reload the grid.
    connect(cbxModulo, &QComboBox::activated, this, [this] { cbxModulo_Click(); });

    // "Anotações".
    QWidget* notes = pnlAbout[2];
    // In type order: Bug, Dúvida, Sugestão.
    const QStyle::StandardPixmap pictures[] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion,
                                               QStyle::SP_MessageBoxInformation};
    for (std::size_t i = 0; i < opttipo.size(); ++i) {
        imgTipo[i]->setPixmap(stockPicture(this, pictures[i], 32));
        // The type options share fraTipo, so they are exclusive among themselves and apart from
        // the tab buttons.
        connect(opttipo[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                opttipo_Click(int(i));
        });
    }
    imgTipoFrm->setAccessibleName(QStringLiteral("Tipo da anotação"));
    auto* moduleNote = caption(notes, QStringLiteral("Módulo:"), txtModulo);
    auto* shortCaption = caption(notes, QStringLiteral("Descrição curta ( Max 40 caracteres):"), txtDescCurta);
    auto* detailsCaption = caption(notes, QStringLiteral("Descrição detalhada:"), txtdescdet);
    auto* reproduceCaption = caption(notes, QStringLiteral("Como reproduzir:"), txtReproduzir);
    // Matches the 40-character limit in its caption.
    txtDescCurta->setMaxLength(40);
    for (QPlainTextEdit* box : {txtModulo, txtdescdet, txtReproduzir}) {
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next control instead of typing a tab character into the notes.
        box->setTabChangesFocus(true);
    }
    place(moduleNote, 2760, 120, 4800, kRowHeight);
    place(shortCaption, 120, 1560, 7440, kRowHeight);
    place(detailsCaption, 120, 2220, 3600, kRowHeight);
    place(reproduceCaption, 3960, 2220, 3600, kRowHeight);
    connect(cmdLimpar, &QPushButton::clicked, this, &frmlgAbout::cmdLimpar_Click);
    connect(cmdGravar, &QPushButton::clicked, this, &frmlgAbout::cmdGravar_Click);

    // "Suporte".
    QWidget* support = pnlAbout[3];
    auto* supportPicture = new QLabel(support);
    supportPicture->setPixmap(stockPicture(this, QStyle::SP_DialogHelpButton, 32));
    place(supportPicture, 120, 120, 480, 480);
    auto* sendTo = new QLabel(QStringLiteral("Envie o Arquivo com suas anotações para:"), support);
    place(sendTo, 840, 900, 6840, kRowHeight);
    auto* mailPicture = new QLabel(support);
    mailPicture->setPixmap(stockPicture(this, QStyle::SP_DriveNetIcon, 32));
    place(mailPicture, 120, 3360, 480, 480);
    lblArquivo->setWordWrap(true);
    lblArquivo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblEndereco->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* value : {lblArquivo, lblEndereco, lblTelefone, lblFax, lblEmail}) {
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    // "Ambiente".
    pic2studio->setPixmap(stockPicture(this, QStyle::SP_ComputerIcon, 48));
    pic2studio->setScaledContents(true);
    pic2studio->setFocusPolicy(Qt::StrongFocus);
    pic2studio->setAccessibleName(QStringLiteral("Figura do ambiente"));
    // The picture takes double clicks and Space through eventFilter, which is the way to unlock
    // the command box.
    pic2studio->installEventFilter(this);
    // Both command options are children of the environment panel, so they are exclusive with each
    // other.
    for (std::size_t i = 0; i < optComando.size(); ++i)
        connect(optComando[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optComando_Click(int(i));
        });
    auto* commandsCaption = caption(FraAmbiente[0], QStringLiteral("Comandos Disponíveis"), cboComando);
    // Kept as members because cboComando_Click shows and hides them.
    lblNomeRollback = caption(FraAmbiente[0], QStringLiteral("Nome do Rollback Segs"), txtNomeRollback);
    auto* parameterCaption = caption(FraAmbiente[1], QStringLiteral("Parâmetros a ser Alterado"), cboSession);
    auto* currentCaption = caption(FraAmbiente[1], QStringLiteral("Valor Atual"), nullptr);
    lblNovoValor = caption(FraAmbiente[1], QStringLiteral("Novo Valor"), cboPar);
    place(commandsCaption, 120, 330, 2160, kRowHeight);
    place(lblNomeRollback, 120, 750, 2160, kRowHeight);
    place(parameterCaption, 120, 330, 2820, kRowHeight);
    place(currentCaption, 120, 750, 2820, kRowHeight);
    place(lblNovoValor, 120, 1170, 2820, kRowHeight);
    lblValor->setFrameShape(QFrame::Box);
    lblValor->setTextFormat(Qt::PlainText);
    lblValor->setAccessibleName(QStringLiteral("Valor Atual"));
    // The caption was made without a buddy, so it gives no accessible name. Its buddy is set here,
    // and lblValor keeps its own name.
    currentCaption->setBuddy(lblValor);
    // An editable list: values can be typed freely, and NoInsert keeps typed values out of the
    // list.
    cboPar->setEditable(true);
    cboPar->setInsertPolicy(QComboBox::NoInsert);
    lblComando->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblComando->setTabChangesFocus(true);
    lblComando->setAccessibleName(QStringLiteral("Comando"));
    connect(cboComando, &QComboBox::activated, this, [this] { cboComando_Click(); });
    connect(cmdSintaxeSet, &QPushButton::clicked, this, &frmlgAbout::cmdSintaxeSet_Click);
    connect(cboSession, &QComboBox::activated, this, [this] { cboSession_Click(); });
    // editTextChanged also fires when the code sets the text, not only when the user types.
    connect(cboPar, &QComboBox::editTextChanged, this, [this] { cboPar_Change(); });
    connect(cmdSintaxe, &QPushButton::clicked, this, &frmlgAbout::cmdSintaxe_Click);
    // Any change to the command box enables or disables Executar through lblComando_Change.
    connect(lblComando, &QPlainTextEdit::textChanged, this, &frmlgAbout::lblComando_Change);
    connect(cmdExecutarSet, &QPushButton::clicked, this, &frmlgAbout::cmdExecutarSet_Click);
}

void frmlgAbout::nameControls()
{
    const auto name = [](QObject* object, const QString& text) { object->setObjectName(text); };
    for (std::size_t i = 0; i < optAbout.size(); ++i) {
        // An indexed control is named with its index in parentheses, such as "optAbout(0)".
        name(optAbout[i], QStringLiteral("optAbout(%1)").arg(i));
        name(pnlAbout[i], QStringLiteral("pnlAbout(%1)").arg(i));
    }
    for (std::size_t i = 0; i < opttipo.size(); ++i) {
        name(opttipo[i], QStringLiteral("opttipo(%1)").arg(i));
        name(imgTipo[i], QStringLiteral("imgTipo(%1)").arg(i));
    }
    for (std::size_t i = 0; i < optComando.size(); ++i) {
        name(optComando[i], QStringLiteral("optComando(%1)").arg(i));
        name(FraAmbiente[i], QStringLiteral("FraAmbiente(%1)").arg(i));
    }
// Each member gets its own identifier as its object name.
#define KALMOR_NAME(member) name(member, QStringLiteral(#member))
    KALMOR_NAME(pnlChoice);
    KALMOR_NAME(cmdSair);
    KALMOR_NAME(picIcon);
    KALMOR_NAME(lblProduct);
    KALMOR_NAME(lblGenerator);
    KALMOR_NAME(lblConnection);
    KALMOR_NAME(lbloo4o);
    KALMOR_NAME(lblConnect);
    KALMOR_NAME(lblVersionOra);
    KALMOR_NAME(cbxModulo);
    KALMOR_NAME(dbgVersao);
    KALMOR_NAME(fraTipo);
    KALMOR_NAME(imgTipoFrm);
    KALMOR_NAME(txtModulo);
    KALMOR_NAME(txtDescCurta);
    KALMOR_NAME(txtdescdet);
    KALMOR_NAME(txtReproduzir);
    KALMOR_NAME(cmdLimpar);
    KALMOR_NAME(cmdGravar);
    KALMOR_NAME(lblArquivo);
    KALMOR_NAME(lblEndereco);
    KALMOR_NAME(lblTelefone);
    KALMOR_NAME(lblFax);
    KALMOR_NAME(lblEmail);
    KALMOR_NAME(pic2studio);
    KALMOR_NAME(cboComando);
    KALMOR_NAME(lblNomeRollback);
    KALMOR_NAME(txtNomeRollback);
    KALMOR_NAME(cmdSintaxeSet);
    KALMOR_NAME(cboSession);
    KALMOR_NAME(lblValor);
    KALMOR_NAME(lblNovoValor);
    KALMOR_NAME(cboPar);
    KALMOR_NAME(cmdSintaxe);
    KALMOR_NAME(lblComando);
    KALMOR_NAME(cmdExecutarSet);
#undef KALMOR_NAME
}

void frmlgAbout::layoutControls()
{
    const int panelTop = kChoiceTop + kChoiceHeight;
    const int sairTop = panelTop + kPanelHeight + 120;
    // The panels start at 120 + 480 = 600 twips and Sair at 600 + 4260 + 120 = 4980. The fixed
    // size is 8040 by 4980 + 375 + 120 = 5475 twips.
    setFixedSize(Twips::toPixels(QSize(kWidth, sairTop + kButtonHeight + 120)));
    place(pnlChoice, kPanelLeft, kChoiceTop, kPanelWidth, kChoiceHeight);
    // The five panels in one place, right under the row of tabs.
    for (QFrame* panel : pnlAbout)
        place(panel, kPanelLeft, panelTop, kPanelWidth, kPanelHeight);
    const int tabWidths[] = {1200, 1680, 1560, 1320, 1440};
    int left = 120;
    // The tab buttons sit inside pnlChoice at 120, 1380, 3120, 4740 and 6120 twips; the last one
    // ends at 7560, inside the panel's 7800.
    for (std::size_t i = 0; i < optAbout.size(); ++i) {
        place(optAbout[i], left, 90, tabWidths[i], 300);
        left += tabWidths[i] + 60;
    }
    // Right-aligned: 8040 - 120 - 1215 = 6705 twips.
    place(cmdSair, kWidth - 120 - kButtonWidth, sairTop, kButtonWidth, kButtonHeight);

    // "Sobre....".
    place(picIcon, 240, 240, 735, 735);
    place(lblProduct, 1200, 240, 6360, 420);
    place(lblGenerator, 1200, 720, 6360, kRowHeight);
    place(rule(pnlAbout[0]), 240, 1140, 7320, 30);
    place(lblConnection, 240, 1320, 6000, kRowHeight);
    place(lbloo4o, 480, 1680, 7080, kRowHeight);
    place(lblConnect, 480, 2040, 7080, kRowHeight);
    place(lblVersionOra, 480, 2400, 7080, 900);
    place(rule(pnlAbout[0]), 240, 3480, 7320, 30);

    // "Atualizações": the grid is as wide as its columns plus 550 twips.
    place(cbxModulo, 1680, 420, 1200, kFieldHeight);
    int gridWidth = 550;
    for (int i = 0; i < 5; ++i) {
        dbgVersao->setColumnWidth(i, Twips::toPixelsX(kGridColumns[i]));
        gridWidth += kGridColumns[i];
    }
    // 550 + 6800 = 7350 twips, less than the panel's 7800.
    place(dbgVersao, 120, 900, gridWidth, 3240);

    // "Anotações".
    place(fraTipo, 120, 60, 2520, 1380);
    for (std::size_t i = 0; i < opttipo.size(); ++i)
        place(opttipo[i], 120, 300 + int(i) * 330, 1440, 285);
    place(imgTipoFrm, 1800, 480, 480, 480);
    place(txtModulo, 2760, 390, 4920, 1050);
    place(txtDescCurta, 120, 1830, 7560, kFieldHeight);
    place(txtdescdet, 120, 2490, 3720, 1140);
    place(txtReproduzir, 3960, 2490, 3720, 1140);
    place(cmdLimpar, 5160, 3750, kButtonWidth, kButtonHeight);
    place(cmdGravar, 6465, 3750, kButtonWidth, kButtonHeight);

    // "Suporte".
    place(lblArquivo, 840, 120, 6840, 720);
    place(lblEndereco, 840, 1260, 6840, 1080);
    place(lblTelefone, 840, 2460, 6840, kRowHeight);
    place(lblFax, 840, 2820, 6840, kRowHeight);
    place(lblEmail, 840, 3180, 6840, kRowHeight);

    // "Ambiente": the two frames in the same place.
    place(pic2studio, 120, 120, 735, 735);
    place(optComando[0], 1080, 120, 2400, 285);
    place(optComando[1], 3600, 120, 2400, 285);
    // Both frames share one place; optComando_Click shows one and hides the other.
    for (QGroupBox* frame : FraAmbiente)
        place(frame, 1080, 480, 6600, 1620);
    place(cboComando, 2400, 300, 2520, kFieldHeight);
    place(txtNomeRollback, 2400, 720, 2520, kFieldHeight);
    place(cmdSintaxeSet, 5160, 270, kButtonWidth, kButtonHeight);
    place(cboSession, 3000, 300, 2220, kFieldHeight);
    place(lblValor, 3000, 720, 2220, kFieldHeight);
    place(cboPar, 3000, 1140, 2220, kFieldHeight);
    place(cmdSintaxe, 5310, 270, kButtonWidth, kButtonHeight);
    place(lblComando, 120, 2220, 6240, 1860);
    place(cmdExecutarSet, 6480, 2220, kButtonWidth, kButtonHeight);
}

void frmlgAbout::Form_Load()
{
    lgHandle(kLoadModule, "Form_Load", [&] {
        setWindowTitle(QStringLiteral("Sobre ") + ProgramTitle());
        const SessionState& s = session();
        const db::Session* oraSession = OraSession();
        // With no session object, the line ends after "Version ".
        lbloo4o->setText(QStringLiteral("Acesso ao servidor:  Oracle Objects for OLE Version ")
                         + (oraSession ? oraSession->OipVersionNumber() : QString()));
        // The sixteen spaces line the user up with the other lines of the connection block.
        lblConnect->setText(QStringLiteral("Usuário:") + QString(16, QLatin1Char(' ')) + s.DbUsername
                            + QLatin1Char('@') + s.DbName);
        lblProduct->setText(supportContact().company);
        lblConnection->setText(QStringLiteral("Conexão:"));
        lblGenerator->setText(QStringLiteral("Revisão deste executável '%1' - %2")
                                  .arg(executableFileName(), QLatin1String(util::kVersionText)));

        // The first panel and the Bug type are chosen in code. The explicit calls set the panel
        // and the picture even when toggled does not fire.
        optAbout[0]->setChecked(true);
        optAbout_Click(0);
        lgCentreForm(this, this);
        opttipo[0]->setChecked(true);
        opttipo_Click(0);

        // Reads the server version, opening a temporary session when needed.
        fillVersionLine();
        txtModulo->clear();
        txtDescCurta->clear();
        txtdescdet->clear();
        txtReproduzir->clear();
        fillSupportLines();
        fillRevisions();
        // The module field starts with the program's title; cmdLimpar_Click does not clear it.
        txtModulo->setPlainText(ProgramTitle());

        // Filled in table order, so the list's index is the parameter index that
        // alterSessionCommand takes.
        for (const AlterSessionParameter& parameter : alterSessionParameters())
            cboSession->addItem(parameter.item);
        // Nothing is chosen until the user picks, so no current value is read at load.
        cboSession->setCurrentIndex(-1);
        cboComando->addItems(setTransactionItems());
        cboComando->setCurrentIndex(-1);
        // Checking the option fires optComando_Click(0), which enables cmdSintaxe. The lines below
        // run after it and leave every command button disabled.
        optComando[0]->setChecked(true);
        FraAmbiente[1]->hide();
        lblNomeRollback->hide();
        txtNomeRollback->hide();
        cmdSintaxeSet->setEnabled(false);
        cmdSintaxe->setEnabled(false);
        // The command box stays disabled until pic2studio_DblClick unlocks it with the password.
        lblComando->setEnabled(false);
        cmdExecutarSet->setEnabled(false);

        fillModules();
    });
}

void frmlgAbout::fillVersionLine()
{
    const QString prefix = QStringLiteral("Versão Oracle:  ");
    // With no database open, a session is opened just for this read and released afterwards.
    const bool temporary = !OraDatabase();
    try {
        if (temporary)
            EnsureSession();
        db::Database& database = ldDatabase();
        database.LastServerErrReset();
        const std::unique_ptr<db::Dynaset> rows
            = database.DbCreateDynaset(QStringLiteral("Select * from v$version where banner like 'Oracle%'"), 12);
        // Only the first row's banner is shown.
        lblVersionOra->setText(prefix + rows->Fields(QStringLiteral("banner")).Value().toString());
    } catch (const ProgramEnded&) {
        // ProgramEnded is passed on unchanged so that ending the program is not stopped here.
        throw;
    } catch (const VbError& error) {
        // A VbError with the Automation number shows a notice to ask the DBA; any other error
        // leaves the line empty.
        lblVersionOra->setText(error.number() == VbErr::Automation
                                   ? prefix + QStringLiteral("Não foi possível informar a versão do Oracle. Verifique com o DBA.")
                                   : QString());
    } catch (...) {
        lblVersionOra->clear();
    }
    // Reached after every outcome except ProgramEnded.
    if (temporary)
        ReleaseTemporarySession();
}

void frmlgAbout::fillSupportLines()
{
    const SupportContact contact = supportContact();
    // The path is shown with the platform's separators: C:/App/BUGS.TXT shows as C:\App\BUGS.TXT
    // on Windows.
    lblArquivo->setText(QStringLiteral("O arquivo com as anotações que voce gravou") + QStringLiteral(" esta em ")
                        + QDir::toNativeSeparators(notesFilePath()) + QLatin1Char(' '));
    // Four address lines, one below the other, in a label tall enough for them.
    lblEndereco->setText(QStringList{contact.company, contact.street, contact.district, contact.postal}.join(
        QLatin1Char('\n')));
    lblTelefone->setText(QStringLiteral("Telefone: ") + contact.telephone);
    lblFax->setText(QStringLiteral("Fax: ") + contact.fax);
    lblEmail->setText(QStringLiteral("Correio Eletrônico na Internet: ") + contact.email);
}

// The revisions of every module at load, with the module list that names them; the
// session is opened for the moment when none is open.
void frmlgAbout::fillRevisions()
{
    const bool temporary = !OraDatabase();
    try {
        if (temporary)
            EnsureSession();
        // A failed read leaves no modules. The revisions query then has no decode and shows the
        // raw codes.
        m_modules = readSuiteModules(ldDatabase());
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        m_modules.clear();
    }
    // Fills the grid while the temporary session is still open.
    cbxModulo_Click();
    if (temporary)
        ReleaseTemporarySession();
}

void frmlgAbout::fillModules()
{
    cbxModulo->clear();
    cbxModulo->addItem(kAllModules);
    for (const SuiteModule& module : m_modules)
        cbxModulo->addItem(module.name, module.code);
    cbxModulo->setCurrentIndex(0);
}

void frmlgAbout::addRevisionRow(const QString& tabSeparated)
{
    // Each tab-separated value goes to the next column. Values beyond the grid's columns are
    // dropped, and missing ones leave empty cells.
    const QStringList values = tabSeparated.split(QLatin1Char('\t'));
    const int row = dbgVersao->rowCount();
    dbgVersao->insertRow(row);
    for (int column = 0; column < dbgVersao->columnCount() && column < values.size(); ++column)
        dbgVersao->setItem(row, column, new QTableWidgetItem(values[column]));
}

void frmlgAbout::cbxModulo_Click()
{
    // Failures are silent: the grid keeps the rows added before the failure.
    dbgVersao->setRowCount(0);
    try {
        db::Database& database = ldDatabase();
        const int chosen = cbxModulo->currentIndex();
        const bool oneModule = chosen > 0 && cbxModulo->currentData().isValid();
        if (oneModule) {
            // The bind parameter is kept on the database between choices: it is updated when it is
            // already there and added on first use.
            db::ParameterCollection& parameters = database.Parameters();
            const QString name = QLatin1String(kModuleCodeParameter);
            if (db::Parameter* code = parameters.find(name))
                code->setValue(cbxModulo->currentData());
            else
                parameters.Add(name, cbxModulo->currentData(), 1);
        }
        database.LastServerErrReset();
        // For one module, the statement filters on :C0, the parameter set just above.
        const std::unique_ptr<db::Dynaset> rows = database.DbCreateDynaset(revisionsStatement(m_modules, oneModule), 12);
        for (; !rows->Eof(); rows->DbMoveNext()) {
            QStringList values;
            // Five values, one per grid column, in the statement's column order.
            for (int i = 0; i < 5; ++i)
                values << rows->Fields(i).Value().toString();
            addRevisionRow(values.join(QLatin1Char('\t')));
        }
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
    }
}

void frmlgAbout::optAbout_Click(int index)
{
    lgHandle(kModule, "optAbout_Click", [&] {
        for (std::size_t i = 0; i < pnlAbout.size(); ++i)
            pnlAbout[i]->setVisible(int(i) == index);
        pnlAbout[std::size_t(index)]->raise();
    });
}

void frmlgAbout::opttipo_Click(int index)
{
    lgHandle(kModule, "opttipo_Click", [&] {
        // The type is kept as text for NoteRecord.type: index 1 gives "1", Dúvida.
        m_noteType = QString::number(index);
        imgTipoFrm->setPixmap(imgTipo[std::size_t(index)]->pixmap());
    });
}

void frmlgAbout::cmdGravar_Click()
{
    lgHandle(kModule, "cmdGravar_Click", [&] {
        NoteRecord record;
        record.type = m_noteType;
        record.savedAt = Clock::now();
        record.module = txtModulo->toPlainText();
        record.shortDescription = txtDescCurta->text();
        record.details = txtdescdet->toPlainText();
        record.reproduce = txtReproduzir->toPlainText();
        // appendNote writes the record whole or not at all; on failure, the message names the file
        // and the typed texts stay.
        try {
            appendNote(record);
        } catch (const VbError& error) {
            // The texts stay in the window so that nothing typed is lost.
            lgMessage(error.description(), MessageKind::Error);
            return;
        }
        // Only after a successful save. The module and the type are kept for the next note.
        cmdLimpar_Click();
    });
}

void frmlgAbout::cmdLimpar_Click()
{
    lgHandle(kModule, "cmdLimpar_Click", [&] {
        txtDescCurta->clear();
        txtdescdet->clear();
        txtReproduzir->clear();
    });
}

void frmlgAbout::optComando_Click(int index)
{
    lgHandle(kModule, "optComando_Click", [&] {
        // m_commandFrame holds the frame shown last, so only that one needs hiding.
        FraAmbiente[std::size_t(m_commandFrame)]->hide();
        FraAmbiente[std::size_t(index)]->show();
        m_commandFrame = index;
        // Sintaxe can be pressed after every switch, even before a parameter is chosen.
        cmdSintaxe->setEnabled(true);
    });
}

void frmlgAbout::cboComando_Click()
{
    lgHandle(kModule, "cboComando_Click", [&] {
        cmdSintaxeSet->setEnabled(true);
        // Index 2 is "Use Rollback Segment", the only command that needs a segment name.
        const bool segment = cboComando->currentIndex() == 2;
        lblNomeRollback->setVisible(segment);
        txtNomeRollback->setVisible(segment);
        // The name is cleared each time the segment command is chosen, so an old name is never
        // used.
        if (segment)
            txtNomeRollback->clear();
    });
}

void frmlgAbout::cmdSintaxeSet_Click()
{
    lgHandle(kModule, "cmdSintaxeSet_Click", [&] {
        const int index = cboComando->currentIndex();
        // With no command chosen, nothing is composed.
        if (index < 0)
            return;
        const QString item = cboComando->currentText();
        // The segment command needs a name; with none, a notice is shown and the box is left
        // unchanged.
        if (index == 2 && txtNomeRollback->text().isEmpty()) {
            lgMessage(QStringLiteral("Preencha o Nome do Rollback !"), MessageKind::Notice);
            cmdExecutarSet->setEnabled(true);
            return;
        }
        // For example, "Read Only" gives "Begin    Commit;    Set Transaction Read Only; End;".
        lblComando->setPlainText(setTransactionCommand(item, txtNomeRollback->text()));
        cmdExecutarSet->setEnabled(true);
    });
}

void frmlgAbout::cboSession_Click()
{
    lgHandle(kModule, "cboSession_Click", [&] {
        const int index = cboSession->currentIndex();
        const auto& parameters = alterSessionParameters();
        // Guards the activated signal firing with no entry chosen.
        if (index < 0 || index >= int(parameters.size()))
            return;
        const AlterSessionParameter& parameter = parameters[std::size_t(index)];
        // The old choices, value and command go, so nothing from the previous parameter is left
        // behind.
        cboPar->clear();
        cboPar->addItems(parameter.choices);
        lblNovoValor->show();
        cboPar->show();
        cboPar->setCurrentIndex(-1);
        cboPar->setEditText(QString());
        lblComando->clear();
        cboPar->setEnabled(true);
        lblValor->clear();
        if (parameter.showsCurrentValue)
            lblValor->setText(AboutSelectInto(currentValueStatement(parameter.item)).toString());
        // ENABLE and DISABLE get their only value written in, with the box locked.
        if (parameter.fixedValue) {
            cboPar->setEditText(parameter.choices.front());
            cboPar->setEnabled(false);
            cmdSintaxe->setEnabled(true);
        }
    });
}

void frmlgAbout::cboPar_Change()
{
    // Any change to the value allows composing the command.
    lgHandle(kModule, "cboPar_Change", [&] { cmdSintaxe->setEnabled(true); });
}

void frmlgAbout::cmdSintaxe_Click()
{
    lgHandle(kModule, "cmdSintaxe_Click", [&] {
        // An empty value gives an empty command; the box is cleared, and lblComando_Change then
        // disables Executar.
        lblComando->setPlainText(alterSessionCommand(cboSession->currentIndex(), cboPar->currentText()));
    });
}

void frmlgAbout::lblComando_Change()
{
    // Executar is enabled only while the command box holds text.
    lgHandle(kModule, "lblComando_Change",
             [&] { cmdExecutarSet->setEnabled(!lblComando->toPlainText().isEmpty()); });
}

void frmlgAbout::cmdExecutarSet_Click()
{
    QString command;
    ldHandleSql(kExecuteModule, "cmdExecutarSet_Click", command, [&] {
        // Each line break becomes a carriage return and line feed before the carriage returns are
        // turned into spaces. The joined text is run unless it is empty while the command is not;
        // then the command is run as it was.
        command = boxText(lblComando);
        const QString joined = ReplaceString(command, QStringLiteral("\r"), QStringLiteral(" "));
        if (!joined.isEmpty() || command.isEmpty())
            command = joined;
        if (!lgAskYesNo(QStringLiteral("Confirma a execução do Comando"), true))
            return;
        {
            // The busy section covers only the execution, so the success message shows without it.
            const BusyScope busy;
            db::Database& database = ldDatabase();
            database.LastServerErrReset();
            database.DbExecuteSQL(command);
        }
        lgMessage(QStringLiteral("Comando executado com sucesso."), MessageKind::Information);
        // Clearing the box disables Executar again through lblComando_Change.
        lblComando->clear();
    });
}

void frmlgAbout::pic2studio_DblClick()
{
    lgHandle(kModule, "pic2studio_DblClick", [&] {
        // The first two presses only count; the third asks for the password and resets the count,
        // so each new try takes three more presses.
        if (++m_pictureClicks < 3)
            return;
        m_pictureClicks = 0;
        InputRequest request;
        request.prompt = QStringLiteral("Senha para o Oracle");
        request.title = ProgramTitle();
        request.secret = true;
        std::optional<QString> answer = userInterface().inputBox(request);
        // Compared in place, never copied: the connection's password stays where it is.
        const bool right = answer && !answer->isEmpty()
            && answer->compare(session().DbPassword, Qt::CaseInsensitive) == 0;
        if (answer) {
            // The typed password is overwritten with spaces before the answer is dropped.
            answer->fill(QLatin1Char(' '));
            answer.reset();
        }
        if (!right) {
            lgMessage(QStringLiteral("Senha Inválida"), MessageKind::Warning);
            return;
        }
        // Once unlocked, the command box can also be edited by hand before it is run.
        lblComando->setEnabled(true);
        lgMessage(QStringLiteral("Tela de comandos Liberada"), MessageKind::Notice);
        lblComando->setFocus(Qt::OtherFocusReason);
    });
}

QVariant frmlgAbout::AboutSelectInto(const QString& sql)
{
    // The first column of the first row, or an empty QVariant when there are no rows or the query
    // fails.
    return lgHandleOr(kModule, "AboutSelectInto", QVariant(), [&] {
        db::Database& database = ldDatabase();
        database.LastServerErrReset();
        const std::unique_ptr<db::Dynaset> rows = database.DbCreateDynaset(sql, 12);
        return rows->Eof() ? QVariant() : rows->Fields(0).Value();
    });
}

void frmlgAbout::cmdOK_Click()
{
    lgHandle(kModule, "cmdOK_Click", [&] { accept(); });
}

// The window has no close box: Escape presses the Set Transaction frame's "Sintaxe" when
// it can be pressed, and does nothing else.
void frmlgAbout::reject()
{
    // Escape runs the same as pressing Sintaxe in the Set Transaction frame, only while that
    // button is enabled and visible.
    if (cmdSintaxeSet->isEnabled() && cmdSintaxeSet->isVisible())
        cmdSintaxeSet->click();
}

bool frmlgAbout::eventFilter(QObject* watched, QEvent* event)
{
    // A double click and a Space press that is not a key repeat both count as one press; both are
    // consumed.
    if (watched == pic2studio) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            pic2studio_DblClick();
            return true;
        }
        // The keyboard's way to the same: Space on the focused picture.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space
            && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            pic2studio_DblClick();
            return true;
        }
    }
    // Every other event is handled as usual.
    return QDialog::eventFilter(watched, event);
}

} // namespace kalmor
