#include "suite/SuiteProcedures.h"

#include "db/PasswordHash.h"
#include "db/ServerError.h"
#include "db/sqlite/ConnectionOpenedHooks.h"
#include "db/sqlite/SqliteError.h"
#include "db/sqlite/SqliteHandles.h"

#include <QByteArray>
#include <QStringList>

#include <sqlite3.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace kalmor::suite {

using db::newSalt;
using db::passwordHash;
using db::sameHash;
using db::ServerError;
using db::sqlite::ConnectionHandle;
using db::sqlite::execute;
using db::sqlite::mapSqliteError;
using db::sqlite::openConnection;
using db::sqlite::prepareStatement;
using db::sqlite::SqliteError;
using db::sqlite::SqliteText;
using db::sqlite::StatementHandle;

namespace {

int registerSuiteProcedures(sqlite3* connection);

// ---------------------------------------------------------------------------------------
// Per-connection state: the session number and the guard of TVK_USUARIO_PKG, which in the
// server are package variables and therefore belong to one session.

struct ConnectionState {
    long long sessionId = 0;
    bool userGuardOn = true;
    // The stored form TVK_HASH_SENHA made last on this connection: the one value shaped
    // like a stored form that the schema's triggers let through unhashed (their own
    // write of it). Any other value written to SENHA is a password and is hashed, also
    // one that merely looks like a stored form.
    QString lastStoredForm;
};

std::mutex g_statesMutex;

// Never destroyed: a connection still open when the process ends (a database object held
// by a static) is closed by the exit handlers, and its state must still be found then.
std::map<sqlite3*, ConnectionState*>& statesByConnection()
{
    static auto* states = new std::map<sqlite3*, ConnectionState*>;
    return *states;
}

ConnectionState* stateOf(sqlite3_context* ctx)
{
    return static_cast<ConnectionState*>(sqlite3_user_data(ctx));
}

// Owned by one of the registered functions; freed when the connection closes or the
// procedures are registered again.
void destroyState(void* p)
{
    auto* state = static_cast<ConnectionState*>(p);
    {
        std::lock_guard lock(g_statesMutex);
        auto& states = statesByConnection();
        for (auto it = states.begin(); it != states.end(); ++it) {
            if (it->second == state) {
                states.erase(it);
                break;
            }
        }
    }
    delete state;
}

// ---------------------------------------------------------------------------------------
// Small helpers over the C API.

QString textArg(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

void raise(sqlite3_context* ctx, const QString& message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

StatementHandle prepare(sqlite3* db, const char* sql)
{
    StatementHandle statement;
    if (prepareStatement(db, sql, -1, statement) != SQLITE_OK)
        throw SqliteError::lastOn(db);
    return statement;
}

void bindText(sqlite3_stmt* stmt, int index, const QString& value)
{
    if (value.isEmpty()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Steps once; true when a row is there.
bool step(sqlite3* db, sqlite3_stmt* stmt)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SqliteError::lastOn(db);
}

QString columnText(sqlite3_stmt* stmt, int column)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

void exec(sqlite3* db, const char* sql)
{
    SqliteText error;
    if (execute(db, sql, error) != SQLITE_OK)
        throw error ? SqliteError(sqlite3_extended_errcode(db), QString::fromUtf8(error.get())) : SqliteError::lastOn(db);
}

// ---------------------------------------------------------------------------------------
// Password storage: the program's password hash (db/PasswordHash.h), written out with its
// iteration count and salt so that a stored form stays valid whatever the count of new ones.

constexpr int kIterations = 60000;
const QString kStoredPrefix = QStringLiteral("PBKDF2.");

struct StoredForm {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// "PBKDF2.<iterations>.<salt hex>.<hash hex>" followed by ".~" when the password was sent
// scrambled. Letters, digits and dots only, apart from that mark.
std::optional<StoredForm> parseStored(const QString& value)
{
    if (!value.startsWith(kStoredPrefix))
        return std::nullopt;
    QStringList parts = value.mid(kStoredPrefix.size()).split(u'.');
    if (parts.size() == 4 && parts[3] == QString(QChar(kScrambleEscape)))
        parts.removeLast();
    if (parts.size() != 3)
        return std::nullopt;
    bool ok = false;
    StoredForm form;
    form.iterations = parts[0].toInt(&ok);
    const auto isHex = [](const QString& s) {
        for (QChar c : s)
            if (!c.isDigit() && !(c >= u'a' && c <= u'f'))
                return false;
        return !s.isEmpty() && s.size() % 2 == 0;
    };
    if (!ok || form.iterations < 1 || !isHex(parts[1]) || !isHex(parts[2]))
        return std::nullopt;
    form.salt = QByteArray::fromHex(parts[1].toLatin1());
    form.hash = QByteArray::fromHex(parts[2].toLatin1());
    if (form.hash.size() != db::kPasswordHashBytes)
        return std::nullopt;
    return form;
}

// A stored form for users that do not exist: checking a password against it costs the
// same rounds as against a real one. Its hash is random bytes rather than the hash of some
// password, so that making it costs nothing (the first logon of a run would otherwise
// hash twice) and no password matches it.
QString standInPasswordForm()
{
    const QByteArray salt = db::newSalt();
    const QByteArray hash = (db::newSalt() + db::newSalt()).left(db::kPasswordHashBytes);
    return kStoredPrefix + QString::number(kIterations) + u'.' + QString::fromLatin1(salt.toHex()) + u'.'
        + QString::fromLatin1(hash.toHex());
}

// ---------------------------------------------------------------------------------------
// Reading the suite's tables.

struct UserRow {
    QString code;
    QString storedPassword;
    QString active;   // ATIVO_FLAG
    bool pastValidity = false;
};

std::optional<UserRow> readUser(sqlite3* db, const QString& code)
{
    // Codes are kept in upper case; a code typed in another case still names its user.
    StatementHandle s = prepare(db,
        "SELECT USU_CODIGO, SENHA, ATIVO_FLAG,"
        "       DATA_VALIDADE IS NOT NULL AND date(DATA_VALIDADE) < date('now', 'localtime')"
        "  FROM TVK_USUARIO WHERE USU_CODIGO = ?1 OR USU_CODIGO = upper(?1)"
        " ORDER BY USU_CODIGO = ?1 DESC LIMIT 1");
    bindText(s.get(), 1, code);
    if (!step(db, s.get()))
        return std::nullopt;
    UserRow row;
    row.code = columnText(s.get(), 0);
    row.storedPassword = columnText(s.get(), 1);
    row.active = columnText(s.get(), 2);
    row.pastValidity = sqlite3_column_int(s.get(), 3) != 0;
    return row;
}

long long nextSequenceValue(sqlite3* db, const char* name)
{
    StatementHandle up = prepare(db,
        "UPDATE ORA_SEQUENCES SET LAST_VALUE = LAST_VALUE + INCREMENT_BY WHERE NAME = ?1");
    sqlite3_bind_text(up.get(), 1, name, -1, SQLITE_STATIC);
    step(db, up.get());
    if (sqlite3_changes(db) != 1)
        throw SqliteError(SQLITE_ERROR, QStringLiteral("sequence %1 does not exist").arg(QString::fromLatin1(name)));
    StatementHandle get = prepare(db, "SELECT LAST_VALUE FROM ORA_SEQUENCES WHERE NAME = ?1");
    sqlite3_bind_text(get.get(), 1, name, -1, SQLITE_STATIC);
    step(db, get.get());
    return sqlite3_column_int64(get.get(), 0);
}

struct ConnectionRequest {
    QString user, system, menu, identifier, computer;
    long long sessionId = 0;
};

long long writeConnection(sqlite3* db, const ConnectionRequest& r)
{
    const long long id = nextSequenceValue(db, "TVK_SEQ_CONEXAO");
    StatementHandle ins = prepare(db,
        "INSERT INTO TVK_CONEXAO (CONEXAOID, SESSIONID, USU_CODIGO, SIS_CODIGO, MNU_CODIGO,"
        " IDENTIFICADOR, MAQUINA, DH_CONEXAO)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, datetime('now', 'localtime'))");
    sqlite3_bind_int64(ins.get(), 1, id);
    bindText(ins.get(), 2, QString::number(r.sessionId));
    bindText(ins.get(), 3, r.user);
    bindText(ins.get(), 4, r.system);
    bindText(ins.get(), 5, r.menu);
    bindText(ins.get(), 6, r.identifier);
    bindText(ins.get(), 7, r.computer);
    step(db, ins.get());
    StatementHandle last = prepare(db,
        "UPDATE TVK_USUARIO SET DH_ULTIMO_LOGIN = datetime('now', 'localtime') WHERE USU_CODIGO = ?1");
    bindText(last.get(), 1, r.user);
    step(db, last.get());
    return id;
}

// Writes the connection in a transaction of its own, as the server's procedure does before
// it answers with an error: the caller's statement fails, the registration stays.
long long registerConnection(sqlite3* caller, const ConnectionRequest& r)
{
    const char* file = sqlite3_db_filename(caller, "main");
    const bool ownConnectionPossible = file && *file
        && sqlite3_txn_state(caller, "main") != SQLITE_TXN_WRITE;
    if (!ownConnectionPossible)
        return writeConnection(caller, r);

    ConnectionHandle own;
    if (openConnection(QByteArray(file), SQLITE_OPEN_READWRITE, own) != SQLITE_OK)
        throw SqliteError::lastOn(own.get());
    sqlite3_busy_timeout(own.get(), 5000);
    registerSuiteProcedures(own.get());
    exec(own.get(), "BEGIN IMMEDIATE");
    try {
        const long long id = writeConnection(own.get(), r);
        exec(own.get(), "COMMIT");
        return id;
    } catch (...) {
        sqlite3_exec(own.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// ---------------------------------------------------------------------------------------
// The procedures.

void conectaUsuario(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const QString user = textArg(argv[0]);
    const QString password = textArg(argv[1]);
    const QString refused = QStringLiteral("ORA-20002: Usuário ou senha inválidos.");
    try {
        const std::optional<UserRow> row = user.isEmpty() ? std::nullopt : readUser(db, user);
        // An unknown user costs as much as a wrong password, and reads the same.
        static const QString unknownUser = standInPasswordForm();
        const bool matches = row ? passwordMatches(password, row->storedPassword)
                                 : (passwordMatches(password, unknownUser), false);
        if (!row || !matches) {
            raise(ctx, refused);
            return;
        }
        if (row->active != u"S") {
            raise(ctx, QStringLiteral("ORA-20003: Usuário desativado. Contate seu usuário administrador para reativação."));
            return;
        }
        if (row->pastValidity) {
            raise(ctx, QStringLiteral("ORA-20004: Usuário com data de validade expirada. Contate seu usuário administrador."));
            return;
        }
        ConnectionRequest request{row->code, textArg(argv[2]), textArg(argv[3]),
                                  textArg(argv[4]), textArg(argv[5]), stateOf(ctx)->sessionId};
        const long long id = registerConnection(db, request);
        raise(ctx, QStringLiteral("ORA-20001: /TIPO=U /SOFTKILL=N /SESSIONID=%1 /CONEXAO=%2")
                       .arg(request.sessionId)
                       .arg(id));
    } catch (const SqliteError& f) {
        // A value longer than its column (an identifier from the command line) fails the
        // call as the server fails it, not as an answer of the procedure.
        const ServerError mapped = mapSqliteError(db, f, 0, false, false, false);
        if (mapped.number == 12899)
            raise(ctx, mapped.text);
        else
            raise(ctx, QStringLiteral("ORA-20009: Erro ao registrar a conexão do usuário: %1").arg(f.message()));
    }
}

void validaSenha(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const QString user = textArg(argv[0]);
    const QString password = textArg(argv[1]);
    try {
        const std::optional<UserRow> row = user.isEmpty() ? std::nullopt : readUser(db, user);
        if (!row) {
            raise(ctx, QStringLiteral("ORA-20002: Usuário não cadastrado."));
            return;
        }
        if (password.isEmpty()) {
            raise(ctx, QStringLiteral("ORA-20020: A senha não pode ser vazia."));
            return;
        }
        if (password.compare(row->code, Qt::CaseInsensitive) == 0) {
            raise(ctx, QStringLiteral("ORA-20022: A senha não pode ser igual ao código do usuário."));
            return;
        }
        StatementHandle policy = prepare(db,
            "SELECT QTD_MIN_REUSO_SENHA FROM TVK_PARAMETRO_SEGURANCA WHERE IND_ATIVO = 'S'"
            " ORDER BY ID LIMIT 1");
        const int reuse = step(db, policy.get()) ? sqlite3_column_int(policy.get(), 0) : 0;
        if (reuse > 0) {
            // The current password and the ones before it, newest first.
            StatementHandle history = prepare(db,
                "SELECT SENHA FROM TVK_USUARIO_SENHA WHERE USU_CODIGO = ?1 AND SENHA IS NOT NULL"
                " ORDER BY DH_INCLUSAO DESC, ID DESC LIMIT ?2");
            bindText(history.get(), 1, row->code);
            sqlite3_bind_int(history.get(), 2, reuse);
            bool used = passwordMatches(password, row->storedPassword);
            while (!used && step(db, history.get()))
                used = passwordMatches(password, columnText(history.get(), 0));
            if (used) {
                raise(ctx, QStringLiteral("ORA-20021: Senha já utilizada nas últimas %1 trocas. Escolha outra senha.")
                               .arg(reuse));
                return;
            }
        }
        sqlite3_result_int(ctx, 1);
    } catch (const SqliteError& f) {
        raise(ctx, QStringLiteral("ORA-20029: Erro ao validar a senha: %1").arg(f.message()));
    }
}

void segurancaDesativada(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3* db = sqlite3_context_db_handle(ctx);
    try {
        StatementHandle s = prepare(db,
            "SELECT VALOR FROM TVK_PARAMETRO_SISTEMA WHERE NOME = 'SEGURANCA_DESATIVADA'");
        // Security stays on unless the switch says otherwise.
        const bool off = step(db, s.get()) && columnText(s.get(), 0) == u"S";
        sqlite3_result_text(ctx, off ? "S" : "N", 1, SQLITE_STATIC);
    } catch (const SqliteError& f) {
        raise(ctx, f.message());
    }
}

void pkgDisable(sqlite3_context* ctx, int, sqlite3_value**)
{
    stateOf(ctx)->userGuardOn = false;
    sqlite3_result_null(ctx);
}

void pkgEnable(sqlite3_context* ctx, int, sqlite3_value**)
{
    stateOf(ctx)->userGuardOn = true;
    sqlite3_result_null(ctx);
}

void pkgGuardOn(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_int(ctx, stateOf(ctx)->userGuardOn ? 1 : 0);
}

void hashSenha(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString stored = storedPasswordForm(textArg(argv[0]));
    stateOf(ctx)->lastStoredForm = stored;
    const QByteArray utf8 = stored.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Whether the value is the stored form this connection's TVK_HASH_SENHA has just made.
void senhaEHash(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    ConnectionState* state = stateOf(ctx);
    // The triggers write the stored form as it was made, or without its scramble mark for
    // a directory user.
    const QString& made = state->lastStoredForm;
    const QString value = textArg(argv[0]);
    const QString mark = QStringLiteral(".") + QChar(kScrambleEscape);
    const bool own = !made.isEmpty() && (value == made || (made.endsWith(mark) && value == made.chopped(2)));
    if (own)
        state->lastStoredForm.clear();
    sqlite3_result_int(ctx, own ? 1 : 0);
}

} // namespace

QString storedPasswordForm(const QString& password)
{
    const QByteArray salt = newSalt();
    const QByteArray hash = passwordHash(password, salt, kIterations);
    QString stored = kStoredPrefix + QString::number(kIterations) + u'.'
        + QString::fromLatin1(salt.toHex()) + u'.' + QString::fromLatin1(hash.toHex());
    if (password.contains(QChar(kScrambleEscape)))
        stored += u'.' + QString(QChar(kScrambleEscape));
    return stored;
}

bool isStoredPasswordForm(const QString& value)
{
    return parseStored(value).has_value();
}

bool passwordMatches(const QString& offered, const QString& stored)
{
    const std::optional<StoredForm> form = parseStored(stored);
    if (!form || offered.isEmpty())
        return false;
    return sameHash(passwordHash(offered, form->salt, form->iterations), form->hash);
}

namespace {

int registerSuiteProcedures(sqlite3* connection)
{
    auto* state = new ConnectionState;
    struct Fn {
        const char* name;
        int args;
        void (*call)(sqlite3_context*, int, sqlite3_value**);
        bool usedByTriggers;
    };
    static const Fn functions[] = {
        {"TVK_USUARIO_PKG_GUARDA_ATIVA", 0, pkgGuardOn, true},   // owns the state: first
        {"TVK_CONECTA_USUARIO", 6, conectaUsuario, false},
        {"TVK_VALIDA_SENHA", 2, validaSenha, false},
        {"TVK_SEGURANCA_DESATIVADA", 0, segurancaDesativada, false},
        {"TVK_USUARIO_PKG_DISABLE", 0, pkgDisable, false},
        {"TVK_USUARIO_PKG_ENABLE", 0, pkgEnable, false},
        {"TVK_HASH_SENHA", 1, hashSenha, true},
        {"TVK_SENHA_E_HASH", 1, senhaEHash, true},
    };
    bool first = true;
    for (const Fn& f : functions) {
        // Functions the schema's triggers call must be allowed there even when the
        // connection does not trust the schema.
        const int flags = SQLITE_UTF8 | (f.usedByTriggers ? SQLITE_INNOCUOUS : SQLITE_DIRECTONLY);
        const int rc = sqlite3_create_function_v2(connection, f.name, f.args, flags, state,
                                                  f.call, nullptr, nullptr,
                                                  first ? destroyState : nullptr);
        if (rc != SQLITE_OK)
            return rc; // the state is freed by its owner's destructor, which has run
        first = false;
    }
    std::lock_guard lock(g_statesMutex);
    statesByConnection()[connection] = state;
    return SQLITE_OK;
}

// The connection-opened hook: the procedures, then the session number they answer with.
int registerOnOpenedConnection(sqlite3* connection, long long sessionId)
{
    const int rc = registerSuiteProcedures(connection);
    if (rc == SQLITE_OK)
        setSessionId(connection, sessionId);
    return rc;
}

} // namespace

void installSuiteProcedures()
{
    db::sqlite::addConnectionOpenedHook(&registerOnOpenedConnection);
}

void setSessionId(sqlite3* connection, long long sessionId)
{
    std::lock_guard lock(g_statesMutex);
    auto& states = statesByConnection();
    auto it = states.find(connection);
    if (it != states.end())
        it->second->sessionId = sessionId;
}

} // namespace kalmor::suite
