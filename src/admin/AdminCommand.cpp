/*
 * Parses the admin command line and runs each subcommand against an SQLite file or a PostgreSQL
 * server, chosen by whether PATH looks like a server address. parse splits the arguments after the
 * command into positionals, value options and flags; requirePositional and number then check them,
 * and password reads each secret from its environment variable or from standard input. Every
 * command-line problem is thrown as UsageError, which runAdminCommand turns into exit code 2
 * followed by the usage text. VbError and other std::exception become exit code 1 with only the
 * message, and a completed command returns 0.
 */
#include "admin/AdminCommand.h"

#include "admin/DemoDatabase.h"
#include "admin/SchemaInstaller.h"
#include "admin/SuiteUsers.h"
#include "db/DatabaseLocation.h"
#include "db/sqlite/SqliteAdmin.h"
#include "util/VbError.h"
#include "util/Version.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace kalmor::admin {

namespace {

// Printed by --help and again after every UsageError, so a wrong command line always ends with the
// full list of forms.
const char* const kUsage =
    "uso (PATH: arquivo SQLite, ou endereço postgresql://... de um servidor PostgreSQL):\n"
    "  kalmor-db --help | --version\n"
    "  kalmor-db create PATH\n"
    "  kalmor-db add-account PATH USER\n"
    "  kalmor-db add-user PATH CODE [--name NAME] [--db-account USER] [--change-password]\n"
    "  kalmor-db passwd PATH CODE\n"
    "  kalmor-db seed PATH [--establishments N] [--obligations M]\n"
    "  kalmor-db demo [PATH] [--establishments N] [--obligations M]\n"
    "senhas: KALMOR_DB_PASSWORD (contas do banco), KALMOR_USER_PASSWORD (usuários do sistema),\n"
    "        ou digitadas no terminal sem eco\n";

// Kept apart from VbError so that only command-line mistakes are followed by the usage text and
// exit code 2.
struct UsageError {
    QString message;
};

// Positional arguments and --name value options.
struct Parsed {
    QStringList positional;
    QMap<QString, QString> options;
    QStringList flags;
};

// Any argument starting with "--" must appear in flagOptions or valueOptions, or it is rejected as
// unknown. A value option consumes the next argument whatever it looks like, so "--name --x" sets
// name to "--x". Repeating a value option keeps the last value, because QMap::insert replaces the
// earlier one. Arguments without "--", including "-h", keep their order in positional.
Parsed parse(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions)
{
    Parsed p;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith(u"--")) {
            if (flagOptions.contains(a)) {
                p.flags << a;
            } else if (valueOptions.contains(a)) {
                // The option is the last argument, so there is no value to take; for example
                // "add-user db.sqlite ANA --name".
                if (i + 1 >= args.size())
                    throw UsageError{QStringLiteral("falta o valor de %1").arg(a)};
                p.options.insert(a, args[++i]);
            } else {
                throw UsageError{QStringLiteral("opção desconhecida: %1").arg(a)};
            }
        } else {
            p.positional << a;
        }
    }
    return p;
}

// Both bounds are inclusive: demo passes 0 and 1 because its PATH is optional, and the other
// commands pass an exact count.
void requirePositional(const Parsed& p, qsizetype min, qsizetype max)
{
    if (p.positional.size() < min || p.positional.size() > max)
        throw UsageError{QStringLiteral("número de argumentos incorreto")};
}

// An absent option gives the fallback. A present one must parse as an int of at least 1, so "0",
// "-3" or "abc" are usage errors. The upper limits are checked later by seedDemoData.
int number(const Parsed& p, const QString& option, int fallback)
{
    if (!p.options.contains(option))
        return fallback;
    bool ok = false;
    const int n = p.options.value(option).toInt(&ok);
    if (!ok || n < 1)
        throw UsageError{QStringLiteral("%1 deve ser um número positivo").arg(option)};
    return n;
}

// The password from the environment, or typed on the terminal without echo.
QString password(const char* variable, const QString& prompt, QTextStream& err)
{
    // A variable that is set is returned as it is, with no prompt and no terminal handling.
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    // When standard input is not a terminal, no prompt is shown and echo is left alone; the line
    // is simply read from the pipe or file.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        err << prompt << Qt::flush;
        // The current settings are saved before echo is cleared so they can be restored
        // afterwards. TCSAFLUSH also discards any input typed ahead before the switch.
        tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        // Echo is restored before anything else. The newline is printed because the user's Enter
        // was not echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err << "\n" << Qt::flush;
    }
    // getline has already removed the '\n'; a trailing '\r' from CRLF input is stripped here, so
    // "abc\r" becomes "abc".
    QString typed = QString::fromLocal8Bit(line.c_str());
    if (typed.endsWith(u'\r'))
        typed.chop(1);
    // An empty line is a usage error whose message names the variable that could have supplied the
    // password.
    if (typed.isEmpty())
        throw UsageError{QStringLiteral("senha vazia (defina %1 ou digite-a)").arg(QLatin1String(variable))};
    return typed;
}

// An address as it may be printed: without a password.
QString serverName(const QString& address)
{
    QUrl url(address);
    url.setPassword(QString());
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("password"));
    url.setQuery(query);
    return url.toString();
}

void printCounts(QTextStream& out, const SeedCounts& c)
{
    out << "pessoas: " << c.persons << "\n"
        << "estabelecimentos: " << c.establishments << "\n"
        << "obrigações fiscais: " << c.obligations << "\n"
        << "vínculos: " << c.links << "\n"
        << "obrigações geradas: " << c.generated << "\n"
        << "permissões de estabelecimento: " << c.grants << "\n"
        << "usuários do sistema: " << c.users << "\n";
}

QString version()
{
    return QLatin1String(util::kVersionText);
}

// The first argument selects the command. The remaining arguments are parsed with only the options
// that command accepts, so an option belonging to another command is reported as unknown.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.isEmpty())
        throw UsageError{QStringLiteral("falta o comando")};
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);

    if (command == u"--help" || command == u"-h") {
        out << "kalmor-db: cria e administra bancos do KALMOR\n" << kUsage;
    } else if (command == u"--version") {
        out << "kalmor-db " << version() << "\n";
    } else if (command == u"create") {
        const Parsed p = parse(rest, {}, {});
        requirePositional(p, 1, 1);
        // A server address creates the database on PostgreSQL; any other PATH is treated as an
        // SQLite file.
        if (isServerAddress(p.positional[0]))
            createServerDatabase(p.positional[0]);
        else
            createSuiteDatabase(p.positional[0]);
        out << "banco criado: " << p.positional[0] << "\n";
    } else if (command == u"add-account") {
        const Parsed p = parse(rest, {}, {});
        requirePositional(p, 2, 2);
        // The secret is read before the database is touched, so a missing password stops the
        // command before any connection is made.
        const QString secret = password("KALMOR_DB_PASSWORD", QStringLiteral("Senha da conta %1: ").arg(p.positional[1]), err);
        if (isServerAddress(p.positional[0]))
            addServerAccount(p.positional[0], p.positional[1], secret);
        else
            db::sqlite::addAccount(p.positional[0], p.positional[1], secret);
        out << "conta criada: " << p.positional[1].toUpper() << "\n";
    } else if (command == u"add-user") {
        const Parsed p = parse(rest, {QStringLiteral("--name"), QStringLiteral("--db-account")},
                               {QStringLiteral("--change-password")});
        requirePositional(p, 2, 2);
        SuiteUser user;
        user.code = p.positional[1];
        user.name = p.options.value(QStringLiteral("--name"));
        user.dbAccount = p.options.value(QStringLiteral("--db-account"));
        // Passing --change-password stores the user with passwordActive set to false; without the
        // flag it stays true.
        user.passwordActive = !p.flags.contains(QStringLiteral("--change-password"));
        user.password = password("KALMOR_USER_PASSWORD", QStringLiteral("Senha do usuário %1: ").arg(user.code), err);
        addSuiteUser(p.positional[0], user);
        out << "usuário criado: " << user.code.toUpper();
        if (!user.dbAccount.isEmpty())
            out << " (conta própria do banco: " << user.dbAccount.toUpper() << ")";
        out << "\n";
    } else if (command == u"passwd") {
        const Parsed p = parse(rest, {}, {});
        requirePositional(p, 2, 2);
        const QString secret = password("KALMOR_USER_PASSWORD", QStringLiteral("Nova senha do usuário %1: ").arg(p.positional[1]), err);
        setSuitePassword(p.positional[0], p.positional[1], secret);
        out << "senha alterada: " << p.positional[1].toUpper() << "\n";
    } else if (command == u"seed" || command == u"demo") {
        // seed and demo share the size options. Any option left out keeps the default value of
        // SeedSize.
        const Parsed p = parse(rest, {QStringLiteral("--establishments"), QStringLiteral("--obligations")}, {});
        SeedSize size;
        size.establishments = number(p, QStringLiteral("--establishments"), size.establishments);
        size.obligations = number(p, QStringLiteral("--obligations"), size.obligations);
        QElapsedTimer timer;
        if (command == u"seed") {
            requirePositional(p, 1, 1);
            const QString userPassword = password("KALMOR_USER_PASSWORD", QStringLiteral("Senha dos usuários de demonstração: "), err);
            // The timer starts only after the password prompts, so the time spent typing is not
            // part of the reported time.
            timer.start();
            const SeedCounts counts = seedDemoData(p.positional[0], size, userPassword);
            printCounts(out, counts);
        } else {
            requirePositional(p, 0, 1);
            DemoSetup setup;
            // Without PATH, demo uses the default demo location. For a file target, its parent
            // directory is created first so the SQLite file can be opened.
            setup.path = p.positional.isEmpty() ? db::DatabaseLocation::demoDatabasePath() : p.positional[0];
            setup.size = size;
            if (!isServerAddress(setup.path))
                QDir().mkpath(QFileInfo(setup.path).absolutePath());
            setup.accountPassword = password("KALMOR_DB_PASSWORD", QStringLiteral("Senha da conta KALMOR: "), err);
            setup.userPassword = password("KALMOR_USER_PASSWORD", QStringLiteral("Senha dos usuários de demonstração: "), err);
            timer.start();
            const DemoCredentials c = createDemoDatabase(setup);
            // A server address is printed through serverName, so a password written in the URL
            // never reaches the output.
            out << "banco de demonstração: " << (isServerAddress(setup.path) ? serverName(setup.path) : setup.path) << "\n"
                << "conta do banco: " << c.account << " (senha de KALMOR_DB_PASSWORD)\n"
                << "usuários do sistema: " << c.suiteUsers.join(QStringLiteral(", "))
                << " (senha de KALMOR_USER_PASSWORD)\n";
            printCounts(out, c.counts);
        }
        out << "tempo: " << timer.elapsed() << " ms\n";
    } else {
        throw UsageError{QStringLiteral("comando desconhecido: %1").arg(command)};
    }
    return 0;
}

} // namespace

// On success only out needs flushing, because err is flushed in each handler. UsageError gives
// exit code 2, and VbError or any other std::exception gives 1; VbError is caught first so its
// description() is used.
int runAdminCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    try {
        const int rc = run(arguments, out, err);
        out.flush();
        return rc;
    } catch (const UsageError& e) {
        err << "kalmor-db: " << e.message << "\n" << kUsage << Qt::flush;
        return 2;
    } catch (const VbError& e) {
        err << "kalmor-db: " << e.description() << "\n" << Qt::flush;
        return 1;
    } catch (const std::exception& e) {
        err << "kalmor-db: " << e.what() << "\n" << Qt::flush;
        return 1;
    }
}

} // namespace kalmor::admin
