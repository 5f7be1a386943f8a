#include "platform/DirectoryBind.h"

#include "platform/LdapOnDemand.h"

#include <QByteArray>
#include <QUrl>

#include <ldap.h>
#include <openldap.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace kalmor {

namespace {

struct LdapDeleter {
    void operator()(LDAP* ld) const { ldap_unbind_ext_s(ld, nullptr, nullptr); }
};
using LdapHandle = std::unique_ptr<LDAP, LdapDeleter>;

QString ldapText(int code) { return QString::fromUtf8(ldap_err2string(code)); }

DirectoryBindResult refused(const QString& reason) { return {false, reason}; }

using Clock = std::chrono::steady_clock;

// A TCP connection to host:port within the deadline; -1 when none could be made.
int connectWithin(const QString& host, int port, Clock::time_point deadline, QString& why)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found);
    if (lookup != 0) {
        why = QString::fromUtf8(gai_strerror(lookup));
        return -1;
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, &freeaddrinfo);
    why = QStringLiteral("Can't contact LDAP server");
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{fd, POLLOUT, 0};
            rc = left > 0 && ::poll(&p, 1, int(left)) == 1 ? 0 : -1;
            int error = 0;
            socklen_t length = sizeof error;
            if (rc == 0 && (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0))
                rc = -1;
        }
        if (rc == 0) {
            // Blocking again: libldap's own non-blocking handshake can spin without end
            // on a silent server; the watch below ends any wait instead.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            // And no single write waits beyond the deadline's length (the goodbye after a
            // bind comes after the watch).
            const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now()).count();
            const timeval limit{std::max<long>(1, long(left)), 0};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

// Shuts the connection down when the deadline passes before the work is done: every wait
// of the library on it then ends at once with an error.
class ConnectionWatch {
public:
    ConnectionWatch(int fd, Clock::time_point deadline)
        : m_thread([this, fd, deadline] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_until(lock, deadline, [this] { return m_finished; }))
                  ::shutdown(fd, SHUT_RDWR);
          })
    {
    }
    ~ConnectionWatch() { finish(); }
    // Stops the watch; afterwards the connection may be closed.
    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// A connection shut down under the library makes its next write fail with EPIPE, which
// would also raise SIGPIPE and end the program: the signal is held back in this thread
// while the bind runs, and dropped afterwards.
class SigpipeHeldBack {
public:
    SigpipeHeldBack()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~SigpipeHeldBack()
    {
        const timespec none{0, 0};
        while (sigtimedwait(&m_pipe, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigpipeHeldBack(const SigpipeHeldBack&) = delete;
    SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_previous;
};

} // namespace

QString directoryBindName(const QString& pattern, const QString& user, const QString& domain)
{
    QString escaped;
    for (qsizetype i = 0; i < user.size(); ++i) {
        const QChar c = user.at(i);
        if (c == QChar(u'\0')) {
            escaped += QStringLiteral("\\00");
            continue;
        }
        const bool special = QStringLiteral(",+\"\\<>;=").contains(c)
            || (i == 0 && (c == u' ' || c == u'#')) || (i == user.size() - 1 && c == u' ');
        if (special)
            escaped += u'\\';
        escaped += c;
    }
    QString name;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar what = pattern.at(i + 1);
            if (what == u'u' || what == u'd' || what == u'%') {
                name += what == u'u' ? escaped : what == u'd' ? domain : QStringLiteral("%");
                ++i;
                continue;
            }
        }
        name += c;
    }
    return name;
}

DirectoryBindResult bindToDirectory(const DirectoryServer& server, const QString& bindName,
                                    const QString& password)
{
    if (password.isEmpty())
        return refused(QStringLiteral("senha vazia"));
    if (bindName.trimmed().isEmpty())
        return refused(QStringLiteral("nome de acesso vazio"));

    const QUrl url(server.address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"ldap" && scheme != u"ldaps"))
        return refused(QStringLiteral("endereço do diretório inválido: %1").arg(server.address));
    const bool startTls = scheme == u"ldap";
    const int port = url.port(startTls ? 389 : 636);
    // Only scheme, host and port: a path or query in the setting means nothing here. The
    // host named here is the one the server's certificate must name.
    const QString address = scheme + QStringLiteral("://")
        + (url.host().contains(u':') ? u'[' + url.host() + u']' : url.host()) + u':' + QString::number(port);

    QString why;
    if (!loadLdap(&why))
        return refused(why);
    const SigpipeHeldBack heldBack;
    const auto deadline = Clock::now() + std::chrono::seconds(std::max(1, server.timeoutSeconds));
    const int fd = connectWithin(url.host(), port, deadline, why);
    if (fd < 0)
        return refused(why);

    LDAP* raw = nullptr;
    int rc = ldap_init_fd(fd, LDAP_PROTO_TCP, address.toUtf8().constData(), &raw);
    if (rc != LDAP_SUCCESS || !raw) {
        ::close(fd);
        return refused(ldapText(rc));
    }
    LdapHandle ld(raw); // owns the connection from here
    ConnectionWatch watch(fd, deadline);
    // A refused bind ends the connection before the library says goodbye on it, so that
    // a server that reads nothing cannot hold the goodbye either.
    const auto fail = [&](const QString& reason) {
        watch.finish();
        ::shutdown(fd, SHUT_RDWR);
        return refused(reason);
    };

    const int version = LDAP_VERSION3;
    const timeval limit{std::max(1, server.timeoutSeconds), 0};
    const int demand = LDAP_OPT_X_TLS_HARD;
    const int newContext = 0;
    const QByteArray caFile = server.caFile.toLocal8Bit();
    rc = ldap_set_option(ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
    if (rc == LDAP_SUCCESS)
        rc = ldap_set_option(ld.get(), LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    if (rc == LDAP_SUCCESS)
        rc = ldap_set_option(ld.get(), LDAP_OPT_TIMEOUT, &limit);
    // The handle's own TLS settings: whatever the system's ldap.conf or the environment
    // say, the certificate must check out.
    if (rc == LDAP_SUCCESS)
        rc = ldap_set_option(ld.get(), LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
    if (rc == LDAP_SUCCESS && !caFile.isEmpty())
        rc = ldap_set_option(ld.get(), LDAP_OPT_X_TLS_CACERTFILE, caFile.constData());
    if (rc == LDAP_SUCCESS)
        rc = ldap_set_option(ld.get(), LDAP_OPT_X_TLS_NEWCTX, &newContext);
    if (rc != LDAP_SUCCESS)
        return fail(ldapText(rc));

    rc = startTls ? ldap_start_tls_s(ld.get(), nullptr, nullptr) : ldap_install_tls(ld.get());
    if (rc != LDAP_SUCCESS)
        return fail(QStringLiteral("TLS: ") + ldapText(rc));

    QByteArray secret = password.toUtf8();
    berval credentials{ber_len_t(secret.size()), secret.data()};
    rc = ldap_sasl_bind_s(ld.get(), bindName.toUtf8().constData(), LDAP_SASL_SIMPLE, &credentials,
                          nullptr, nullptr, nullptr);
    secret.fill('\0');
    if (rc != LDAP_SUCCESS)
        return fail(ldapText(rc));
    watch.finish();
    return {true, QString()};
}

} // namespace kalmor
