/*
 * Builds a throwaway database per test, on whichever engine the current global data row names. On
 * PostgreSQL, PostgresTestServer makes a uniquely named database owned by kalmor and loads the
 * layer's Oracle script followed by the schema. On SQLite, a file is created in a temporary
 * folder, given the account, and loaded through a connection of its own. open() hands out
 * connections and keeps any session it creates, and the destructor releases those sessions before
 * dropping a PostgreSQL database. Because the engine is read with QFETCH_GLOBAL, a DbTestDatabase
 * may only be built while a test function runs over the rows of addEngines.
 */
#pragma once
// A real database for a test, on the engine of the global data column "engine" (see
// addEngines): a fresh SQLite file in a temporary folder, or a fresh database on the
// PostgreSQL server named by $KALMOR_TEST_PG (a libpq connection string of a role that
// may create roles and databases). Both hold one account (kalmor/secret) and a small
// schema shaped like the suite's: the named unique key and foreign keys, a trigger raising
// an application error, a sequence. PostgreSQL rows exist only when the server is named.

#include "db/Database.h"
#include "db/Dynaset.h"
#include "db/Session.h"
#include "db/postgres/PostgresAdmin.h"
#include "db/sqlite/SqliteAdmin.h"

#include <QCoreApplication>
#include <QFile>

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kalmor::test {

// Meant for initTestCase_data, so that "engine" becomes a global column. The sqlite row is always
// added; the postgresql row only when the variable is set and non-empty.
inline void addEngines()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    if (!qEnvironmentVariableIsEmpty("KALMOR_TEST_PG"))
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

// Any value other than "postgresql", including "sqlite", counts as SQLite.
inline bool onPostgres()
{
    QFETCH_GLOBAL(QString, engine);
    return engine == QLatin1String("postgresql");
}

// SQLite lacks the named constraints, so triggers raise the same ORA-style messages the code under
// test expects. The sequence is a row in ORA_SEQUENCES with last value 100 and step 1, matching
// the PostgreSQL sequence that starts at 101.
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

// Real constraints here, with the same names the SQLite triggers quote. TIMESTAMP(0) keeps whole
// seconds only.
inline const char* kPostgresTestSchema = R"SQL(
CREATE TABLE COR_ESTABELECIMENTO(EST_CODIGO TEXT PRIMARY KEY, NOME TEXT);
CREATE TABLE OBR_OBRIGACAO_FISCAL(ID INTEGER PRIMARY KEY, SIGLA TEXT NOT NULL, TITULO TEXT, DT_INICIO TIMESTAMP(0));
CREATE TABLE OBR_OBR_EST(ID INTEGER PRIMARY KEY,
  EST_CODIGO TEXT NOT NULL CONSTRAINT KALMOR_EST_FK REFERENCES COR_ESTABELECIMENTO,
  OBRFIS_ID INTEGER NOT NULL, CONSTRAINT KALMOR_KALMOR2_UK UNIQUE (EST_CODIGO, OBRFIS_ID));
CREATE TABLE OBR_OBRIGACAO_GERADA(ID INTEGER PRIMARY KEY,
  OBREST_ID INTEGER NOT NULL CONSTRAINT OBRGER_KALMOR_FK REFERENCES OBR_OBR_EST);
CREATE TABLE SALDO(ID INTEGER PRIMARY KEY, VALOR INTEGER);
CREATE FUNCTION SALDO_CHECK() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.VALOR < 0 THEN RAISE EXCEPTION 'ORA-20005: Saldo negativo'; END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER SALDO_CHECK BEFORE INSERT ON SALDO FOR EACH ROW EXECUTE FUNCTION SALDO_CHECK();
CREATE SEQUENCE OBR_SEQ_GERAL START WITH 101;
INSERT INTO COR_ESTABELECIMENTO VALUES ('E1', 'Matriz'), ('E2', 'Filial');
INSERT INTO OBR_OBRIGACAO_FISCAL VALUES (1, 'DCTF', 'Declaração de Débitos', '2000-01-05 00:00:00'),
  (2, 'DIRF', 'Imposto Retido', NULL), (3, 'dirpf', 'Minúsculas', NULL);
INSERT INTO OBR_OBR_EST VALUES (10, 'E1', 1), (11, 'E1', 2);
INSERT INTO OBR_OBRIGACAO_GERADA VALUES (1, 10);
)SQL";

// The server of $KALMOR_TEST_PG: its superuser connection, and a new database on it
// owned by kalmor/secret and holding the layer's Oracle objects plus `schema`.
class PostgresTestServer {
public:
    static QString connection() { return qEnvironmentVariable("KALMOR_TEST_PG"); }

    static QString createDatabase(const QString& schema)
    {
        // Pid plus counter keeps names apart within and across processes: the second database of
        // process 4242 is kalmor_test_4242_2.
        static int counter = 0;
        const QString name = QStringLiteral("kalmor_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        db::postgres::PostgresAdmin admin(connection());
        // Exactly one retry is made; if the second attempt also fails, its exception reaches the
        // caller.
        try {
            admin.ensureRole(QStringLiteral("kalmor"), QStringLiteral("secret"));
        } catch (const std::exception&) {
            // Another test program created it at the same moment.
            admin.ensureRole(QStringLiteral("kalmor"), QStringLiteral("secret"));
        }
        // Dropping first clears a leftover of the same name from an earlier process that had the
        // same pid.
        admin.dropDatabase(name);
        admin.createDatabase(name, QStringLiteral("kalmor"));
        QFile oracle(QStringLiteral(KALMOR_SOURCE_DIR "/schema/postgres/00-oracle.sql"));
        if (!oracle.open(QIODevice::ReadOnly))
            throw std::runtime_error("schema/postgres/00-oracle.sql not found");
        // The script runs as kalmor, so the objects it creates belong to the owner the tests log
        // in as. The Oracle script comes first, ahead of the schema.
        db::postgres::PostgresAdmin owner(ownerConnection(name));
        owner.runScript(QString::fromUtf8(oracle.readAll()) + QLatin1Char('\n') + schema);
        return name;
    }

    static QString ownerConnection(const QString& database)
    {
        // The appended keywords override any dbname, user or password in the server string, since
        // libpq takes the last value of a repeated keyword.
        return connection() + QStringLiteral(" dbname=%1 user=kalmor password=secret").arg(database);
    }

    // Failure is only warned about, so the destructor that calls this never throws.
    static void dropDatabase(const QString& name)
    {
        try {
            db::postgres::PostgresAdmin(connection()).dropDatabase(name);
        } catch (const std::exception& e) {
            qWarning("could not drop %s: %s", qPrintable(name), e.what());
        }
    }
};

class DbTestDatabase {
public:
    DbTestDatabase()
    {
        if (onPostgres()) {
            m_pgDatabase = PostgresTestServer::createDatabase(QString::fromUtf8(kPostgresTestSchema));
            m_address = db::postgres::PostgresAdmin::addressOf(PostgresTestServer::connection(), m_pgDatabase);
            return;
        }
        // m_dir is declared before m_path, so the temporary folder already exists here.
        m_path = m_dir.filePath(QStringLiteral("test.sqlite"));
        m_address = QStringLiteral("sqlite:") + m_path;
        db::sqlite::createDatabaseFile(m_path);
        db::sqlite::addAccount(m_path, QStringLiteral("kalmor"), QStringLiteral("secret"), 10);
        // The session of this loading connection stays in m_sessions until the object is
        // destroyed.
        auto admin = open();
        admin->runEngineScript(QString::fromUtf8(kTestSchema));
    }

    ~DbTestDatabase()
    {
        // The sessions this object owns are released before the database they reach is dropped.
        m_sessions.clear();
        if (!m_pgDatabase.isEmpty())
            PostgresTestServer::dropDatabase(m_pgDatabase);
    }

    QString path() const { return m_path; }
    QString address() const { return m_address; }
    // The PostgreSQL database's name (empty on SQLite).
    QString postgresDatabase() const { return m_pgDatabase; }

    // A new connection of a new session.
    std::unique_ptr<db::Database> open(db::Session* session = nullptr)
    {
        // Without a session, each call makes a new one owned here; passing a session adds another
        // connection to it instead.
        if (!session) {
            m_sessions.push_back(std::make_unique<db::Session>());
            session = m_sessions.back().get();
        }
        return session->OpenDatabase(address(), QStringLiteral("kalmor/secret"), 3);
    }

    static QVariant selectValue(db::Database& database, const QString& sql)
    {
        auto set = database.DbCreateDynaset(sql, 14);
        // Returns the first column of the first row, or an invalid QVariant when the query yields
        // no row.
        return set->Eof() ? QVariant() : set->Fields(0).Value();
    }

private:
    // Removes the SQLite file along with the folder when the object is destroyed.
    QTemporaryDir m_dir;
    QString m_path;
    QString m_address;
    QString m_pgDatabase;
    std::vector<std::unique_ptr<db::Session>> m_sessions;
};

} // namespace kalmor::test
