// A process that saves links of the obligations block the way the main window does
// (transaction, key from OBR_SEQ_GERAL, a new row of the block's base result set, commit),
// for tests that kill it or starve it of disk at chosen points:
//
//   process_save_helper DATABASE MODE      (password of KALMOR in $KALMOR_DB_PASSWORD)
//
//   before-commit  saves one link up to the commit, prints "ready ID" and waits
//   after-commit   saves one link, prints "ready ID" and waits
//   until-killed   saves links one after another
//   until-full     saves links until a save fails, then checks that the session still
//                  answers ("answers" or "silent")
//
// Every committed link is printed "committed ID" before the next save begins, so whatever
// the test saw printed was committed. Boxes the program would show go to standard error.

#include "db/Dynaset.h"
#include "ld/BindParameters.h"
#include "ld/Logon.h"
#include "ld/OraObjects.h"
#include "ld/SequenceKeys.h"
#include "ld/Transactions.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace kalmor;

namespace {

// The obligations block's base result set and its statement.
const QString kBaseSql = QStringLiteral("SELECT OBRFIS_ID , EST_CODIGO , ID  FROM OBR_OBR_EST WHERE ID = :N1");

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

[[noreturn]] void waitForTheEnd()
{
    for (;;)
        pause();
}

// Establishments and obligations not linked yet.
std::vector<std::pair<QString, qint64>> freePairs()
{
    std::vector<std::pair<QString, qint64>> pairs;
    const auto set = ldDatabase().DbCreateDynaset(QStringLiteral(
        "SELECT EST.EST_CODIGO, OBRFIS.ID FROM COR_ESTABELECIMENTO EST, OBR_OBRIGACAO_FISCAL OBRFIS "
        "WHERE NOT EXISTS (SELECT 1 FROM OBR_OBR_EST L WHERE L.EST_CODIGO = EST.EST_CODIGO AND L.OBRFIS_ID = OBRFIS.ID) "
        "ORDER BY 1, 2"), db::DynasetOption::ReadOnly);
    for (; !set->Eof(); set->DbMoveNext())
        pairs.emplace_back(set->Fields(0).Value().toString(), set->Fields(1).Value().toLongLong());
    return pairs;
}

enum class Pause { None, BeforeCommit, AfterCommit };

// One save as KALMOR_Insert makes it; false when it failed (and was rolled back).
bool saveLink(db::Dynaset& base, const QString& establishment, qint64 obligation, Pause pause)
{
    if (!ldTransactionBegin())
        return false;
    try {
        const qint32 id = ldNextIdSeq(QStringLiteral("OBR_SEQ_GERAL"));
        if (id == 0)
            throw 0;
        ldDatabase().LastServerErrReset();
        base.DbAddNew();
        base.Fields(0).setValue(obligation);
        base.Fields(1).setValue(establishment);
        base.Fields(2).setValue(id);
        base.DbUpdate();
        if (pause == Pause::BeforeCommit) {
            say(QStringLiteral("ready %1").arg(id));
            waitForTheEnd();
        }
        if (!ldTransactionCommit())
            throw 0;
        say(QStringLiteral("committed %1").arg(id));
        if (pause == Pause::AfterCommit) {
            say(QStringLiteral("ready %1").arg(id));
            waitForTheEnd();
        }
        return true;
    } catch (...) {
        if (base.editing())
            base.cancelEdit();
        ldTransactionRollBack();
        return false;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: process_save_helper DATABASE before-commit|after-commit|until-killed|until-full\n");
        return 2;
    }
    const QString mode = args[2];
    if (!ldCreateSession(QStringLiteral("sqlite:") + args[1],
                         QStringLiteral("KALMOR/") + qEnvironmentVariable("KALMOR_DB_PASSWORD"), false))
        return 1;
    ldSetParamVal(QStringLiteral("N1"), QStringLiteral("N"), QVariant());
    const std::unique_ptr<db::Dynaset> base = ldDatabase().DbCreateDynaset(kBaseSql, db::DynasetOption::KeepTrailingBlanks);
    const auto pairs = freePairs();
    if (pairs.empty()) {
        std::fprintf(stderr, "every establishment is linked to every obligation: nothing left to save\n");
        return 1;
    }

    if (mode == u"before-commit" || mode == u"after-commit") {
        const Pause pause = mode == u"before-commit" ? Pause::BeforeCommit : Pause::AfterCommit;
        return saveLink(*base, pairs.front().first, pairs.front().second, pause) ? 0 : 1;
    }
    for (const auto& [establishment, obligation] : pairs) {
        if (saveLink(*base, establishment, obligation, Pause::None))
            continue;
        if (mode != u"until-full")
            return 1;
        say(QStringLiteral("failed"));
        // The failed save must leave a session that still works: nothing half-done, no
        // transaction left open.
        try {
            const auto count = ldDatabase().DbCreateDynaset(QStringLiteral("SELECT count(*) FROM OBR_OBR_EST"), 0);
            say(QStringLiteral("answers %1").arg(count->Fields(0).Value().toLongLong()));
        } catch (...) {
            say(QStringLiteral("silent"));
        }
        return 0;
    }
    return mode == u"until-full" ? 3 : 0;
}
