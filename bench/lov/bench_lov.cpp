// The establishment pick list on the demo database: how long the list window takes to
// fill with every establishment (criterion "%", every "Continua lendo?" answered Yes),
// beside the time to read the same rows through the database layer alone and through
// the raw SQLite API; then the time of a keystroke in the find box and of a filter over
// the fetched rows.
//
//   bench_lov [establishments [database file]]
// A database file that exists is used as it is (it must be a demo database); otherwise a
// demo database of the given size (100,000 by default) is made in a temporary folder.

#include "admin/DemoDatabase.h"
#include "suite/SuiteProcedures.h"
#include "db/Database.h"
#include "db/Dynaset.h"
#include "db/Session.h"
#include "dialogs/frmldLOV.h"
#include "ld/LovCalls.h"
#include "ld/OraObjects.h"
#include "util/UserInterface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>

using namespace kalmor;

namespace {

const QString kAccountPassword = QStringLiteral("bench-account");
const QString kDesignWhere = QStringLiteral(
    "PFJ.PFJ_CODIGO = EST.EST_CODIGO and SEG.EST_CODIGO = PFJ.PFJ_CODIGO  and SEG.USU_CODIGO = 'DEMO'"
    " and IND_ESTABELECIMENTO ='S'");
const QString kFrom = QStringLiteral("COR_ESTABELECIMENTO EST,COR_PESSOA PFJ,COR_SEG_ESTABELECIMENTO SEG");
const QString kCriterion = QStringLiteral("EST.EST_CODIGO LIKE '%'");

// The person at the screen: Yes to every question, OK to anything else.
class AlwaysYes final : public UserInterface {
public:
    int questions = 0;
    int others = 0;
    BoxAnswer showBox(const BoxRequest& request) override
    {
        if (request.buttons == BoxButtons::YesNo) {
            ++questions;
            return BoxAnswer::Yes;
        }
        ++others;
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        return BoxAnswer::Ok;
    }
    std::optional<QString> inputBox(const InputRequest&) override { return std::nullopt; }
    void showServerError(const ServerErrorReport& r) override
    {
        ++others;
        std::fprintf(stderr, "server error %d: %s\n%s\n", r.errorNumber, qPrintable(r.errorText), qPrintable(r.sqlText));
    }
    void showUnexpectedError(const UnexpectedErrorReport& r) override
    {
        ++others;
        std::fprintf(stderr, "unexpected error %d: %s\n", r.errorNumber, qPrintable(r.description));
    }
};

double ms(qint64 ns) { return double(ns) / 1e6; }

// The same rows read through the raw SQLite API, display string made by the engine.
qint64 rawRead(const QString& path, int& rows)
{
    const QByteArray sql = QStringLiteral(
        "SELECT substr(EST.EST_CODIGO || printf('%20s', ''), 1, 20) || '   ' || PFJ.MNEMONICO S0, "
        "EST.EST_CODIGO S1, PFJ.MNEMONICO S2 FROM %1 WHERE %2 AND %3 ORDER BY 1")
                               .arg(kFrom, kCriterion, kDesignWhere).toUtf8();
    QElapsedTimer timer;
    timer.start();
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(raw, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "raw SQLite: %s\n", sqlite3_errmsg(raw));
    rows = 0;
    QStringList texts;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < 3; ++c)
            texts.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                           sqlite3_column_bytes(statement, c)));
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(raw);
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kalmor::suite::installSuiteProcedures();
    const int establishments = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("demo.sqlite"));

    if (!QFileInfo::exists(path)) {
        std::printf("creating a demo database with %d establishments...\n", establishments);
        admin::DemoSetup setup;
        setup.path = path;
        setup.size.establishments = establishments;
        setup.size.obligations = 300;
        setup.accountPassword = kAccountPassword;
        setup.userPassword = QStringLiteral("bench-user");
        admin::createDemoDatabase(setup);
    }

    auto session = std::make_unique<db::Session>();
    auto database = session->OpenDatabase(QStringLiteral("sqlite:") + path,
                                          QStringLiteral("KALMOR/") + kAccountPassword, 3);
    setOraSession(std::move(session));
    setOraDatabase(std::move(database));
    auto ui = std::make_unique<AlwaysYes>();
    AlwaysYes* person = ui.get();
    installUserInterface(std::move(ui));
    setLovWindowFactory(frmldLOV::factory());

    // The list as the establishment block opens it.
    qint16 slot = -1;
    ldLovPrepare(QStringLiteral("KALMOR/Z4/EST"), QStringLiteral("Estabelecimentos de uma Empresa"), 0, kFrom,
                 kDesignWhere, slot);
    ldLovAddColumn(slot, 1, QStringLiteral("EST.EST_CODIGO"), 20, QStringLiteral("Código Interno"));
    ldLovAddColumn(slot, 2, QStringLiteral("PFJ.MNEMONICO"), 60, QStringLiteral("Nome"));
    auto* window = dynamic_cast<frmldLOV*>(ldLovWindow(slot));

    QElapsedTimer timer;
    timer.start();
    window->setZsSQLRunTimeWhere(kCriterion);
    window->pressActivate();
    const qint64 fillNs = timer.nsecsElapsed();
    const int listed = window->listCount();

    // The same statement through the layer alone: create the set, walk it, read field 0.
    timer.restart();
    int layerRows = 0;
    {
        ldDatabase().LastServerErrReset();
        auto set = ldDatabase().DbCreateDynaset(window->listStatement(), 6);
        QStringList texts;
        for (; !set->Eof(); set->DbMoveNext(), ++layerRows)
            texts.append(set->Fields(0).Value().toString());
    }
    const qint64 layerNs = timer.nsecsElapsed();

    int rawRows = 0;
    const qint64 rawNs = rawRead(path, rawRows);

    // Showing the filled window, then a find and a filter inside it.
    qint64 showNs = 0, findNs = 0, findMissNs = 0, filterNs = 0, unfilterNs = 0;
    int findKeys = 0, filtered = 0;
    QString target;
    QTimer::singleShot(0, [&] {
        showNs = timer.nsecsElapsed();
        target = window->listText(listed * 3 / 4).section(u' ', 0, 0);
        for (const QChar c : target) {
            QElapsedTimer key;
            key.start();
            QTest::keyClick(window->txtFind, c.toLatin1());
            findNs = std::max(findNs, key.nsecsElapsed());
            ++findKeys;
        }
        window->txtFind->clear();
        QElapsedTimer miss;
        miss.start();
        QTest::keyClicks(window->txtFind, "~");
        findMissNs = miss.nsecsElapsed();

        window->txtFind->setText(QStringLiteral("*1?3*"));
        QElapsedTimer filter;
        filter.start();
        window->cmdFilter->click();
        filterNs = filter.nsecsElapsed();
        filtered = window->listCount();
        filter.restart();
        window->txtFind->clear();
        unfilterNs = filter.nsecsElapsed();
        window->cmdCancel->click();
    });
    timer.restart();
    window->showModal();

    std::printf("rows listed:                %d (layer %d, raw %d), %d questions answered Yes\n", listed,
                layerRows, rawRows, person->questions);
    std::printf("list window fill:           %.1f ms\n", ms(fillNs));
    std::printf("database layer read:        %.1f ms\n", ms(layerNs));
    std::printf("raw SQLite read:            %.1f ms\n", ms(rawNs));
    std::printf("fill / layer, fill / raw:   %.2f, %.2f\n", double(fillNs) / double(layerNs),
                double(fillNs) / double(rawNs));
    std::printf("window shown after:         %.1f ms\n", ms(showNs));
    std::printf("find, slowest of %d keys:    %.2f ms (typing %s)\n", findKeys, ms(findNs), qPrintable(target));
    std::printf("find without a match:       %.2f ms\n", ms(findMissNs));
    std::printf("filter *1?3*:               %.1f ms (%d entries)\n", ms(filterNs), filtered);
    std::printf("back to the full list:      %.1f ms\n", ms(unfilterNs));
    ldLovUnloadAll();
    releaseOraSession();
    return person->others == 0 && listed == rawRows ? 0 : 1;
}
