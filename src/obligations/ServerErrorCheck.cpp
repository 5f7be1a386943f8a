#include "obligations/ServerErrorCheck.h"

#include "ld/ErrorText.h"
#include "lg/HandlerGuard.h"
#include "lg/Messages.h"

namespace kalmor {

namespace {

// The constraints of the links table and what a user is told when one refuses a write.
struct ConstraintMessage {
    int number;
    const char* constraint;
    const char* message;
};

const ConstraintMessage kMessages[] = {
    {1, "KALMOR_KALMOR2_UK", "Record exists already with same Código Interno, ID."},
    {2291, "KALMOR_EST_FK",
     "Value in Código Interno not valid.  No matching row in Estabelecimentos de uma Empresa."},
    {2291, "KALMOR_OBRFIS_FK", "Value in ID not valid.  No matching row in Obrigação Fiscal."},
    {2292, "OBRGER_KALMOR_FK", "Row cannot be deleted: matching Obrigações Geradas found"},
};

} // namespace

qint16 KALMOR_SrvErrCheck(const QString& routine, const QString& errorText, const QString& sqlText,
                          int errorPosition)
{
    return lgHandleOr<qint16>("KALMOR", "KALMOR_SrvErrCheck", -1, [&]() -> qint16 {
        lgRestoreDefaultPointer();
        QString text = errorText;
        int n = ldGetOraError(text);
        if (n == 0)
            return 0;
        // Errors raised inside triggers and procedures come wrapped in "error at a
        // recursive level" lines: the one that matters is the first other one.
        while (n == 604)
            ldNextOraError(text, n);
        if (n >= 20000 && n <= 20999) {
            lgMessage(ldGetAppErrorText(text), MessageKind::Error);
            return -1;
        }
        if (n == 1 || n == 2291 || n == 2292) {
            const QString constraint = ldGetConstraintName(text);
            for (const ConstraintMessage& m : kMessages) {
                if (m.number == n && constraint == QLatin1String(m.constraint)) {
                    lgMessage(QString::fromUtf8(m.message), MessageKind::Error);
                    return -1;
                }
            }
            lgMessage(errorText, MessageKind::Error);
            return -1;
        }
        lgServerError(QStringLiteral("KALMOR.FRM"), routine, n, errorText, sqlText, errorPosition);
        return -1;
    });
}

} // namespace kalmor
