// The passwords of the command line blanked in the process's own argument memory, which
// the process list and /proc/PID/cmdline show to every user of the machine.

#include "app/ArgumentSecrets.h"
#include "app/ConnectString.h"

#include <QtTest>

#include <cstring>
#include <string>
#include <vector>

using namespace kalmor;

class tst_ArgumentSecrets : public QObject {
    Q_OBJECT

private slots:
    void passwordsLeaveTheArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("menu's command line")
            << QStringList{"/SEG=SSSSS13", "/U=KALMOR/Segredo1@demo", "/I=DEMO/Usuario1@0", "/MNU=OBR01"}
            << QStringList{"/SEG=SSSSS13", "/U=KALMOR/@demo", "/I=DEMO/@0", "/MNU=OBR01"};
        QTest::newRow("names in lower case") << QStringList{"/u=kalmor/x@demo", "/i=ana/y@7"}
                                             << QStringList{"/u=kalmor/@demo", "/i=ana/@7"};
        QTest::newRow("slash and at sign inside the password")
            << QStringList{"/U=KALMOR/p/w@rd@demo"} << QStringList{"/U=KALMOR/@rd@demo"};
        QTest::newRow("no database") << QStringList{"/I=DEMO/Usuario1"} << QStringList{"/I=DEMO/"};
        QTest::newRow("user alone") << QStringList{"/I=DEMO"} << QStringList{"/I=DEMO"};
        QTest::newRow("whole line in one argument")
            << QStringList{"/SEG=SSSSS13 /U=KALMOR/Segredo1@demo /I=DEMO/Usuario1@0"}
            << QStringList{"/SEG=SSSSS13 /U=KALMOR/@demo /I=DEMO/@0"};
        QTest::newRow("repeated parameter") << QStringList{"/U=A/one@x", "/U=B/two@y"}
                                            << QStringList{"/U=A/@x", "/U=B/@y"};
        QTest::newRow("scrambled line") << QStringList{"E3~x0abcdef", "/SEG=SSSSS13", "/U=K/z@d"}
                                        << QStringList{"E", "/SEG=SSSSS13", "/U=K/@d"};
        QTest::newRow("nothing secret") << QStringList{"/SEG=SSSSS13", "/LOG=S", "a/b@c"}
                                        << QStringList{"/SEG=SSSSS13", "/LOG=S", "a/b@c"};
    }

    // Guards against a password left readable in the argument memory (and against
    // blanking more than the password: the program's own copy is read before, but the
    // process list should still show which account and database the program uses).
    void passwordsLeaveTheArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        // One block of memory as the kernel lays the arguments out, each ending with zero.
        std::string block = "kalmor";
        block.push_back('\0');
        for (const QString& argument : arguments) {
            block += argument.toStdString();
            block.push_back('\0');
        }
        const std::string original = block;
        std::vector<char*> argv;
        for (std::size_t at = 0; at < block.size(); at += std::strlen(block.data() + at) + 1)
            argv.push_back(block.data() + at);
        HidePasswordsInArguments(int(argv.size()), argv.data());

        QCOMPARE(block.size(), original.size());
        QStringList result;
        for (std::size_t i = 1; i < argv.size(); ++i)
            result << QString::fromStdString(argv[i]);
        QCOMPARE(result, expected);
        // The freed bytes are zero: nothing of a password stays behind the end of an argument.
        for (std::size_t i = 1; i < argv.size(); ++i) {
            const char* end = argv[i] + std::strlen(argv[i]);
            const char* next = i + 1 < argv.size() ? argv[i + 1] : block.data() + block.size();
            for (const char* p = end; p < next; ++p)
                QCOMPARE(int(*p), 0);
        }
        // The account parameters still read with their user and database.
        const QString before = arguments.join(QLatin1Char(' '));
        const QString after = result.join(QLatin1Char(' '));
        if (!before.startsWith(QLatin1Char('E'))) {
            for (const QString& marker : {QStringLiteral("/U="), QStringLiteral("/I=")}) {
                QCOMPARE(ParseConnectString(marker, after).user, ParseConnectString(marker, before).user);
                QCOMPARE(ParseConnectString(marker, after).database, ParseConnectString(marker, before).database);
                QCOMPARE(ParseConnectString(marker, after).password, QString());
            }
        }
    }
};

QTEST_APPLESS_MAIN(tst_ArgumentSecrets)
#include "tst_ArgumentSecrets.moc"
