/*
 * Inserts one login event into the audit table once two server switches allow it. Every field is
 * bound scrambled with the password seed in C0 to C5, and the insert and the commit run in one
 * anonymous block. A failure other than ProgramEnded becomes a VbError: the three listed error
 * numbers are reported to the user, and any other error only pops the busy level that the failed
 * statement left.
 */
#include "security/AuditLog.h"

#include "app/SqlHelpers.h"
#include "app/TextScramble.h"
#include "ld/BindParameters.h"
#include "util/Hourglass.h"
#include "util/ProgramEnd.h"
#include "util/UnexpectedError.h"

namespace kalmor {

namespace {

// The limit applies to the scrambled text, so a before or after content is cut at 3,200 characters
// of its scrambled form, not of the plain one.
constexpr int kContentLimit = 3200;

QString scrambled(const QString& text) { return ScrambleText(text, TextScramble::kPasswordSeed); }

} // namespace

void WriteAuditLog(const QString& userCode, int event, const QString& ruleName,
                   const QString& contentBefore, const QString& contentAfter, const QString& contentXml)
{
    // This switch is checked first, so the policy table is not read at all while security is off.
    if (SelectInto(QStringLiteral("Select tvk_seguranca_desativada From dual")).toString() != u"N")
        return;
    if (SelectInto(QStringLiteral("Select REGISTRA_LOG from tvk_parametro_seguranca where ind_ativo = 'S'"))
            .toString()
        != u"S")
        return;
    try {
        ldSetParamVal(QStringLiteral("C0"), QStringLiteral("C"), scrambled(userCode));
        ldSetParamVal(QStringLiteral("C1"), QStringLiteral("C"), scrambled(QString::number(event)));
        ldSetParamVal(QStringLiteral("C2"), QStringLiteral("C"), scrambled(ruleName));
        ldSetParamVal(QStringLiteral("C3"), QStringLiteral("C"), scrambled(contentBefore).left(kContentLimit));
        ldSetParamVal(QStringLiteral("C4"), QStringLiteral("C"), scrambled(contentAfter).left(kContentLimit));
        ldSetParamVal(QStringLiteral("C5"), QStringLiteral("C"), scrambled(contentXml));
        ExecSql(QStringLiteral(
            "Begin Insert Into tvk_sox_log   (usuario_logado, evento, nome_regra, conteudo_de, conteudo_para, "
            "conteudo_xml) Values   (:C0,    :C1,    :C2,    :C3,    :C4,    :C5); commit; End;"));
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        const VbError error = VbError::fromCurrentException();
        if (error.number() == VbErr::Automation || error.number() == 942 || error.number() == 1031)
            ReportUnexpectedError(QStringLiteral("Não foi possível informar o último acesso do usuário."), error);
        else
            PopHourglass(); // the failed statement's busy level; the login goes on
    }
}

} // namespace kalmor
