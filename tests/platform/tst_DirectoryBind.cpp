// The directory bind against a real slapd on loopback (scripts/ldap-server.sh, started by
// the test command): who may bind, and that the password goes only over a checked TLS
// connection. The server itself refuses a simple bind over a clear connection, so every
// accepted bind below also proves that TLS was in use.

#include "platform/DirectoryBind.h"

#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kalmor;

namespace {

QString env(const char* name) { return qEnvironmentVariable(name); }

// A TCP port on loopback that accepts connections (the kernel completes them) and never
// says a word: a directory server that hangs.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(m_fd, 4) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A loopback port nobody listens on.
int closedPort()
{
    SilentServer probe;
    return probe.port(); // closed again when probe goes
}

} // namespace

class tst_DirectoryBind : public QObject {
    Q_OBJECT

private slots:
    void bindNameFromPattern_data();
    void bindNameFromPattern();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void bindAgainstServer_data();
    void bindAgainstServer();
    void serverThatDoesNotAnswerSaysNo_data();
    void serverThatDoesNotAnswerSaysNo();
};

void tst_DirectoryBind::bindNameFromPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("name");
    QTest::newRow("principal name") << "%u@%d" << "ANA" << "ANA@empresa.local";
    QTest::newRow("distinguished name") << "uid=%u,ou=people,dc=x" << "ana" << "uid=ana,ou=people,dc=x";
    QTest::newRow("comma cannot add a component") << "uid=%u,ou=people,dc=x" << "ana,ou=admins"
                                                   << "uid=ana\\,ou\\=admins,ou=people,dc=x";
    QTest::newRow("plus, quotes, angle brackets") << "cn=%u" << "a+b\"<c>;" << "cn=a\\+b\\\"\\<c\\>\\;";
    QTest::newRow("leading hash and blanks") << "cn=%u" << "#a b " << "cn=\\#a b\\ ";
    QTest::newRow("backslash and NUL") << "cn=%u" << QStringView(u"a\\b\0c", 5).toString() << "cn=a\\\\b\\00c";
    QTest::newRow("accents kept") << "%u@%d" << "JOÃO" << "JOÃO@empresa.local";
    QTest::newRow("percent sign") << "%u%%x" << "A" << "A%x";
}

void tst_DirectoryBind::bindNameFromPattern()
{
    // Guards against a typed user code that changes which directory entry is bound.
    QFETCH(QString, pattern);
    QFETCH(QString, user);
    QTEST(directoryBindName(pattern, user, QStringLiteral("empresa.local")), "name");
}

void tst_DirectoryBind::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("bindName");
    QTest::addColumn<QString>("password");
    // The silent server would hold these for the whole timeout if they reached the network.
    QTest::newRow("empty password: an anonymous bind") << "ldaps://127.0.0.1:%1" << "uid=ana" << "";
    QTest::newRow("empty bind name") << "ldaps://127.0.0.1:%1" << " " << "segredo";
    QTest::newRow("local socket") << "ldapi://%2Frun%2Fslapd" << "uid=ana" << "segredo";
    QTest::newRow("other scheme") << "http://127.0.0.1:%1" << "uid=ana" << "segredo";
    QTest::newRow("no host") << "ldap://" << "uid=ana" << "segredo";
}

void tst_DirectoryBind::refusedBeforeAnythingIsSent()
{
    // Guards against an anonymous bind taken as a login, and against any address that is
    // not a TLS-capable LDAP server.
    QFETCH(QString, address);
    QFETCH(QString, bindName);
    QFETCH(QString, password);
    SilentServer silent;
    DirectoryServer server;
    server.address = address.contains(QStringLiteral("%1")) ? address.arg(silent.port()) : address;
    server.timeoutSeconds = 60;
    const DirectoryBindResult result = bindToDirectory(server, bindName, password);
    QVERIFY(!result.accepted);
    QVERIFY(!result.reason.isEmpty());
}

void tst_DirectoryBind::bindAgainstServer_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("ca");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    const QString password = env("KALMOR_TEST_LDAP_PASSWORD");
    const QString ldap = env("KALMOR_TEST_LDAP");
    const QString ldaps = env("KALMOR_TEST_LDAPS");
    const QString ca = env("KALMOR_TEST_LDAP_CA");
    const QString other = env("KALMOR_TEST_LDAP_OTHER_CA");
    QTest::newRow("StartTLS: right password") << ldap << ca << "ana" << password << true;
    QTest::newRow("LDAPS: right password") << ldaps << ca << "ANA" << password << true;
    QTest::newRow("wrong password") << ldap << ca << "ana" << password + QStringLiteral("x") << false;
    QTest::newRow("password in another case") << ldaps << ca << "ana" << password.toLower() << false;
    QTest::newRow("locked user") << ldap << ca << "bruno" << password << false;
    QTest::newRow("unknown user") << ldaps << ca << "carla" << password << false;
    QTest::newRow("StartTLS: certificate of another authority") << ldap << other << "ana" << password << false;
    QTest::newRow("LDAPS: certificate of another authority") << ldaps << other << "ana" << password << false;
    QTest::newRow("StartTLS: system authorities only") << ldap << "" << "ana" << password << false;
}

void tst_DirectoryBind::bindAgainstServer()
{
    // Guards against a refused user let in, and against a bind whose certificate was not
    // checked (a server that is not the one configured would receive the password).
    if (env("KALMOR_TEST_LDAP").isEmpty())
        QSKIP("no directory server: KALMOR_TEST_LDAP is not set (scripts/test.sh starts one)");
    QFETCH(QString, address);
    QFETCH(QString, ca);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    DirectoryServer server;
    server.address = address;
    server.caFile = ca;
    server.timeoutSeconds = 5;
    const DirectoryBindResult result =
        bindToDirectory(server, directoryBindName(env("KALMOR_TEST_LDAP_BIND"), user, QString()), password);
    QVERIFY2(result.accepted == accepted, qPrintable(result.reason));
    QVERIFY(!result.reason.contains(password) || password.isEmpty());
}

void tst_DirectoryBind::serverThatDoesNotAnswerSaysNo_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("nobody listens") << QStringLiteral("ldap://127.0.0.1:%1").arg(closedPort());
    QTest::newRow("StartTLS never answered") << QStringLiteral("ldap://127.0.0.1:%1");
    QTest::newRow("TLS handshake never answered") << QStringLiteral("ldaps://127.0.0.1:%1");
}

void tst_DirectoryBind::serverThatDoesNotAnswerSaysNo()
{
    // Guards against a login window that hangs for ever on a silent directory server.
    QFETCH(QString, address);
    SilentServer silent;
    DirectoryServer server;
    server.address = address.contains(QStringLiteral("%1")) ? address.arg(silent.port()) : address;
    server.timeoutSeconds = 1;
    const DirectoryBindResult result = bindToDirectory(server, QStringLiteral("uid=ana"), QStringLiteral("segredo"));
    QVERIFY(!result.accepted);
}

QTEST_GUILESS_MAIN(tst_DirectoryBind)
#include "tst_DirectoryBind.moc"
