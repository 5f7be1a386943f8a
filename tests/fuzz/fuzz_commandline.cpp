// The command line comes from whoever starts the program. The input is the program's
// arguments, one per line. Properties:
// - a parameter's value is a part of the line and holds no blank, and the line holds
//   "/NAME=" followed by it;
// - the parts of an account parameter hold no blank, the user no "/", the password no "@";
// - after the passwords are blanked in the argument memory, the account parameters that
//   the program reads there have no password left, and keep their user and database;
//   a scrambled line keeps nothing of its scrambled part; no password the program read
//   is left anywhere in the arguments.

#include "FuzzCheck.h"

#include "app/ArgumentSecrets.h"
#include "app/ConnectString.h"
#include "util/CommandLine.h"
#include "util/CommandParameter.h"
#include "util/StringLib.h"

#include <cstring>
#include <string>
#include <vector>

using namespace kalmor;

namespace {

void parameterIsPartOfLine(const QString& name, const QString& line)
{
    const QString value = LeParametroEmString(name, line);
    FUZZ_CHECK(!value.contains(u' '));
    if (!value.isEmpty())
        FUZZ_CHECK(line.contains(u'/' + name + u'=' + value, Qt::CaseInsensitive));
    CommandLine::setText(line);
    FUZZ_CHECK(GetCommandParameter(name) == value);
}

void accountPartsAreClean(const ConnectParts& parts)
{
    for (const QString* part : {&parts.user, &parts.password, &parts.database})
        FUZZ_CHECK(!part->contains(u' '));
    FUZZ_CHECK(!parts.user.contains(u'/'));
    FUZZ_CHECK(!parts.password.contains(u'@'));
}

QString joined(const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromUtf8(argument.c_str());   // as the program reads them
    CommandLine::setFromArguments(list);
    return CommandLine::text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString line = fuzz::text(data, size);
    for (const char* name : {"U", "I", "SEG", "LOG", "SQLTRACE"})
        parameterIsPartOfLine(QString::fromLatin1(name), line);
    // A name taken from the input itself: everything up to the first blank.
    parameterIsPartOfLine(line.section(u' ', 0, 0).left(8), line);
    accountPartsAreClean(ParseConnectString(QStringLiteral("/U="), line));
    accountPartsAreClean(ParseConnectString(QStringLiteral("/I="), line));
    (void)AccountCommandLine(line);

    // The arguments, each with room for the terminating zero, after the program's name.
    std::vector<std::string> arguments{"kalmor"};
    for (const QByteArray& argument : fuzz::bytes(data, size).split('\n'))
        arguments.emplace_back(argument.constData(), qstrnlen(argument.constData(), argument.size()));
    const QString before = joined(arguments);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    HidePasswordsInArguments(int(arguments.size()), argv.data());
    for (std::string& argument : arguments)
        argument.resize(std::strlen(argument.c_str()));
    const QString after = joined(arguments);

    const ConnectParts account = ParseConnectString(QStringLiteral("/U="), AccountCommandLine(before));
    const ConnectParts suiteUser = ParseConnectString(QStringLiteral("/I="), AccountCommandLine(before));
    for (const QString& password : {account.password, suiteUser.password})
        FUZZ_CHECK(password.isEmpty() || !after.contains(password) || before.count(password) > 1
                   || before.startsWith(u'E'));
    if (before.startsWith(u'E')) {
        FUZZ_CHECK(after.section(u' ', 0, 0) == QStringLiteral("E"));
        return 0;
    }
    for (const char* name : {"/U=", "/I="}) {
        const QString marker = QString::fromLatin1(name);
        const ConnectParts was = ParseConnectString(marker, before);
        const ConnectParts is = ParseConnectString(marker, after);
        FUZZ_CHECK(is.password.isEmpty());
        // The same parameter when nothing before it changed (else the one read before may
        // have sat inside another parameter's password).
        const qsizetype wasAt = before.indexOf(marker, 0, Qt::CaseInsensitive);
        const qsizetype isAt = after.indexOf(marker, 0, Qt::CaseInsensitive);
        if (wasAt >= 0 && wasAt == isAt && before.left(wasAt) == after.left(isAt)) {
            FUZZ_CHECK(is.user == was.user);
            // A value holding another parameter loses that one's password too.
            const QString value = before.mid(wasAt + marker.size()).section(u' ', 0, 0);
            if (!value.contains(QStringLiteral("/U="), Qt::CaseInsensitive)
                && !value.contains(QStringLiteral("/I="), Qt::CaseInsensitive))
                FUZZ_CHECK(is.database == was.database);
        }
    }
    return 0;
}
