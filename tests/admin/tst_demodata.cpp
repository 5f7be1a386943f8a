// Demo data: sizes, determinism, grants and the keys left for the program.

#include "AdminFixture.h"

#include "admin/DemoData.h"

#include <QCryptographicHash>

using namespace kalmor;
using namespace kalmor::admin;
using namespace kalmor::test;

namespace {

// A digest of every row the demo writes, apart from values that depend on the moment or
// on a random salt (dates of now, password hashes).
QByteArray digestOf(const QString& path)
{
    SqliteFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QStringList queries = {
        QStringLiteral("SELECT * FROM COR_PESSOA ORDER BY PFJ_CODIGO"),
        QStringLiteral("SELECT * FROM COR_ESTABELECIMENTO ORDER BY EST_CODIGO"),
        QStringLiteral("SELECT * FROM COR_SEG_ESTABELECIMENTO ORDER BY USU_CODIGO, EST_CODIGO"),
        QStringLiteral("SELECT * FROM OBR_OBRIGACAO_FISCAL ORDER BY ID"),
        QStringLiteral("SELECT * FROM OBR_OBR_EST ORDER BY ID"),
        QStringLiteral("SELECT * FROM OBR_OBRIGACAO_GERADA ORDER BY ID"),
        QStringLiteral("SELECT USU_CODIGO, NOME, IND_SENHA_ATIVA FROM TVK_USUARIO ORDER BY USU_CODIGO"),
        QStringLiteral("SELECT * FROM ORA_SEQUENCES ORDER BY NAME"),
    };
    for (const QString& q : queries) {
        SqliteStatement s = f.prepare(q);
        const int columns = 10;
        while (s.next()) {
            for (int c = 0; c < columns; ++c)
                hash.addData(s.value(c).toString().toUtf8() + '\x1f');
            hash.addData("\n");
        }
    }
    return hash.result();
}

} // namespace

class DemoDataTest : public QObject {
    Q_OBJECT

private slots:
    void seedGivesExpectedCountsAndIsDeterministic()
    {
        // Guards against demo data that changes between runs (tests and screenshots rely
        // on the same rows) or whose size does not follow the request.
        AdminFixture a;
        AdminFixture b;
        const SeedSize size{300, 260};
        const SeedCounts counts = seedDemoData(a.create(), size, QStringLiteral("Demo2026"));
        seedDemoData(b.create(), size, QStringLiteral("Demo2026"));
        QCOMPARE(counts.establishments, 300);
        QCOMPARE(counts.persons, 305);        // plus five suppliers
        QCOMPARE(counts.obligations, 260);
        QCOMPARE(counts.users, 8);
        // Head office: 250 links; 287 other establishments (every 25th is a warehouse) x 3.
        QCOMPARE(counts.links, 250 + 287 * 3);
        // Head office: its first 20 links; every tenth establishment but the warehouses
        // (multiples of 50): its first link; three months each.
        QCOMPARE(counts.generated, (20 + 24) * 3);
        QCOMPARE(digestOf(a.path), digestOf(b.path));
        AdminFixture c;
        seedDemoData(c.create(), SeedSize{301, 260}, QStringLiteral("Demo2026"));
        QVERIFY(digestOf(c.path) != digestOf(a.path));
    }

    void seededDatabaseWorksForTheProgram()
    {
        // Guards against demo data the program cannot use: keys that collide with the
        // sequence, grants that ignore the user, obligations without real codes.
        AdminFixture fx;
        seedDemoData(fx.create(), SeedSize{120, 60}, QStringLiteral("Demo2026"));
        SqliteFile f(fx.path);
        QVERIFY(f.scalar(QStringLiteral("SELECT LAST_VALUE FROM ORA_SEQUENCES WHERE NAME = 'OBR_SEQ_GERAL'")).toLongLong()
                >= f.scalar(QStringLiteral("SELECT max(m) FROM (SELECT max(ID) m FROM OBR_OBR_EST UNION ALL SELECT max(ID) FROM OBR_OBRIGACAO_GERADA)")).toLongLong());
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM COR_SEG_ESTABELECIMENTO S JOIN COR_ESTABELECIMENTO E USING (EST_CODIGO)"
                                         " WHERE S.USU_CODIGO = 'GESTOR' AND E.UF <> 'SP'")).toInt(), 0);
        QVERIFY(f.scalar(QStringLiteral("SELECT count(*) FROM COR_SEG_ESTABELECIMENTO WHERE USU_CODIGO = 'GESTOR'")).toInt() > 0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM COR_SEG_ESTABELECIMENTO S JOIN COR_ESTABELECIMENTO E USING (EST_CODIGO)"
                                         " WHERE E.IND_ESTABELECIMENTO = 'N'")).toInt(), 0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT TITULO FROM OBR_OBRIGACAO_FISCAL WHERE SIGLA = 'EFD-CONTRIB'")).toString(),
                 QStringLiteral("Escrituração Fiscal Digital das Contribuições (PIS/COFINS)"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM OBR_OBRIGACAO_FISCAL WHERE SIGLA <> upper(SIGLA) OR length(SIGLA) > 20")).toInt(), 0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT IND_SENHA_ATIVA FROM TVK_USUARIO WHERE USU_CODIGO = 'NOVATO'")).toString(), QStringLiteral("N"));
        SqliteStatement s = f.prepare(QStringLiteral("SELECT TVK_CONECTA_USUARIO('GESTOR', 'Demo2026', 'TARVIS', '', '', 'PC')"));
        QVERIFY_THROWS_EXCEPTION(VbError, s.next());
        QCOMPARE(f.scalar(QStringLiteral("SELECT USU_CODIGO FROM TVK_CONEXAO")).toString(), QStringLiteral("GESTOR"));
    }

    void refusedSeeds_data()
    {
        QTest::addColumn<int>("establishments");
        QTest::addColumn<int>("obligations");
        QTest::addColumn<bool>("seedFirst");
        QTest::newRow("no establishments") << 0 << 10 << false;
        QTest::newRow("no obligations") << 10 << 0 << false;
        QTest::newRow("too many obligations") << 10 << kMaxObligations + 1 << false;
        QTest::newRow("seeded already") << 10 << 10 << true;
    }
    void refusedSeeds()
    {
        // Guards against a seed that half-loads or doubles the data: nothing may change.
        QFETCH(int, establishments);
        QFETCH(int, obligations);
        QFETCH(bool, seedFirst);
        AdminFixture fx;
        fx.create();
        if (seedFirst)
            seedDemoData(fx.path, SeedSize{5, 5}, QStringLiteral("Demo2026"));
        const QByteArray before = digestOf(fx.path);
        QVERIFY_THROWS_EXCEPTION(VbError, seedDemoData(fx.path, SeedSize{establishments, obligations}, QStringLiteral("Demo2026")));
        QCOMPARE(digestOf(fx.path), before);
    }
};

QTEST_GUILESS_MAIN(DemoDataTest)
#include "tst_demodata.moc"
