#include "db/PasswordMask.h"

#include <QRegularExpression>

#include <vector>

namespace kalmor::db {

namespace {

struct MaskRule {
    QRegularExpression pattern; // the password is the capture group "pw"
    QRegularExpression onlyIf;  // when valid, the rule applies only to statements matching it
};

const std::vector<MaskRule>& rules()
{
    const auto ci = QRegularExpression::CaseInsensitiveOption;
    static const std::vector<MaskRule> list = {
        // Quoted values: '...' with doubled quotes inside.
        {QRegularExpression(QStringLiteral(R"(\b(?:TVK_CONECTA_USUARIO|TVK_VALIDA_SENHA)\s*\(\s*)"
                                           R"('(?:[^']|'')*'\s*,\s*'(?<pw>(?:[^']|'')*)')"),
                            ci),
         {}},
        {QRegularExpression(QStringLiteral(R"(\b(?:senha|db_password)\s*(?:=|<>|!=)\s*'(?<pw>(?:[^']|'')*)')"),
                            ci),
         {}},
        {QRegularExpression(QStringLiteral(R"(\binstr\s*\(\s*'(?<pw>(?:[^']|'')*)')"), ci),
         QRegularExpression(QStringLiteral(R"(\bTVK_CAD_DOMINIO_SENHA\b)"), ci)},
        {QRegularExpression(QStringLiteral(R"([A-Za-z0-9_$#]/(?<pw>[^\s@/'"]+)@)")), {}},
    };
    return list;
}

} // namespace

QString passwordMask() { return QStringLiteral("********"); }

QString MaskPasswords(const QString& statement)
{
    QString masked = statement;
    for (const MaskRule& rule : rules()) {
        if (!rule.onlyIf.pattern().isEmpty() && !rule.onlyIf.match(masked).hasMatch())
            continue;
        // Replace from the end so that earlier positions stay valid.
        std::vector<std::pair<qsizetype, qsizetype>> spans;
        auto it = rule.pattern.globalMatch(masked);
        while (it.hasNext()) {
            const auto match = it.next();
            spans.emplace_back(match.capturedStart(u"pw"), match.capturedLength(u"pw"));
        }
        for (auto span = spans.rbegin(); span != spans.rend(); ++span)
            masked.replace(span->first, span->second, passwordMask());
    }
    return masked;
}

} // namespace kalmor::db
