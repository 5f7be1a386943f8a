#pragma once
// The suite's account and password policy as the database holds it: the active row of
// TVK_PARAMETRO_SEGURANCA, the user's account row in TVK_USUARIO and the date of the
// user's current password, plus the day rules the login applies to them.
//
// Every typed value reaches the statements as a bind parameter. Failures are reported
// here (server error window or error report) and the routine answers false.

#include <QDate>
#include <QString>
#include <QVariant>

namespace kalmor {

// The active policy row; each column in the member the login window and the change
// password window read (16-bit numbers, texts where marked).
struct SecurityParameters {
    qint16 mdias_inatividade = 0;      // days without login before deactivation
    qint16 mtentativas_erradas = 0;    // refused logins allowed in one run
    qint16 mdias_senha = 0;            // days a password stays valid
    qint16 mdias_aviso = 0;            // days before expiry from which the user is warned
    qint16 mnum_reuso = 0;
    qint16 mmin_carac = 0;             // minimum password length
    qint16 mmin_num = 0;               // minimum digits
    QString mdt_ativacao;              // (text) date the policy took effect
    qint16 mmin_alfa = 0;              // minimum non-digits
    QString ativo_dominio;             // (text) "S": forbidden words are checked
    qint16 mmin_carac_login = 0;
    qint16 mmin_num_login = 0;
    qint16 mmin_alfa_login = 0;
    QString ativo_log_sox;             // (text) "S": the audit log is written
};

// What the login keeps of the user's account row.
struct UserAccount {
    QVariant lastLogin;                // DH_ULTIMO_LOGIN as read (null when never)
    QString ativo_flag = QStringLiteral("N");      // "S" active; null reads "N"
    QString ind_senha_ativa = QStringLiteral("N"); // "S" the password is active; null reads "N"
};

// Reads the active policy row. Without one: "Não existem registros na tabela
// TVK_PARAMETRO_SEGURANCA, ..." ("ERRO"), the session is closed and the program ends.
bool PARSEG_CreDysBase(SecurityParameters& into);

// Reads the account row of the user code. A code without a row leaves the values of a
// deactivated account with an inactive password (the server's refusal decides the login).
bool Usuario_CreDysBase(const QString& userCode, UserAccount& into);

// Writes the refused-login count, the active flag and the password flag of the user's row
// in one transaction, through the server's guard (TVK_USUARIO_PKG). False after a reported
// failure; the row is then as it was and no transaction stays open.
bool Usuario_Update(const QString& userCode, qint16 failedLogins, const QString& ativo_flag,
                    const QString& ind_senha_ativa);

// The date of the user's current password: the latest TVK_USUARIO_SENHA row, else the
// policy's date (mdt_ativacao). Only the date part counts. Invalid when neither is known.
QDate PasswordDate(const QString& userCode, const QString& policyDate);

// Whole days from the date part of the last login to today; -1 without a last login (an
// account that never logged in is not inactive).
int DaysSinceLastLogin(const QVariant& lastLogin, const QDate& today);

// Days until the password expires (0 or less: expired).
int PasswordDaysLeft(const QDate& passwordDate, int validDays, const QDate& today);

// A date as the database layer gives it (date, date and time, or text in the session's
// format or ISO form); invalid when it is none of these.
QDate dateOf(const QVariant& value);

} // namespace kalmor
