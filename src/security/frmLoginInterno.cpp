/*
 * Runs the suite's login dialog, one window with three modes: the user frame for code and
 * password, the connection frame (Tag "Data") for choosing a data source, and the notice frame for
 * the current banner. In login mode, OK binds to the directory when the user needs it; otherwise
 * it connects plainly with security off, or with security on applies the password policy: refusal
 * counting, deactivation, inactivity and expiry checks, writing the account row after each change.
 * FailedLogins, Parameters and the account flags carry that state between attempts. Leaving
 * without an accepted login closes the session and ends the program.
 */
#include "security/frmLoginInterno.h"

#include "app/SessionRoutines.h"
#include "app/SessionState.h"
#include "app/SqlHelpers.h"
#include "ld/OraObjects.h"
#include "lg/HandlerGuard.h"
#include "lg/Messages.h"
#include "platform/Config.h"
#include "platform/Places.h"
#include "platform/Twips.h"
#include "security/AuditLog.h"
#include "security/DirectoryLogin.h"
#include "security/Permissions.h"
#include "security/SuiteLogo.h"
#include "security/frmMudaSenha.h"
#include "util/Centring.h"
#include "util/Clock.h"
#include "util/CommandParameter.h"
#include "util/Hourglass.h"
#include "util/ProgramEnd.h"
#include "util/StringLib.h"
#include "util/UnexpectedError.h"
#include "util/UserInterface.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace kalmor {

namespace {

constexpr const char* kModule = "FRMLOGININTERNO.FRM";

// The window's design size in twips; setFixedSize converts it, so 5775 × 3390 becomes 385 × 226
// pixels at 96 DPI.
constexpr int kWidth = 5775;
constexpr int kHeight = 3390;
// txtBanner shows at most this many characters of the banner text.
constexpr int kBannerMaxLength = 1200;
// The width of tvk_usuario.usu_codigo: no suite user has a longer code.
constexpr int kUserCodeLength = 30;
// Refused logins of one window (security off) before the program ends.
constexpr int kRefusalsBeforeEnd = 3;

using Twips::place;

QString folderShown() { return QDir::toNativeSeparators(Places::programFolder()); }

// The system code sent with every connection attempt: the SOF command parameter, or "TARVIS" when
// it is absent or empty.
QString systemCode()
{
    const QString code = GetCommandParameter(QStringLiteral("SOF"));
    return code.isEmpty() ? QStringLiteral("TARVIS") : code;
}

void showBox(const QString& text, BoxIcon icon, const QString& title)
{
    BoxRequest box;
    box.text = text;
    box.icon = icon;
    box.title = title;
    userInterface().showBox(box);
}

const QString kLoginTitle = QStringLiteral("Login ao Sistema");
const QString kPasswordTitle = QStringLiteral("Tarvisk Plenvia Brasil");

} // namespace

// Each control is created as a child of its frame, so its place() coordinates are relative to that
// frame. The constructor ends by running Form_Load, so even a window built only to choose a data
// source reads the settings and the security switch.
frmLoginInterno::frmLoginInterno(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      fraUsuarioInterno(new QGroupBox(this)),
      Label1(new QLabel(fraUsuarioInterno)),
      txtUser(new QLineEdit(fraUsuarioInterno)),
      Label2(new QLabel(fraUsuarioInterno)),
      txtPass(new QLineEdit(fraUsuarioInterno)),
      chkTrace(new QCheckBox(fraUsuarioInterno)),
      lblCaminhoExe(new QLabel(this)),
      lblCaminho(new QLabel(this)),
      lblDir(new QLabel(this)),
      lblDiretorio(new QLabel(this)),
      Image1(new QLabel(this)),
      fraConexao(new QGroupBox(this)),
      cboData(new QComboBox(fraConexao)),
      Image2(new QLabel(fraConexao)),
      fraBanner(new QGroupBox(this)),
      txtBanner(new QPlainTextEdit(fraBanner)),
      cmdOk(new QPushButton(this)),
      cmdCancela(new QPushButton(this)),
      Muda(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmLoginInterno"));
    const std::pair<QObject*, const char*> names[] = {
        {fraUsuarioInterno, "fraUsuarioInterno"}, {Label1, "Label1"}, {txtUser, "txtUser"},
        {Label2, "Label2"}, {txtPass, "txtPass"}, {chkTrace, "chkTrace"},
        {lblCaminhoExe, "lblCaminhoExe"}, {lblCaminho, "lblCaminho"}, {lblDir, "lblDir"},
        {lblDiretorio, "lblDiretorio"}, {Image1, "Image1"}, {fraConexao, "fraConexao"},
        {cboData, "cboData"}, {Image2, "Image2"}, {fraBanner, "fraBanner"},
        {txtBanner, "txtBanner"}, {cmdOk, "cmdOk"}, {cmdCancela, "cmdCancela"}, {Muda, "Muda"},
    };
    for (const auto& [object, name] : names)
        object->setObjectName(QString::fromLatin1(name));

    setWindowTitle(QStringLiteral(" TARVISK - Plenvia Brasil"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    setFont(bold);
    setFixedSize(Twips::toPixels(QSize(kWidth, kHeight)));

    // fraConexao takes the same rectangle as fraUsuarioInterno, so Muda_Click swaps one for the
    // other; fraBanner covers almost the whole window above the buttons.
    place(Image1, 120, 120, 1215, 1215);
    place(fraUsuarioInterno, 1440, 60, 4215, 1695);
    place(Label1, 120, 330, 975, 255);
    place(txtUser, 1140, 300, 2895, 315);
    place(Label2, 120, 750, 975, 255);
    place(txtPass, 1140, 720, 2895, 315);
    place(chkTrace, 120, 1200, 3915, 315);
    place(fraConexao, 1440, 60, 4215, 1695);
    place(Image2, 120, 330, 615, 615);
    place(cboData, 840, 450, 3195, 315);
    place(lblCaminhoExe, 120, 1860, 2055, 255);
    place(lblCaminho, 120, 2100, 5535, 435);
    place(lblDir, 120, 2520, 2055, 255);
    place(lblDiretorio, 2220, 2520, 3435, 615);
    place(cmdOk, 3120, 2940, 1215, 375);
    place(cmdCancela, 4440, 2940, 1215, 375);
    place(Muda, 120, 2940, 1215, 375);
    place(fraBanner, 90, 30, 5625, 2865);
    place(txtBanner, 120, 240, 5385, 2505);

    Label1->setText(QStringLiteral("Có&digo: "));
    Label1->setBuddy(txtUser);
    Label2->setText(QStringLiteral("&Senha:"));
    Label2->setBuddy(txtPass);
    txtUser->setAccessibleName(QStringLiteral("Código"));
    txtUser->setMaxLength(kUserCodeLength);
    txtPass->setAccessibleName(QStringLiteral("Senha"));
    txtPass->setEchoMode(QLineEdit::Password);
    chkTrace->setAccessibleName(QStringLiteral("Criar arquivo de 'Trace'"));
    // The logos are drawn after place() has sized the labels, at the window's pixel ratio, so they
    // stay sharp when scaled.
    Image1->setPixmap(suiteLogo(Image1->size(), devicePixelRatioF()));
    Image1->setAccessibleName(QStringLiteral("Logotipo Tarvisk Plenvia"));
    Image2->setPixmap(suiteLogo(Image2->size(), devicePixelRatioF()));
    Image2->setAccessibleName(QStringLiteral("Logotipo Tarvisk Plenvia"));
    chkTrace->setText(QStringLiteral("&Criar arquivo de 'Trace'"));
    fraUsuarioInterno->setTitle(QStringLiteral("Usuário"));
    fraConexao->setTitle(QStringLiteral("Conexão"));
    cboData->setEditable(false);
    cboData->setAccessibleName(QStringLiteral("Conexão"));
    lblCaminhoExe->setText(QStringLiteral("Caminho:"));
    lblDir->setText(QStringLiteral("Diretório de Atualização:"));
    // Plain text, so a folder name is never read as markup.
    for (QLabel* label : {lblCaminho, lblDiretorio}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    txtBanner->setReadOnly(true);
    txtBanner->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtBanner->setAccessibleName(QStringLiteral("Aviso"));
    cmdOk->setText(QStringLiteral("&Ok"));
    cmdCancela->setText(QStringLiteral("&Cancelar"));
    Muda->setText(QStringLiteral("Muda"));
    // Enter presses OK from either text box; the other buttons never take the default.
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    cmdCancela->setAutoDefault(false);
    Muda->setAutoDefault(false);
    // The window opens in login mode; the other frames and Muda appear only in choice mode or
    // notice mode.
    fraConexao->hide();
    fraBanner->hide();
    Muda->hide();

    // The filter selects a box's whole text when the box gains focus.
    for (QLineEdit* box : {txtUser, txtPass})
        box->installEventFilter(this);
    connect(cmdOk, &QPushButton::clicked, this, &frmLoginInterno::cmdOk_Click);
    connect(cmdCancela, &QPushButton::clicked, this, &frmLoginInterno::cmdCancela_Click);
    connect(Muda, &QPushButton::clicked, this, &frmLoginInterno::Muda_Click);

    Form_Load();
}

// The folder is shown in lower case as 42 characters, a line break and at most the next 85. A
// 50-character folder shows as 42 + 8, and anything beyond 127 characters is cut.
QString frmLoginInterno::programFolderText(const QString& folder)
{
    const QString lower = folder.toLower();
    return lower.left(42) + QLatin1Char('\n') + lower.mid(42, 85);
}

// Up to three lines of 35 characters: 80 characters give lines of 35, 35 and 10, and anything past
// 105 is dropped.
QString frmLoginInterno::updateFolderText(const QString& folder)
{
    const QString lower = folder.toLower();
    QStringList lines;
    for (int start = 0; start < lower.size() && lines.size() < 3; start += 35)
        lines << lower.mid(start, 35);
    return lines.join(QLatin1Char('\n'));
}

void frmLoginInterno::Form_Load()
{
    lgHandle(kModule, "Form_Load", [&] {
        txtUser->setText(session().SessionUser.Code);
        FailedLogins = 0;
        // With no code yet, focus goes to the code box, else straight to the password; the tab
        // order from code to password is set only in the first case.
        if (txtUser->text().isEmpty())
            setTabOrder(txtUser, txtPass);
        (txtUser->text().isEmpty() ? txtUser : txtPass)->setFocus();
        CentreOnScreen(this);
        readUpdateSettings();
        lblCaminho->setText(programFolderText(folderShown()));
        // The update folder shown is the server path when updates come from the server, else the
        // program folder.
        lblDiretorio->setText(updateFolderText(UpdateFromServer ? ServerPath : folderShown()));
        // ReadSecurityDisabled leaves the value as it was when the switch has no row; forcing "S"
        // here treats that case like a failed read.
        if (!ReadSecurityDisabled())
            setSecurityDisabled(QStringLiteral("S"));
    });
}

// Each setting is read first under its plain key, then under that key followed by the program
// folder, which overrides it, so a copy in a given folder can have its own update source. Only "S"
// turns server updates on.
void frmLoginInterno::readUpdateSettings()
{
    const QString folder = folderShown();
    const QString update = ReadConfig(QStringLiteral("AtualizaDoServidor"), QStringLiteral("N"));
    UpdateFromServer =
        ReadConfig(QStringLiteral("AtualizaDoServidor") + folder, update) == QStringLiteral("S");
    const QString path = ReadConfig(QStringLiteral("PathServidor"), QString());
    ServerPath = ReadConfig(QStringLiteral("PathServidor") + folder, path);
}

bool frmLoginInterno::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            box->selectAll();
            // The text is selected again after the focus event has been handled, because a mouse
            // click that gave the focus can move the cursor and clear the first selection.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmLoginInterno::Muda_Click()
{
    lgHandle(kModule, "Muda_Click", [&] {
        // Choice mode: Tag "Data" makes OK accept the chosen connection and makes Cancel end the
        // program without closing a session.
        setWindowTitle(QStringLiteral("Escolha a Conexão"));
        Tag = QStringLiteral("Data");
        fraConexao->show();
        fraUsuarioInterno->hide();
        lgRestoreDefaultPointer();
    });
}

void frmLoginInterno::cmdOk_Click()
{
    lgHandle(kModule, "cmdOk_Click", [&] {
        // Before any session exists (choice mode) there is nothing to ask the database;
        // in notice mode the login is complete.
        if (Tag == QStringLiteral("Data")) {
            // The switch is read again only while it reads "S", which may be the value forced when
            // no session existed yet.
            if (SecurityDisabled() == QStringLiteral("S") && !ReadSecurityDisabled())
                setSecurityDisabled(QStringLiteral("S"));
            // The caller reads the chosen name from cboData.
            QDialog::accept();
            return;
        }
        // The banner is up, so the login has already succeeded; OK only closes the window.
        if (fraBanner->isVisible()) {
            QDialog::accept();
            return;
        }
        SessionState& s = session();
        // The session's flag is both input and output: once directory login is active, a user
        // without the "S" mark is not treated as a directory user.
        s.DirectoryLoginActive = UsesDirectoryLogin(typedCode(), s.DirectoryLoginActive);
        if (s.DirectoryLoginActive) {
            // After a directory bind, the user code is passed to LogUser as both user and
            // password. A refused bind shows the message and leaves the window open without
            // counting a refusal.
            if (AuthenticateDirectory(typedCode(), txtPass->text()))
                LogUser(typedCode(), typedCode());
            else
                showBox(QStringLiteral("Usuario não cadastrado ou senha invalida ou usuário desativado na rede (AD)!"),
                        BoxIcon::Critical, QStringLiteral("Login no Sistema"));
            return;
        }
        if (SecurityDisabled() == QStringLiteral("S") && !ReadSecurityDisabled())
            setSecurityDisabled(QStringLiteral("S"));
        // Security on means the full policy login; security off means a plain connection.
        if (SecurityDisabled() != QStringLiteral("S"))
            SegEstLogUser();
        else
            LogUser();
        PopHourglass();
    });
}

QString frmLoginInterno::typedCode() const { return TrimAtNull(txtUser->text()); }

void frmLoginInterno::showRefusal(const QString& reply) { showBox(reply, BoxIcon::Critical, kLoginTitle); }

// Removes a connection still registered by an earlier attempt of this window, but only while the
// database object exists. The flag is cleared in every case, so the next attempt starts
// unregistered.
void frmLoginInterno::forgetEarlierRegistration()
{
    // An earlier attempt in this window may have registered a connection and then stayed
    // (a password that must change, a failed account write): it goes before the next one.
    if (ConnectedByProcedure() && OraDatabase())
        UnregisterConnection();
    setConnectedByProcedure(false);
}

void frmLoginInterno::LogUser(const QString& user, const QString& password)
{
    try {
        forgetEarlierRegistration();
        session().SessionUser = SuiteUser{};
        // The given pair is used only when both values are non-empty; otherwise both come from the
        // text boxes.
        const bool given = !user.isEmpty() && !password.isEmpty();
        const QString typedUser = TrimAtNull(given ? user : txtUser->text());
        // After the directory bind the password is the user code: the password typed for
        // the directory never goes to the database.
        const QString typedPassword = TrimAtNull(given ? password : txtPass->text());
        QString reply;
        // The code goes in upper case; the password is tried in lower case and, when that is
        // refused, in upper case.
        bool accepted = ConectaUsuario(typedUser.toUpper(), typedPassword.toLower(), systemCode(), QString(),
                                       QString(), &reply);
        if (!accepted)
            accepted = ConectaUsuario(typedUser.toUpper(), typedPassword.toUpper(), systemCode(), QString(),
                                      QString(), &reply);
        if (!accepted) {
            showRefusal(reply);
            ++FailedLogins;
            // The count runs for the window's whole life and includes refusals counted by
            // RefusedBeforeLogin: the third one closes the session and ends the program.
            if (FailedLogins >= kRefusalsBeforeEnd) {
                CloseSession();
                EndProgram();
            }
            txtUser->setFocus();
            return;
        }
        // The trace is switched on only after a successful connection.
        if (chkTrace->isChecked())
            SetSqlTrace();
        PopHourglass();
        QDialog::accept();
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // Any other failure is reported, and the window stays open.
        ReportUnexpectedError(QStringLiteral("LogUser"));
    }
}

// Writes the window's current counter and flags, so each caller sets them before calling.
bool frmLoginInterno::updateAccount(const QString& userCode)
{
    return Usuario_Update(userCode, FailedLogins, ativo_flag, ind_senha_ativa);
}

// The refusal is audited and counted, and the count is written, before the limit is tested; if
// that write fails, nothing further happens.
void frmLoginInterno::policyRefusal(const QString& userCode, const QString& reply)
{
    WriteAuditLog(userCode, AuditEvent::LoginRefused);
    showRefusal(reply);
    ++FailedLogins;
    if (!updateAccount(userCode))
        return;
    // The test is strict: with mtentativas_erradas at 3, the fourth refusal deactivates the
    // account. An account that is already inactive is not written again, and the window stays
    // open.
    if (Parameters.mtentativas_erradas < FailedLogins && ativo_flag == QStringLiteral("S")) {
        showBox(QStringLiteral("Usuário ultrapassou o limite de tentativas de login. Usuário será desativado. "
                               "Contate seu usuário administrador para reativação"),
                BoxIcon::Information, kLoginTitle);
        ativo_flag = QStringLiteral("N");
        if (!updateAccount(userCode))
            return;
        CloseSession();
        EndProgram();
    }
    txtUser->setFocus();
}

// The busy level is popped before the modal window opens. The answer is read from ind_senha_ativa
// after the window closes: "N" means no change was made.
bool frmLoginInterno::changePassword()
{
    PopHourglass();
    frmMudaSenha window(Parameters, ind_senha_ativa, this);
    runModal(window);
    return ind_senha_ativa != QStringLiteral("N");
}

void frmLoginInterno::SegEstLogUser()
{
    try {
        forgetEarlierRegistration();
        session().SessionUser = SuiteUser{};
        // The code is compared in upper case from here on; the password is sent as typed, then in
        // upper case.
        const QString code = typedCode().toUpper();
        const QString password = TrimAtNull(txtPass->text());

        // The policy and the account are read before connecting, because a refusal needs the
        // limits and the account flags. A failed read ends the attempt, and that failure has
        // already been reported.
        if (!PARSEG_CreDysBase(Parameters))
            return;
        UserAccount account;
        if (!Usuario_CreDysBase(code, account))
            return;
        ativo_flag = account.ativo_flag;
        ind_senha_ativa = account.ind_senha_ativa;
        dh_ultimo_login = account.lastLogin;

        QString reply;
        bool accepted = ConectaUsuario(code, password, systemCode(), QString(), QString(), &reply);
        if (!accepted)
            accepted = ConectaUsuario(code, password.toUpper(), systemCode(), QString(), QString(), &reply);
        if (!accepted) {
            policyRefusal(code, reply);
            return;
        }
        WriteAuditLog(code, AuditEvent::LoginAccepted);

        // A successful connection resets the refusal count, and the count is written at once so
        // the later checks start from the stored row.
        FailedLogins = 0;
        if (!updateAccount(code))
            return;
        if (chkTrace->isChecked())
            SetSqlTrace();

        const QDate today = Clock::now().date();
        // With mdias_inatividade at 60, a last login 61 days ago deactivates the account; a user
        // who never logged in gives -1 and passes.
        if (DaysSinceLastLogin(dh_ultimo_login, today) > Parameters.mdias_inatividade) {
            showBox(QStringLiteral("Usuário ultrapassou o limite de dias de inatividade. Usuário será desativado. "
                                   "Contate seu usuário administrador para reativação"),
                    BoxIcon::Critical, kLoginTitle);
            ativo_flag = QStringLiteral("N");
            if (!updateAccount(code))
                return;
            CloseSession();
            EndProgram();
        }

        // An inactive password must be changed now. Closing the change window without a change, or
        // failing to write the row, leaves the user in the login window.
        if (ind_senha_ativa == QStringLiteral("N")) {
            if (!changePassword() || !updateAccount(code))
                return;
        }

        const QDate passwordDate = PasswordDate(code, Parameters.mdt_ativacao);
        if (passwordDate.isValid()) {
            const int daysLeft = PasswordDaysLeft(passwordDate, Parameters.mdias_senha, today);
            // With mdias_senha at 90, a password 85 days old has 5 days left: with mdias_aviso at
            // 7 the user is asked, and with 4 nothing happens. At 0 days or less, the change is
            // forced.
            if (daysLeft <= Parameters.mdias_aviso) {
                if (daysLeft <= 0) {
                    showBox(QStringLiteral("Sua Senha para Tarvisk Plenvia expirou. Usuario deve alterar sua senha."),
                            BoxIcon::Exclamation, kPasswordTitle);
                    // An expired password must change: closing the window without a change
                    // leaves the login in the login window.
                    ind_senha_ativa = QStringLiteral("N");
                    if (!changePassword() || !updateAccount(code))
                        return;
                } else {
                    BoxRequest question;
                    question.text = QStringLiteral("Sua Senha para Tarvisk Plenvia expira em ") + QString::number(daysLeft)
                        + QStringLiteral(" dia(s). Deseja especificar nova senha agora ?");
                    question.icon = BoxIcon::Question;
                    question.buttons = BoxButtons::YesNo;
                    question.defaultButton = BoxAnswer::Yes;
                    question.title = kPasswordTitle;
                    if (userInterface().showBox(question) == BoxAnswer::Yes)
                        changePassword();
                }
                // The row is written after both cases, and an ind_senha_ativa still at "N" keeps
                // the window open.
                if (!updateAccount(code) || ind_senha_ativa == QStringLiteral("N"))
                    return;
            }
        }

        // With a banner, the window stays open in notice mode and the next OK accepts it; without
        // one, the login ends here.
        if (!Mostra_Banner())
            QDialog::accept();
        PopHourglass();
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        ReportUnexpectedError(QStringLiteral("SegEstLogUser"));
    }
}

// Runs when the caller's earlier connection was refused. With security off, the refusal is only
// shown and counted. Otherwise the policy and the account are read, and the same refusal rules as
// a failed OK apply, deactivation included.
void frmLoginInterno::RefusedBeforeLogin(const QString& reply)
{
    try {
        if (SecurityDisabled() == QStringLiteral("S")) {
            showRefusal(reply);
            ++FailedLogins;
            return;
        }
        const QString code = typedCode().toUpper();
        UserAccount account;
        if (!PARSEG_CreDysBase(Parameters) || !Usuario_CreDysBase(code, account))
            return;
        ativo_flag = account.ativo_flag;
        ind_senha_ativa = account.ind_senha_ativa;
        dh_ultimo_login = account.lastLogin;
        policyRefusal(code, reply);
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        ReportUnexpectedError(QStringLiteral("SegEstLogUser"));
    }
}

bool frmLoginInterno::Mostra_Banner()
{
    // The notice is the description of a TVK_MENSAGEM_BANNER row whose start and end days enclose
    // today; empty text means there is no notice.
    const QString text =
        SelectInto(QStringLiteral("SELECT descricao From TVK_MENSAGEM_BANNER Where TRUNC(SYSDATE) >= TRUNC(DT_INICIO) "
                                  "and TRUNC(SYSDATE) <= TRUNC(DT_FIM)"))
            .toString();
    if (text.isEmpty())
        return false;
    place(fraBanner, 90, 30, 5625, 2865);
    fraBanner->show();
    fraBanner->raise();
    txtBanner->setPlainText(text.left(kBannerMaxLength));
    // Cancel is hidden so the only way on is OK, centred under the notice.
    cmdCancela->hide();
    CentreControlHorizontally(this, cmdOk);
    cmdOk->raise();
    cmdOk->setFocus();
    return true;
}

void frmLoginInterno::cmdCancela_Click()
{
    lgHandle(kModule, "cmdCancela_Click", [&] {
        // In choice mode no session exists yet, so only the program ends.
        if (Tag != QStringLiteral("Data"))
            CloseSession();
        EndProgram();
    });
}

// Escape and the close button go through Cancel as well, so they also end the program.
void frmLoginInterno::reject() { cmdCancela_Click(); }

// The window opens only with two or more names. With one name, that name is returned without
// showing anything, and with none the result is empty text. Clicking Muda puts the window into
// choice mode before it opens.
QString ChooseDataSourceInLoginWindow(const QStringList& names)
{
    frmLoginInterno form;
    form.cboData->clear();
    form.cboData->addItems(names);
    if (!names.isEmpty())
        form.cboData->setCurrentIndex(0);
    if (names.size() > 1) {
        form.Muda->click();
        runModal(form);
    }
    return form.cboData->currentText();
}

void RunLoginWindow(const LoginWindowRequest& request)
{
    frmLoginInterno form;
    // A refusal that is already known is applied before the window shows, so its box appears first
    // and its count is included.
    if (request.afterRefusal)
        form.RefusedBeforeLogin(request.reply);
    if (runModal(form) != QDialog::Accepted) {
        // Only a login closes this window; any other way out must not leave a program
        // running without its suite user.
        CloseSession();
        EndProgram();
    }
}

} // namespace kalmor
