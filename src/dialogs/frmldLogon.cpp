/*
 * Builds and runs the Oracle logon dialog. The constructor creates, names and places the widgets
 * in twips, sets the tab order, installs this dialog as event filter on the three text boxes and
 * ends with Form_Load, which sets the Portuguese captions and centres the window. Each showing
 * runs Form_Activate, which moves the focus according to which fields are already filled. Conectar
 * checks both mandatory fields, copies the texts into the public Db strings and accepts only when
 * ldCreateSession returns true. Cancelar, Escape and the close button all go through
 * cmdClose_Click, which restores DbPassword before rejecting.
 */
#include "dialogs/frmldLogon.h"

#include "ld/Logon.h"
#include "ld/OraObjects.h"
#include "lg/FieldChecks.h"
#include "lg/HandlerGuard.h"
#include "lg/Hints.h"
#include "lg/WindowPlacement.h"
#include "platform/PrivateProfile.h"
#include "platform/Twips.h"
#include "util/Hourglass.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kalmor {

namespace {

// Module name passed to lgHandle together with each routine name.
constexpr const char* kModule = "LDLOGON.FRM";

// Fixed client size in twips, converted to pixels by Twips::toPixels in the constructor.
constexpr int kWidth = 5505;
constexpr int kHeight = 1935;
// Buffer length handed to PrivateProfile::readText when the database name falls back to the
// profile file.
constexpr int kDatabaseBuffer = 128;

using Twips::place;


} // namespace

frmldLogon::frmldLogon(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      lblUserName(new QLabel(this)),
      txtUsername(new QLineEdit(this)),
      lblPassword(new QLabel(this)),
      txtPassword(new QLineEdit(this)),
      lblHost(new QLabel(this)),
      txtDatabase(new QLineEdit(this)),
      chkSQLTrace(new QCheckBox(this)),
      cmdDBConnect(new QPushButton(this)),
      cmdClose(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmldLogon"));
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    txtUsername->setObjectName(QStringLiteral("txtUsername"));
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    lblHost->setObjectName(QStringLiteral("lblHost"));
    txtDatabase->setObjectName(QStringLiteral("txtDatabase"));
    chkSQLTrace->setObjectName(QStringLiteral("chkSQLTrace"));
    cmdDBConnect->setObjectName(QStringLiteral("cmdDBConnect"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Provisional English title; Form_Load replaces it with the Portuguese one.
    setWindowTitle(QStringLiteral("Logon to Oracle"));

    // Set on the dialog, the bold font propagates through Qt to every child widget that has no
    // font of its own.
    QFont bold = QApplication::font();
    bold.setBold(true);
    setFont(bold);
    setFixedSize(Twips::toPixels(QSize(kWidth, kHeight)));

    place(lblUserName, 120, 150, 1455, 255);
    place(txtUsername, 1680, 120, 2295, 315);
    place(lblPassword, 120, 570, 1455, 255);
    place(txtPassword, 1680, 540, 2295, 315);
    place(lblHost, 120, 990, 1455, 255);
    place(txtDatabase, 1680, 960, 2295, 315);
    place(chkSQLTrace, 1680, 1410, 2295, 255);
    place(cmdDBConnect, 4140, 120, 1215, 375);
    place(cmdClose, 4140, 600, 1215, 375);

    // The buddies make the & mnemonics of the Form_Load captions (Alt+U, Alt+S, Alt+B) move the
    // focus to the matching field.
    lblUserName->setBuddy(txtUsername);
    lblPassword->setBuddy(txtPassword);
    lblHost->setBuddy(txtDatabase);
    txtPassword->setEchoMode(QLineEdit::Password);
    chkSQLTrace->setChecked(false);
    // Enter in any text box triggers Conectar. Without auto-default on cmdClose, giving it the
    // focus does not turn Enter into Cancelar.
    cmdDBConnect->setDefault(true);
    cmdDBConnect->setAutoDefault(true);
    cmdClose->setAutoDefault(false);
    setTabOrder(txtUsername, txtPassword);
    setTabOrder(txtPassword, txtDatabase);
    setTabOrder(txtDatabase, chkSQLTrace);
    setTabOrder(chkSQLTrace, cmdDBConnect);
    setTabOrder(cmdDBConnect, cmdClose);

    // The filter is what routes FocusIn events of these three boxes to eventFilter.
    for (QLineEdit* box : {txtUsername, txtPassword, txtDatabase})
        box->installEventFilter(this);
    connect(cmdDBConnect, &QPushButton::clicked, this, &frmldLogon::cmdDBConnect_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmldLogon::cmdClose_Click);

    // Runs during construction, so the captions are in place before the first showEvent.
    Form_Load();
}

QTimer* frmldLogon::timHintTimer()
{
    // The timer is the one returned by lgHintTimer. It is named only while it has no name, so a
    // name set elsewhere is kept.
    QTimer* timer = &lgHintTimer();
    if (timer->objectName().isEmpty())
        timer->setObjectName(QStringLiteral("timHintTimer"));
    return timer;
}

void frmldLogon::Form_Load()
{
    lgHandle(kModule, "Form_Load", [&] {
        lblUserName->setText(QStringLiteral("&Usuário:"));
        lblPassword->setText(QStringLiteral("&Senha:"));
        lblHost->setText(QStringLiteral("&Banco de Dados:"));
        chkSQLTrace->setText(QStringLiteral("&SQL Trace?"));
        cmdDBConnect->setText(QStringLiteral("Conectar"));
        cmdClose->setText(QStringLiteral("Cancelar"));
        txtUsername->setAccessibleName(QStringLiteral("Usuário"));
        txtPassword->setAccessibleName(QStringLiteral("Senha"));
        txtDatabase->setAccessibleName(QStringLiteral("Banco de Dados"));
        setWindowTitle(QStringLiteral("Conectar ao Oracle"));
        lgCentreForm(this, this);
    });
}

// Runs on every showing, not just the first, so the focus rule is reapplied each time the dialog
// is shown.
void frmldLogon::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmldLogon::Form_Activate()
{
    lgHandle(kModule, "Form_Activate", [&] {
        // If the opener filled the user "SCOTT" and left the password empty, the focus goes to
        // txtPassword. A filled password sends it to txtUsername. With both empty, Qt's default
        // focus stays.
        if (!txtPassword->text().isEmpty())
            txtUsername->setFocus();
        else if (!txtUsername->text().isEmpty())
            txtPassword->setFocus();
    });
}

bool frmldLogon::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtUsername)
            textBoxGotFocus(txtUsername, "txtUsername_GotFocus");
        else if (watched == txtPassword)
            textBoxGotFocus(txtPassword, "txtPassword_GotFocus");
        else if (watched == txtDatabase)
            textBoxGotFocus(txtDatabase, "txtDatabase_GotFocus");
    }
    // FocusIn is only observed; the event always continues to the base filter.
    return QDialog::eventFilter(watched, event);
}

void frmldLogon::textBoxGotFocus(QLineEdit* box, const char* routine)
{
    lgHandle(kModule, routine, [&] {
        box->selectAll();
        // A mouse click that gave the focus places the caret after this event: select
        // again once it has.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    });
}

void frmldLogon::cmdDBConnect_Click()
{
    lgHandle(kModule, "cmdDBConnect_Click", [&] {
        // A failed check ends the click with nothing copied and the dialog still open.
        if (!lgCheckMandatory(txtUsername, txtUsername->text(), QStringLiteral("Username")))
            return;
        if (!lgCheckMandatory(txtPassword, txtPassword->text(), QStringLiteral("Password")))
            return;
        // Held for the rest of the lambda, which covers the connection attempt.
        BusyScope busy;
        // "scott" is stored as "SCOTT"; the password keeps its case.
        DbUsername = txtUsername->text().toUpper();
        DbPassword = txtPassword->text();
        DbName = txtDatabase->text();
        // With no default given, a missing profile entry leaves DbName empty.
        if (DbName.isEmpty())
            DbName = PrivateProfile::readText(oracleIniFile(), QStringLiteral("Oracle"),
                                              QStringLiteral("LOCAL"), QString(), kDatabaseBuffer);
        // The connect text is user/password, e.g. "SCOTT/tiger". On failure the dialog stays open,
        // and the Db strings keep the values just tried.
        if (ldCreateSession(DbName, DbUsername + QLatin1Char('/') + DbPassword,
                            chkSQLTrace->isChecked()))
            QDialog::accept();
    });
}

void frmldLogon::cmdClose_Click()
{
    lgHandle(kModule, "cmdClose_Click", [&] {
        // A cancelled attempt leaves DbPassword as it was before the dialog opened.
        DbPassword = SavedDbPassword;
        // Opened while a connection already existed the window is only hidden, otherwise
        // it goes; either way the modal run ends and the opener looks at OraDatabase().
        QDialog::reject();
    });
}

// cmdClose_Click calls QDialog::reject directly, so this override does not call itself again.
void frmldLogon::reject() { cmdClose_Click(); }

} // namespace kalmor
