#pragma once
// The suite's product modules as the about window's "Atualizações" tab offers them, and
// the statement that lists the revisions applied to the database.
//
// The modules and their codes are data: the table TVK_MODULO (SIS_CODIGO, NOME) of the
// suite's schema, filled when a database is created, holds one row per module with the
// code its revisions carry in TVK_REVISAO.SIS_CODIGO.

#include <QString>

#include <vector>

namespace kalmor {

namespace db {
class Database;
}

struct SuiteModule {
    QString code;
    QString name;
};

// The modules by name. Throws the database's VbError when the table cannot be read.
std::vector<SuiteModule> readSuiteModules(db::Database& database);

// The bind parameter that carries the chosen module's code.
inline constexpr const char* kModuleCodeParameter = "C0";

// Module name, revision code, date as DD/MM/YYYY, description and SP of every revision,
// ordered by revision code; the module codes are turned into their names by a decode over
// the modules' pairs (a code without a pair is shown as it is). With oneModule the rows are
// restricted to the code bound to :C0.
QString revisionsStatement(const std::vector<SuiteModule>& modules, bool oneModule);

} // namespace kalmor
