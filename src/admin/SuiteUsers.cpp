/*
 * Adds suite users to TVK_USUARIO of an SQLite file, sets their passwords, and reports how a
 * password is sent to either engine. Passwords go in as asSent returns them: scrambled with the
 * password seed when the first stored password holds the scramble's escape character, else
 * unchanged. A user with a database account first gets that account created, or its password
 * replaced, with a random password.
 */
#include "admin/SuiteUsers.h"

#include "admin/DemoData.h"
#include "admin/PostgresFile.h"
#include "admin/SqliteFile.h"
#include "app/TextScramble.h"
#include "db/sqlite/SqliteAdmin.h"
#include "util/VbError.h"

#include <QRandomGenerator>

namespace kalmor::admin {

namespace {

void requireCode(const QString& code)
{
    // The loop checks every character, so a leading or trailing blank also refuses the code.
    if (code.trimmed().isEmpty())
        throw VbError(VbErr::Automation, QStringLiteral("Código do usuário não informado"));
    for (QChar c : code)
        if (c.isSpace() || c == u'\'' || c == u'/')
            throw VbError(VbErr::Automation,
                          QStringLiteral("Código do usuário inválido: %1").arg(code));
}

template <typename File>
QString asSent(File& file, const QString& password)
{
    // Looks at one row in no set order; an empty table gives an empty string, so the password goes
    // unscrambled.
    const QString first = file.scalar(QStringLiteral("SELECT SENHA FROM TVK_USUARIO LIMIT 1")).toString();
    return first.contains(TextScramble::escapeCharacter())
        ? ScrambleText(password, TextScramble::kPasswordSeed)
        : password;
}

} // namespace

QString passwordAsSent(const QString& path, const QString& password)
{
    if (isServerAddress(path)) {
        PostgresFile file(path);
        return asSent(file, password);
    }
    SqliteFile file(path);
    return asSent(file, password);
}

QString randomAccountPassword()
{
    // 57 symbols without I, O, l, 0 and 1; each of the 24 characters is a uniform draw from the
    // system generator.
    static const QString alphabet =
        QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 24; ++i)
        password += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    return password;
}

void addSuiteUser(const QString& path, const SuiteUser& user)
{
    requireCode(user.code);
    const QString code = user.code.trimmed().toUpper();
    QString dbUser;
    QString dbPassword;
    // This runs before the code is checked, so a taken code still leaves the account with its new
    // random password.
    if (!user.dbAccount.isEmpty()) {
        dbUser = user.dbAccount.toUpper();
        dbPassword = randomAccountPassword();
        if (db::sqlite::accountNames(path).contains(dbUser))
            db::sqlite::changePassword(path, dbUser, dbPassword);
        else
            db::sqlite::addAccount(path, dbUser, dbPassword);
    }

    SqliteFile file(path);
    SqliteStatement exists = file.prepare(QStringLiteral("SELECT 1 FROM TVK_USUARIO WHERE USU_CODIGO = ?1"));
    if (exists.bind(1, code).next())
        throw VbError(VbErr::Automation, QStringLiteral("Usuário %1 já cadastrado").arg(code));
    SqliteStatement insert = file.prepare(QStringLiteral(
        "INSERT INTO TVK_USUARIO (USU_CODIGO, NOME, SENHA, DB_USERNAME, DB_PASSWORD,"
        " DH_ULTIMO_LOGIN, IND_SENHA_ATIVA)"
        " VALUES (?1, ?2, ?3, ?4, ?5, datetime('now', 'localtime'), ?6)"));
    insert.bind(1, code)
        .bind(2, user.name.isEmpty() ? code : user.name)
        .bind(3, asSent(file, user.password))
        .bind(4, dbUser)
        .bind(5, dbPassword)
        .bind(6, user.passwordActive ? QStringLiteral("S") : QStringLiteral("N"));
    insert.run();
}

void setSuitePassword(const QString& path, const QString& code, const QString& password)
{
    requireCode(code);
    if (password.isEmpty())
        throw VbError(VbErr::Automation, QStringLiteral("A senha não pode ser vazia"));
    SqliteFile file(path);
    SqliteStatement update = file.prepare(QStringLiteral(
        "UPDATE TVK_USUARIO SET SENHA = ?2, IND_SENHA_ATIVA = 'S' WHERE USU_CODIGO = ?1"));
    update.bind(1, code.trimmed().toUpper()).bind(2, asSent(file, password));
    update.run();
    // changes() counts rows touched by the last UPDATE on this connection; 0 means no user has
    // that code.
    if (file.scalar(QStringLiteral("SELECT changes()")).toInt() != 1)
        throw VbError(VbErr::Automation,
                      QStringLiteral("Usuário %1 não cadastrado").arg(code.trimmed().toUpper()));
}

} // namespace kalmor::admin
