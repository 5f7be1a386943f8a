/*
 * Reads the module codes and names from the database and writes the revisions query from them, so
 * the grid shows module names instead of codes without a join. readSuiteModules runs a query;
 * revisionsStatement is pure text built from its result.
 */
#include "diag/SuiteModules.h"

#include "db/Database.h"
#include "db/Dynaset.h"

namespace kalmor {

namespace {

QString literal(const QString& text)
{
    // Doubles each quote inside the text and wraps it in quotes: a'b becomes 'a''b'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

std::vector<SuiteModule> readSuiteModules(db::Database& database)
{
    database.LastServerErrReset();
    const std::unique_ptr<db::Dynaset> rows
        = database.DbCreateDynaset(QStringLiteral("select SIS_CODIGO, NOME from TVK_MODULO order by NOME"), 12);
    std::vector<SuiteModule> modules;
    // Column 0 is the code and column 1 the name, one module per row, in name order.
    for (; !rows->Eof(); rows->DbMoveNext())
        modules.push_back({rows->Fields(0).Value().toString(), rows->Fields(1).Value().toString()});
    return modules;
}

QString revisionsStatement(const std::vector<SuiteModule>& modules, bool oneModule)
{
    QString module = QStringLiteral("SIS_CODIGO");
    // With no modules, the column stays plain SIS_CODIGO. One module A named Vendas gives
    // decode(SIS_CODIGO, 'A', 'Vendas', SIS_CODIGO).
    if (!modules.empty()) {
        module = QStringLiteral("decode(SIS_CODIGO");
        for (const SuiteModule& m : modules)
            module += QStringLiteral(", %1, %2").arg(literal(m.code), literal(m.name));
        module += QStringLiteral(", SIS_CODIGO)");
    }
    QString sql = QStringLiteral("select %1, Codigo, to_char(Data, 'DD/MM/YYYY'), Descricao, SP from tvk_revisao")
                      .arg(module);
    if (oneModule)
        sql += QStringLiteral(" where SIS_CODIGO = :") + QLatin1String(kModuleCodeParameter);
    return sql + QStringLiteral(" order by codigo");
}

} // namespace kalmor
