#include "security/frmLoginInterno.h"

#include "app/SessionRoutines.h"
#include "app/SessionState.h"
#include "lg/HandlerGuard.h"
#include "lg/Messages.h"
#include "platform/Config.h"
#include "platform/Places.h"
#include "platform/Twips.h"
#include "security/Permissions.h"
#include "util/Centring.h"
#include "util/ProgramEnd.h"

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

constexpr int kWidth = 5775;
constexpr int kHeight = 3390;
constexpr int kBannerMaxLength = 1200;

using Twips::place;

QString folderShown() { return QDir::toNativeSeparators(Places::programFolder()); }

} // namespace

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
    txtPass->setEchoMode(QLineEdit::Password);
    chkTrace->setText(QStringLiteral("&Criar arquivo de 'Trace'"));
    fraUsuarioInterno->setTitle(QStringLiteral("Usuário"));
    fraConexao->setTitle(QStringLiteral("Conexão"));
    cboData->setEditable(false);
    cboData->setAccessibleName(QStringLiteral("Conexão"));
    lblCaminhoExe->setText(QStringLiteral("Caminho:"));
    lblDir->setText(QStringLiteral("Diretório de Atualização:"));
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
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    cmdCancela->setAutoDefault(false);
    Muda->setAutoDefault(false);
    fraConexao->hide();
    fraBanner->hide();
    Muda->hide();

    for (QLineEdit* box : {txtUser, txtPass})
        box->installEventFilter(this);
    connect(cmdOk, &QPushButton::clicked, this, &frmLoginInterno::cmdOk_Click);
    connect(cmdCancela, &QPushButton::clicked, this, &frmLoginInterno::cmdCancela_Click);
    connect(Muda, &QPushButton::clicked, this, &frmLoginInterno::Muda_Click);

    Form_Load();
}

QString frmLoginInterno::programFolderText(const QString& folder)
{
    const QString lower = folder.toLower();
    return lower.left(42) + QLatin1Char('\n') + lower.mid(42, 85);
}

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
        if (txtUser->text().isEmpty())
            setTabOrder(txtUser, txtPass);
        CentreOnScreen(this);
        readUpdateSettings();
        lblCaminho->setText(programFolderText(folderShown()));
        lblDiretorio->setText(updateFolderText(UpdateFromServer ? ServerPath : folderShown()));
        if (!ReadSecurityDisabled())
            setSecurityDisabled(QStringLiteral("S"));
    });
}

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
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmLoginInterno::Muda_Click()
{
    lgHandle(kModule, "Muda_Click", [&] {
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
        if (SecurityDisabled() == QStringLiteral("S") && !ReadSecurityDisabled())
            setSecurityDisabled(QStringLiteral("S"));
        if (Tag == QStringLiteral("Data")) {
            // The caller reads the chosen name from cboData.
            QDialog::accept();
            return;
        }
        // Login mode: not built yet (see the header).
    });
}

void frmLoginInterno::cmdCancela_Click()
{
    lgHandle(kModule, "cmdCancela_Click", [&] {
        if (Tag != QStringLiteral("Data"))
            CloseSession();
        EndProgram();
    });
}

void frmLoginInterno::reject() { cmdCancela_Click(); }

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

} // namespace kalmor
