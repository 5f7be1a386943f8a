#pragma once
// A real database for a test: a fresh SQLite file in a temporary folder with one account
// and a small schema shaped like the suite's (named unique index, foreign-key triggers
// raising the Oracle texts, a sequence). Tests run once per engine through the global
// data column "engine" (see addEngines); engines that are not configured are skipped
// by name.

#include "db/Database.h"
#include "db/Dynaset.h"
#include "db/Session.h"
#include "db/sqlite/SqliteAdmin.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kalmor::test {

inline void addEngines()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    if (!qEnvironmentVariableIsEmpty("KALMOR_TEST_PG"))
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

// In init(): skips every test of an engine this build does not have yet.
#define KALMOR_SKIP_UNBUILT_ENGINE()                                       \
    do {                                                                   \
        QFETCH_GLOBAL(QString, engine);                                    \
        if (engine != QLatin1String("sqlite"))                             \
            QSKIP("the PostgreSQL engine is not built yet");               \
    } while (false)

inline const char* kTestSchema = R"SQL(
CREATE TABLE COR_ESTABELECIMENTO(EST_CODIGO TEXT PRIMARY KEY, NOME TEXT);
CREATE TABLE OBR_OBRIGACAO_FISCAL(ID INTEGER PRIMARY KEY, SIGLA TEXT NOT NULL, TITULO TEXT, DT_INICIO DATE);
CREATE TABLE OBR_OBR_EST(ID INTEGER PRIMARY KEY, EST_CODIGO TEXT NOT NULL, OBRFIS_ID INTEGER NOT NULL);
CREATE UNIQUE INDEX KALMOR_KALMOR2_UK ON OBR_OBR_EST(EST_CODIGO, OBRFIS_ID);
CREATE TABLE OBR_OBRIGACAO_GERADA(ID INTEGER PRIMARY KEY, OBREST_ID INTEGER NOT NULL);
CREATE TRIGGER KALMOR_EST_FK BEFORE INSERT ON OBR_OBR_EST
  WHEN NOT EXISTS (SELECT 1 FROM COR_ESTABELECIMENTO WHERE EST_CODIGO = NEW.EST_CODIGO)
  BEGIN SELECT RAISE(ABORT, 'ORA-02291: integrity constraint (KALMOR.KALMOR_EST_FK) violated - parent key not found'); END;
CREATE TRIGGER OBRGER_KALMOR_FK BEFORE DELETE ON OBR_OBR_EST
  WHEN EXISTS (SELECT 1 FROM OBR_OBRIGACAO_GERADA WHERE OBREST_ID = OLD.ID)
  BEGIN SELECT RAISE(ABORT, 'ORA-02292: integrity constraint (KALMOR.OBRGER_KALMOR_FK) violated - child record found'); END;
CREATE TABLE SALDO(ID INTEGER PRIMARY KEY, VALOR INTEGER);
CREATE TRIGGER SALDO_CHECK BEFORE INSERT ON SALDO WHEN NEW.VALOR < 0
  BEGIN SELECT RAISE(ABORT, 'ORA-20005: Saldo negativo'); END;
INSERT INTO ORA_SEQUENCES(NAME, LAST_VALUE, INCREMENT_BY) VALUES ('OBR_SEQ_GERAL', 100, 1);
INSERT INTO COR_ESTABELECIMENTO VALUES ('E1', 'Matriz'), ('E2', 'Filial');
INSERT INTO OBR_OBRIGACAO_FISCAL VALUES (1, 'DCTF', 'Declaração de Débitos', '2000-01-05 00:00:00'),
  (2, 'DIRF', 'Imposto Retido', NULL), (3, 'dirpf', 'Minúsculas', NULL);
INSERT INTO OBR_OBR_EST VALUES (10, 'E1', 1), (11, 'E1', 2);
INSERT INTO OBR_OBRIGACAO_GERADA VALUES (1, 10);
)SQL";

class DbTestDatabase {
public:
    DbTestDatabase()
    {
        m_path = m_dir.filePath(QStringLiteral("test.sqlite"));
        db::sqlite::createDatabaseFile(m_path);
        db::sqlite::addAccount(m_path, QStringLiteral("kalmor"), QStringLiteral("secret"), 10);
        auto admin = open();
        admin->runEngineScript(QString::fromUtf8(kTestSchema));
    }

    QString path() const { return m_path; }
    QString address() const { return QStringLiteral("sqlite:") + m_path; }

    // A new connection of a new session.
    std::unique_ptr<db::Database> open(db::Session* session = nullptr)
    {
        if (!session) {
            m_sessions.push_back(std::make_unique<db::Session>());
            session = m_sessions.back().get();
        }
        return session->OpenDatabase(address(), QStringLiteral("kalmor/secret"), 3);
    }

    static QVariant selectValue(db::Database& database, const QString& sql)
    {
        auto set = database.DbCreateDynaset(sql, 14);
        return set->Eof() ? QVariant() : set->Fields(0).Value();
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::vector<std::unique_ptr<db::Session>> m_sessions;
};

} // namespace kalmor::test
