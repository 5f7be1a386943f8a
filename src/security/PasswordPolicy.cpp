/*
 * Reads the active security policy and the user's account row into plain structs, writes the
 * account's counters back, and derives the login's day counts from the dates it reads. The reads
 * run through ldHandleSql with the statement kept in session().SqlText, bind their values, and
 * convert columns with shortValue, flagOf and dateOf. The write runs in its own transaction and
 * places the update between the server package's DISABLE and ENABLE calls.
 */
#include "security/PasswordPolicy.h"

#include "app/SessionRoutines.h"
#include "app/SessionState.h"
#include "app/SqlHelpers.h"
#include "db/Dynaset.h"
#include "ld/BindParameters.h"
#include "ld/OraObjects.h"
#include "ld/SqlErrors.h"
#include "ld/Transactions.h"
#include "lg/Messages.h"
#include "util/ProgramEnd.h"
#include "util/UnexpectedError.h"
#include "util/UserInterface.h"

#include <QDateTime>

#include <limits>

namespace kalmor {

namespace {

// The suite reads these columns into 16-bit numbers: a value beyond them overflows.
qint16 shortValue(const QVariant& value)
{
    // Null or missing columns read as 0. Text that is not a whole number, and any value outside
    // -32768..32767 such as 40000, throws the Overflow VbError.
    if (value.isNull() || !value.isValid())
        return 0;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok || number < std::numeric_limits<qint16>::min() || number > std::numeric_limits<qint16>::max())
        throw VbError(VbErr::Overflow, QStringLiteral("Overflow"));
    return qint16(number);
}

QString flagOf(const QVariant& value)
{
    return value.isNull() || !value.isValid() ? QStringLiteral("N") : value.toString();
}

std::unique_ptr<db::Dynaset> readOnly(const QString& sql)
{
    db::Database& database = ldDatabase();
    database.LastServerErrReset();
    return database.DbCreateDynaset(sql, db::DynasetOption::KeepTrailingBlanks);
}

} // namespace

// DATE and TIMESTAMP values keep only their date. Text is trimmed, and its first 10 characters are
// tried as ISO, then as day-month-year with dashes, then with slashes; the first valid parse wins,
// so any time after the date is ignored.
QDate dateOf(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    const QString text = value.toString().trimmed();
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd-MM-yyyy"),
                                  QStringLiteral("dd/MM/yyyy")}) {
        const QDate date = QDate::fromString(text.left(10), format);
        if (date.isValid())
            return date;
    }
    return {};
}

// Answers false when the query failed or the program has ended, and changes into only when a row
// was read. With no active row, the message box is shown, the session is closed and EndProgram is
// called.
bool PARSEG_CreDysBase(SecurityParameters& into)
{
    QString& sql = session().SqlText;
    bool found = false;
    const bool read = ldHandleSql("PARSEG", "PARSEG_CreDysBase", sql, [&] {
        // N0 carries text ("S", a user code): it is bound as text, so that a code of digits
        // is not turned into a number.
        ldSetParamVal(QStringLiteral("N0"), QStringLiteral("C"), QStringLiteral("S"));
        sql = QStringLiteral(
            "SELECT QTD_DIAS_INATIVIDADE , QTD_MAX_TENTATIVA_ERRADA_LOGIN , QTD_DIAS_ATIVIDADE_SENHA , "
            "QTD_DIAS_AVISO_TROCA_SENHA , QTD_MIN_REUSO_SENHA , QTD_MIN_CARACTERES , QTD_MIN_CARAC_NUMERICOS , "
            "DH_INCLUSAO , QTD_MIN_CARAC_ALFA , VALIDA_DOMINIO_SENHA , QTD_MIN_CARAC_LOGIN , "
            "QTD_MIN_CARAC_NUM_LOGIN , QTD_MIN_CARAC_ALFA_LOGIN , REGISTRA_LOG  FROM TVK_PARAMETRO_SEGURANCA "
            "WHERE IND_ATIVO = :N0");
        const std::unique_ptr<db::Dynaset> row = readOnly(sql);
        if (row->Eof())
            return;
        // The values are filled into a local copy and assigned at the end, so an overflow in any
        // column leaves into as the caller passed it.
        SecurityParameters p;
        auto field = [&](int i) { return row->Fields(i).Value(); };
        p.mdias_inatividade = shortValue(field(0));
        p.mtentativas_erradas = shortValue(field(1));
        p.mdias_senha = shortValue(field(2));
        p.mdias_aviso = shortValue(field(3));
        p.mnum_reuso = shortValue(field(4));
        p.mmin_carac = shortValue(field(5));
        p.mmin_num = shortValue(field(6));
        const QDate since = dateOf(field(7));
        // When the column is not a recognisable date, its text is kept as read, and PasswordDate
        // later parses it again with dateOf.
        p.mdt_ativacao = since.isValid() ? since.toString(Qt::ISODate) : field(7).toString();
        p.mmin_alfa = shortValue(field(8));
        p.ativo_dominio = field(9).toString();
        p.mmin_carac_login = shortValue(field(10));
        p.mmin_num_login = shortValue(field(11));
        p.mmin_alfa_login = shortValue(field(12));
        p.ativo_log_sox = field(13).toString();
        into = p;
        found = true;
    });
    if (!read || programHasEnded())
        return false;
    if (!found) {
        BoxRequest box;
        box.text = QStringLiteral("Não existem registros na tabela TVK_PARAMETRO_SEGURANCA, essa tabela deve "
                                  "possuir ao menos um registro, favor contatar o suporte da Tarvisk.");
        box.icon = BoxIcon::Critical;
        box.title = QStringLiteral("ERRO");
        userInterface().showBox(box);
        CloseSession();
        EndProgram();
    }
    return true;
}

// Only columns 1, 4 and 5 are kept. Without a row, into gets a default UserAccount: no last login
// and "N" for both flags.
bool Usuario_CreDysBase(const QString& userCode, UserAccount& into)
{
    QString& sql = session().SqlText;
    return ldHandleSql("Usuario", "Usuario_CreDysBase", sql, [&] {
        ldSetParamVal(QStringLiteral("N0"), QStringLiteral("C"), userCode);
        sql = QStringLiteral(
            "SELECT USU_CODIGO , DH_ULTIMO_LOGIN , NUM_TENTATIVA_ERRADA_LOGIN , DATA_VALIDADE , ATIVO_FLAG, "
            "IND_SENHA_ATIVA  FROM TVK_USUARIO  WHERE USU_CODIGO = :N0");
        const std::unique_ptr<db::Dynaset> row = readOnly(sql);
        UserAccount account;
        if (!row->Eof()) {
            account.lastLogin = row->Fields(1).Value();
            account.ativo_flag = flagOf(row->Fields(4).Value());
            account.ind_senha_ativa = flagOf(row->Fields(5).Value());
        }
        into = account;
    });
}

bool Usuario_Update(const QString& userCode, qint16 failedLogins, const QString& ativo_flag,
                    const QString& ind_senha_ativa)
{
    if (!ldTransactionBegin())
        return false;
    QString& sql = session().SqlText;
    try {
        // The values are bound: a typed user code cannot change the statement.
        ldSetParamVal(QStringLiteral("N1"), QStringLiteral("N"), failedLogins);
        ldSetParamVal(QStringLiteral("C1"), QStringLiteral("C"), ativo_flag);
        ldSetParamVal(QStringLiteral("C2"), QStringLiteral("C"), ind_senha_ativa);
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), userCode);
        sql = QStringLiteral(
            "BEGIN TVK_USUARIO_PKG.DISABLE;UPDATE TVK_USUARIO SET  num_tentativa_errada_login = :N1,"
            "ativo_flag = :C1,ind_senha_ativa = :C2 where usu_codigo = :C0;COMMIT;TVK_USUARIO_PKG.ENABLE;END;");
        ExecSql(sql);
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // The exception is captured before the rollback and the ENABLE call, whose own failures
        // are ignored, so the report shows the update's error.
        const VbError error = VbError::fromCurrentException();
        const QString failed = sql;
        // The block undid its own work. End the transaction so that none stays open, and
        // put the server's guard back on: the block stopped before it could.
        ldTransactionRollBack();
        try {
            ExecSql(QStringLiteral("BEGIN TVK_USUARIO_PKG.ENABLE; END;"));
        } catch (const ProgramEnded&) {
            throw;
        } catch (...) {
        }
        // An error already shown to the user is not reported a second time.
        if (error.number() != VbErr::AlreadyReported)
            ReportUnexpectedError(QStringLiteral("Usuario_Update"), error);
        sql = failed;
        return false;
    }
    // A failed commit is followed by a rollback, so no transaction stays open on either failure
    // path.
    if (!ldTransactionCommit()) {
        ldTransactionRollBack();
        return false;
    }
    return true;
}

// The rows are ordered newest first, so the first answer is the newest password. When it has no
// usable date, the policy's text date is parsed instead; if both fail, the result is an invalid
// date.
QDate PasswordDate(const QString& userCode, const QString& policyDate)
{
    ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), userCode);
    session().SqlText = QStringLiteral(
        "Select ususenha.dh_inclusao from TVK_USUARIO_SENHA ususenha WHERE ususenha.USU_CODIGO = :C0 "
        "order by dh_inclusao desc ");
    const QDate latest = dateOf(SelectInto(session().SqlText));
    return latest.isValid() ? latest : dateOf(policyDate);
}

int DaysSinceLastLogin(const QVariant& lastLogin, const QDate& today)
{
    const QDate last = dateOf(lastLogin);
    // The count is in calendar days and ignores the time: a login late yesterday counts as 1.
    // Without a readable date the answer is -1, which no non-negative limit exceeds.
    return last.isValid() ? int(last.daysTo(today)) : -1;
}

int PasswordDaysLeft(const QDate& passwordDate, int validDays, const QDate& today)
{
    // A password dated 85 days before today with validDays 90 gives 5; one dated 90 days before
    // gives 0, which means expired. SegEstLogUser checks that the date is valid before calling
    // this.
    return int(today.daysTo(passwordDate.addDays(validDays)));
}

} // namespace kalmor
