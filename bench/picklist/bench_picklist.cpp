// The establishment pick list on a demo database of 100,000 establishments, on SQLite and
// on PostgreSQL:
// - fill: the list window filled with every establishment (criterion "%", every
//   "Continua lendo?" answered Yes) against the same statement read through the engine's
//   own API into a bare QListView; both lists must hold the same texts in the same order;
// - repeated fills: the same two fills again and again in one process, alternating; the
//   list window's fill against the engine's of the same round (CPU time) must be no more
//   than 1.2 times higher in the second half of the rounds than in the first;
// - find: each keystroke typing an establishment's code in the find box, and Filtrar with
//   "*1?3*" (the entries listed are checked against the texts read from the engine); on
//   a quiet machine, then with every processor kept busy by other processes, as a parallel
//   build keeps them, then during a real parallel build of KALMOR's sources;
// - resident memory: a process with the filled list window open against a process with
//   the bare list filled from the engine, started alternately (this same program run
//   with --resident).
//
//   bench_picklist [ESTABLISHMENTS [FILL ROUNDS]]      (default 100000 and 10)
// PostgreSQL is measured when KALMOR_TEST_PG names a server (scripts/bench.sh starts one).

#include "BenchDatabase.h"
#include "BusyProcessors.h"
#include "ParallelBuild.h"
#include "Report.h"
#include "Rounds.h"

#include "db/Database.h"
#include "db/Session.h"
#include "dialogs/frmldLOV.h"
#include "ld/LovCalls.h"
#include "ld/OraObjects.h"
#include "util/UserInterface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

using namespace kalmor;
using namespace kalmor::bench;

namespace {

const QString kDesignWhere = QStringLiteral(
    "PFJ.PFJ_CODIGO = EST.EST_CODIGO and SEG.EST_CODIGO = PFJ.PFJ_CODIGO  and SEG.USU_CODIGO = 'DEMO'"
    " and IND_ESTABELECIMENTO ='S'");
const QString kFrom = QStringLiteral("COR_ESTABELECIMENTO EST,COR_PESSOA PFJ,COR_SEG_ESTABELECIMENTO SEG");
const QString kCriterion = QStringLiteral("EST.EST_CODIGO LIKE '%'");
const QString kFilter = QStringLiteral("*1?3*");

// The person at the screen: Yes to every question; anything else is reported.
class AlwaysYes final : public UserInterface {
public:
    int others = 0;
    BoxAnswer showBox(const BoxRequest& request) override
    {
        if (request.buttons == BoxButtons::YesNo)
            return BoxAnswer::Yes;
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

AlwaysYes* g_person = nullptr;

// The program's session on the benchmark database, as the login leaves it.
void openProgramSession(const BenchDatabase& database)
{
    auto session = std::make_unique<db::Session>();
    auto opened = database.open(*session);
    setOraSession(std::move(session));
    setOraDatabase(std::move(opened));
    auto ui = std::make_unique<AlwaysYes>();
    g_person = ui.get();
    installUserInterface(std::move(ui));
    setLovWindowFactory(frmldLOV::factory());
}

// The list as the establishment block opens it.
frmldLOV* establishmentList()
{
    qint16 slot = -1;
    ldLovPrepare(QStringLiteral("KALMOR/Z4/EST"), QStringLiteral("Estabelecimentos de uma Empresa"), 0, kFrom,
                 kDesignWhere, slot);
    ldLovAddColumn(slot, 1, QStringLiteral("EST.EST_CODIGO"), 20, QStringLiteral("Código Interno"));
    ldLovAddColumn(slot, 2, QStringLiteral("PFJ.MNEMONICO"), 60, QStringLiteral("Nome"));
    auto* window = dynamic_cast<frmldLOV*>(ldLovWindow(slot));
    if (!window)
        throw std::runtime_error("the pick list window was not made");
    return window;
}

void fillWindow(frmldLOV* window)
{
    window->setZsSQLRunTimeWhere(kCriterion);
    window->pressActivate();
}

// The same statement in each engine's own dialect: the first column padded to its width,
// a NULL name listed as empty.
QByteArray rawStatement(Engine engine)
{
    const QString display = engine == Engine::Sqlite
                                ? QStringLiteral("printf('%!-20.20s', EST.EST_CODIGO) || '   ' || coalesce(PFJ.MNEMONICO, '')")
                                : QStringLiteral("rpad(EST.EST_CODIGO, 20) || '   ' || coalesce(PFJ.MNEMONICO, '')");
    return QStringLiteral("SELECT %1 S0, EST.EST_CODIGO S1, PFJ.MNEMONICO S2 FROM %2 WHERE %3 AND %4 ORDER BY 1")
        .arg(display, kFrom, kCriterion, kDesignWhere)
        .toUtf8();
}

// A bare list filled through the engine's own API.
class RawList {
public:
    explicit RawList(const BenchDatabase& database) : m_engine(database.engine()), m_sql(rawStatement(m_engine))
    {
        if (m_engine == Engine::Sqlite)
            m_lite = database.openSqlite(true);
        else
            m_pg = database.openPostgres();
        m_view.setModel(&m_model);
        m_view.resize(600, 400);
    }
    ~RawList()
    {
        if (m_lite)
            sqlite3_close_v2(m_lite);
        if (m_pg)
            PQfinish(m_pg);
    }
    void fill() { m_model.setStringList(read()); }
    QStringList texts() const { return m_model.stringList(); }
    QListView& view() { return m_view; }
    // The PostgreSQL connection (null on SQLite).
    PGconn* connection() const { return m_pg; }

private:
    QStringList read()
    {
        QStringList texts;
        if (m_lite) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(m_lite, m_sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(m_lite));
            while (sqlite3_step(statement) == SQLITE_ROW)
                texts.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                               sqlite3_column_bytes(statement, 0)));
            sqlite3_finalize(statement);
            return texts;
        }
        PGresult* result = PQexec(m_pg, m_sql.constData());
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            const std::string message = PQresultErrorMessage(result);
            PQclear(result);
            throw std::runtime_error(message);
        }
        const int rows = PQntuples(result);
        texts.reserve(rows);
        for (int r = 0; r < rows; ++r)
            texts.append(QString::fromUtf8(PQgetvalue(result, r, 0), PQgetlength(result, r, 0)));
        PQclear(result);
        return texts;
    }

    Engine m_engine;
    QByteArray m_sql;
    sqlite3* m_lite = nullptr;
    PGconn* m_pg = nullptr;
    QListView m_view;
    QStringListModel m_model;
};

// "*" any run of characters, "?" one character, anything else itself (whole text).
bool wildcardMatch(const QString& pattern, const QString& text)
{
    qsizetype p = 0, t = 0, star = -1, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

ValueDigest digestOf(const QStringList& texts)
{
    ValueDigest digest;
    for (const QString& text : texts) {
        digest.add(text);
        digest.endRow();
    }
    return digest;
}

QStringList windowTexts(frmldLOV* window)
{
    QStringList texts;
    for (int i = 0; i < window->listCount(); ++i)
        texts.append(window->listText(i));
    return texts;
}

// The list window's fill over the engine's fill of the same round, for every round. The
// two fills of a round run one right after the other, so the machine's and the server's
// other work, which can make a whole stretch of a run a quarter slower or faster, weighs
// on both alike; what accumulates in the list window from fill to fill raises the ratio of
// the later rounds.
std::vector<double> ratiosByRound(const Samples& window, const Samples& engine)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < window.values.size() && i < engine.values.size(); ++i)
        ratios.push_back(window.values[i] / engine.values[i]);
    return ratios;
}

// The median of the first or the second half of the rounds' ratios: a spike of other work
// within one fill moves that round's ratio only.
double medianOfHalf(const std::vector<double>& ratios, bool secondHalf)
{
    const auto middle = ratios.begin() + qsizetype(ratios.size() / 2);
    Samples half;
    half.values.assign(secondHalf ? middle : ratios.begin(), secondHalf ? ratios.end() : middle);
    return half.median();
}

// Finding and filtering in the shown window; a wrong result is recorded as a difference.
// `conditions` names the engine and what else the machine is doing.
void findAndFilter(frmldLOV* window, const QStringList& rawTexts, const QString& conditions)
{
    Samples slowestKey, everyKey, filter;
    slowestKey.name = QStringLiteral("slowest keystroke of a code");
    everyKey.name = QStringLiteral("every keystroke");
    filter.name = QStringLiteral("Filtrar ") + kFilter;
    qsizetype expectedFiltered = 0;
    for (const QString& text : rawTexts)
        expectedFiltered += wildcardMatch(kFilter, text.toUpper());

    QTimer::singleShot(0, window, [&] {
        const int listed = window->listCount();
        for (int round = 0; round < 7; ++round) {
            const QString target = window->listText(int(qint64(listed) * (round + 1) / 8)).section(u' ', 0, 0);
            double slowest = 0;
            for (const QChar c : target) {
                QElapsedTimer key;
                key.start();
                QTest::keyClick(window->txtFind, c.toLatin1());
                QCoreApplication::processEvents();
                const double ns = double(key.nsecsElapsed());
                everyKey.values.push_back(ns);
                slowest = std::max(slowest, ns);
            }
            slowestKey.values.push_back(slowest);
            const int selected = window->selectedIndex();
            if (selected < 0 || !window->listText(selected).toUpper().startsWith(target.toUpper()))
                valuesDiffer(QStringLiteral("%1: typing %2 selected %3").arg(conditions, target,
                                                                             selected < 0 ? QStringLiteral("nothing") : window->listText(selected)));
            window->txtFind->clear();

            window->txtFind->setText(kFilter);
            QElapsedTimer click;
            click.start();
            window->cmdFilter->click();
            QCoreApplication::processEvents();
            filter.values.push_back(double(click.nsecsElapsed()));
            if (window->listCount() != expectedFiltered)
                valuesDiffer(QStringLiteral("%1: Filtrar %2 listed %3 entries, the engine's texts match %4")
                                 .arg(conditions, kFilter)
                                 .arg(window->listCount())
                                 .arg(expectedFiltered));
            window->txtFind->clear();
        }
        window->cmdCancel->click();
    });
    window->showModal();

    printSamples(QStringLiteral("find and Filtrar over %L1 entries, %2").arg(rawTexts.size()).arg(conditions),
                 {slowestKey, everyKey, filter}, 1e6, QStringLiteral("ms"), false);
    const QString over = QStringLiteral("over %L1 entries, %2").arg(rawTexts.size()).arg(conditions);
    goalLine(QStringLiteral("find keystroke (slowest of a code, median) ") + over, slowestKey.median() / 1e6, 16, QStringLiteral("ms"));
    goalLine(QStringLiteral("Filtrar ") + over, filter.median() / 1e6, 50, QStringLiteral("ms"));
    tableText(QStringLiteral("find keystroke, slowest of a code, ") + over,
              QStringLiteral("%1 / %2 ms").arg(slowestKey.min() / 1e6, 0, 'f', 1).arg(slowestKey.median() / 1e6, 0, 'f', 1),
              QString(), QString(), QStringLiteral("≤ 16 ms"));
    tableText(QStringLiteral("Filtrar, ") + over,
              QStringLiteral("%1 / %2 ms").arg(filter.min() / 1e6, 0, 'f', 1).arg(filter.median() / 1e6, 0, 'f', 1),
              QString(), QString(), QStringLiteral("≤ 50 ms"));
}

// Resident memory of a process holding one filled list, read by this program run with
// --resident (layer | raw) ENGINE DATABASE.
int residentChild(const QString& side, Engine engine, const QString& identity)
{
    BenchDatabase database(engine, identity);
    qint64 rows = 0, resident = 0;
    if (side == QLatin1String("layer")) {
        openProgramSession(database);
        frmldLOV* window = establishmentList();
        fillWindow(window);
        QTimer::singleShot(0, window, [&] {
            QCoreApplication::processEvents();
            rows = window->listCount();
            resident = residentBytes();
            window->cmdCancel->click();
        });
        window->showModal();
        ldLovUnloadAll();
        releaseOraSession();
    } else {
        RawList list(database);
        list.fill();
        list.view().show();
        QCoreApplication::processEvents();
        rows = list.texts().size();
        resident = residentBytes();
    }
    std::printf("%lld %lld\n", static_cast<long long>(rows), static_cast<long long>(resident));
    return 0;
}

void residentMemory(const BenchDatabase& database, const QString& engineName)
{
    qint64 rowsSeen[2] = {-1, -1};
    auto child = [&](int side) {
        QProcess process;
        const QString engine = database.engine() == Engine::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--resident"), side == 0 ? QStringLiteral("layer") : QStringLiteral("raw"), engine,
                       database.identity()});
        process.waitForFinished(600000);
        const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
        if (process.exitCode() != 0 || fields.size() != 2)
            throw std::runtime_error("the resident-memory process failed: " + process.readAllStandardError().toStdString());
        if (rowsSeen[side] >= 0 && rowsSeen[side] != fields[0].toLongLong())
            valuesDiffer(QStringLiteral("resident memory: the list changed its size between runs"));
        rowsSeen[side] = fields[0].toLongLong();
        return double(fields[1].toLongLong());
    };
    const auto samples = alternate({{QStringLiteral("list window filled, open"), [&] { return child(0); }},
                                    {QStringLiteral("bare list filled from the engine"), [&] { return child(1); }}},
                                   0, 3);
    if (rowsSeen[0] != rowsSeen[1]) {
        valuesDiffer(QStringLiteral("resident memory, %1: the window listed %2 entries, the bare list %3")
                         .arg(engineName)
                         .arg(rowsSeen[0])
                         .arg(rowsSeen[1]));
        return;
    }
    const QString work = QStringLiteral("resident memory with the %L1-row pick list open, %2").arg(rowsSeen[0]).arg(engineName);
    printSamples(work, samples, 1e6, QStringLiteral("MB"));
    goalLine(work + QStringLiteral(": ÷ bare list"), samples[0].median() / samples[1].median(), 1.2);
    tableRow(work, samples[0], samples[1], 1e6, QStringLiteral("MB"), QStringLiteral("≤ 1.2×"));
}

void benchEngine(Engine engine, int establishments, int rounds)
{
    QTemporaryDir folder;
    BenchDatabase database(engine, folder.path(), {establishments, 300});
    const QString engineName = database.engineName();
    openProgramSession(database);
    struct Closing {
        ~Closing()
        {
            ldLovUnloadAll();
            releaseOraSession();
        }
    } closing;
    frmldLOV* window = establishmentList();
    RawList raw(database);

    // The same texts in the same order, or the fills are not comparable.
    fillWindow(window);
    raw.fill();
    const QStringList rawTexts = raw.texts();
    if (g_person->others != 0)
        failed(QStringLiteral("%1: the list window reported a problem").arg(engineName));
    if (!sameValues(QStringLiteral("pick list texts, %1").arg(engineName), digestOf(windowTexts(window)),
                    QStringLiteral("list window"), digestOf(rawTexts), QStringLiteral("engine")))
        return;

    // Each fill is timed twice: the wall time a person waits, and the CPU time it costs
    // (this process's, plus on PostgreSQL that of the server backend serving that side).
    // Whether repeated fills stay flat is judged on the CPU time: something accumulating
    // in the program or in its server session shows there, while the wall time also
    // carries whatever else ran on the processor meanwhile.
    const BenchDatabase::SideBackends backends = BenchDatabase::backendsBySide(raw.connection());
    std::vector<Samples> samples(2); // wall time
    auto cpuNow = [&](int side) { return cpuNanosecondsWith(side == 0 ? backends.program : backends.raw); };
    auto timedFill = [&](int side) {
        const double cpu = cpuNow(side);
        samples[size_t(side)].values.push_back(nanosecondsOf([&] { side == 0 ? fillWindow(window) : raw.fill(); }));
        return cpuNow(side) - cpu;
    };
    std::vector<Samples> cpuSamples;
    constexpr int warmups = 1;
    {
        // The program and the backends serving it on one processor while the fills are
        // timed (see shareOneProcessor): left to the scheduler, the same PostgreSQL fill
        // took 330 to 650 ms within one run, in CPU time as much as in wall time.
        const OneProcessorShared placement(backends.all());
        if (!placement.kept())
            std::printf("(%s: the program and its server backends could not all be kept on one processor)\n",
                        qPrintable(engineName));
        cpuSamples = alternate({{QStringLiteral("list window fill"), [&] { return timedFill(0); }},
                                {QStringLiteral("engine + bare list"), [&] { return timedFill(1); }}},
                               warmups, rounds);
    }
    // alternate() leaves the warm-up fills out of the CPU times; the same out of the wall times.
    for (std::size_t side = 0; side < 2; ++side) {
        samples[side].name = cpuSamples[side].name;
        samples[side].values.erase(samples[side].values.begin(), samples[side].values.begin() + warmups);
    }
    if (window->listCount() != rawTexts.size())
        valuesDiffer(QStringLiteral("%1: the last fill listed %2 entries").arg(engineName).arg(window->listCount()));
    const QString cpuKind = engine == Engine::Sqlite ? QStringLiteral("process CPU time")
                                                     : QStringLiteral("client + server backend CPU time");
    const QString fillWork = QStringLiteral("pick list fill, %L1 entries, %2").arg(rawTexts.size()).arg(engineName);
    printSamples(fillWork + QStringLiteral(", wall time"), samples, 1e6, QStringLiteral("ms"));
    printSamples(fillWork + QStringLiteral(", ") + cpuKind, cpuSamples, 1e6, QStringLiteral("ms"));
    tableRow(fillWork + QStringLiteral(", wall time"), samples[0], samples[1], 1e6, QStringLiteral("ms"),
             QStringLiteral("(no goal of its own)"));

    // The trend over the fills of this one process.
    for (const std::vector<Samples>* kind : {&samples, &cpuSamples})
        for (const Samples& s : *kind) {
            QString line = QStringLiteral("  %1 fills in order, %2 (ms):")
                               .arg(s.name, kind == &samples ? QStringLiteral("wall") : QStringLiteral("CPU"));
            for (double v : s.values)
                line += QStringLiteral(" %1").arg(v / 1e6, 0, 'f', 0);
            std::printf("%s\n", qPrintable(line));
        }
    const std::vector<double> ratios = ratiosByRound(cpuSamples[0], cpuSamples[1]);
    QString line = QStringLiteral("  list window ÷ engine + bare list, round by round, CPU:");
    for (double r : ratios)
        line += QStringLiteral(" %1").arg(r, 0, 'f', 2);
    std::printf("%s\n", qPrintable(line));
    const double firstHalf = medianOfHalf(ratios, false);
    const double secondHalf = medianOfHalf(ratios, true);
    std::printf("  median ratio of the first half of the rounds %.2f, of the second half %.2f\n", firstHalf, secondHalf);
    const double relativeTrend = secondHalf / firstHalf;
    goalLine(QStringLiteral("repeated fills stay flat, %1: list window ÷ engine fill of the same round (%2), median of the second half ÷ median of the first half of %3 rounds")
                 .arg(engineName, cpuKind)
                 .arg(rounds),
             relativeTrend, 1.2);
    auto range = [](const Samples& s) {
        const auto [low, high] = std::minmax_element(s.values.begin(), s.values.end());
        return QStringLiteral("%1–%2 ms").arg(*low / 1e6, 0, 'f', 0).arg(*high / 1e6, 0, 'f', 0);
    };
    tableText(QStringLiteral("repeated fills in one process (%1 fills), %2, %3").arg(rounds).arg(engineName, cpuKind),
              QStringLiteral("%1; %2× the engine's in the first half of the rounds, %3× in the second")
                  .arg(range(cpuSamples[0]))
                  .arg(firstHalf, 0, 'f', 2)
                  .arg(secondHalf, 0, 'f', 2),
              range(cpuSamples[1]), QString::number(relativeTrend, 'f', 2),
              QStringLiteral("≤ 1.2 (second half ÷ first half)"));

    findAndFilter(window, rawTexts, engineName);
    {
        const BusyProcessors busy;
        findAndFilter(window, rawTexts,
                      QStringLiteral("%1, %2 processors kept busy by other processes").arg(engineName).arg(busy.count()));
    }
    {
        ParallelBuild build;
        findAndFilter(window, rawTexts,
                      QStringLiteral("%1, a parallel build of KALMOR running (%2 jobs)").arg(engineName).arg(build.jobs()));
        build.checkStillRunning();
    }
    residentMemory(database, engineName);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String("--resident") && arguments.size() == 5) {
        try {
            return residentChild(arguments[2],
                                 arguments[3] == QLatin1String("sqlite") ? Engine::Sqlite : Engine::Postgres,
                                 arguments[4]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    const int establishments = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(6, std::atoi(argv[2])) : 10;
    for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
        if (engine == Engine::Postgres && postgresServer().isEmpty()) {
            goalNotMeasured(QStringLiteral("pick list, PostgreSQL"), QStringLiteral("KALMOR_TEST_PG names no server"));
            failed(QStringLiteral("PostgreSQL not measured"));
            continue;
        }
        try {
            benchEngine(engine, establishments, rounds);
        } catch (const std::exception& e) {
            failed(QStringLiteral("bench_picklist: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    return exitCode();
}
