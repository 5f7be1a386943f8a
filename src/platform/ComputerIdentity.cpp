/*
 * Gives the computer's host name and the workstation's network domain, either from the system or
 * from fixed answers that tests install. The three system helpers check the file-level optional
 * first; setFixedAnswers fills it and clearFixedAnswers empties it, so the system is asked again.
 * The domain comes from domainFrom on the full host name, which Unix may resolve via getaddrinfo,
 * and the NIS domain, which is read only on Linux.
 */
#include "platform/ComputerIdentity.h"

#include <QSysInfo>

#include <optional>

#if defined(Q_OS_UNIX)
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kalmor {

namespace {

struct FixedAnswers {
    QString hostName;
    QString fullHostName;
    QString nisDomain;
};
std::optional<FixedAnswers> g_fixed;

constexpr qsizetype kNameBuffer = 255;

QString systemHostName()
{
    // A null host name among the fixed answers falls back to the system, but the full host name
    // and NIS domain below are returned as fixed even when null.
    if (g_fixed && !g_fixed->hostName.isNull())
        return g_fixed->hostName;
    return QSysInfo::machineHostName();
}

QString systemFullHostName()
{
    if (g_fixed)
        return g_fixed->fullHostName;
#if defined(Q_OS_UNIX)
    const QByteArray host = QSysInfo::machineHostName().toLocal8Bit();
    // A host name that already holds a dot is taken as the full name, with no lookup.
    if (host.contains('.'))
        return QString::fromLocal8Bit(host);
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found)
        return QString();
    const QString canonical = found->ai_canonname ? QString::fromLocal8Bit(found->ai_canonname)
                                                  : QString();
    ::freeaddrinfo(found);
    return canonical;
#else
    return QString();
#endif
}

QString systemNisDomain()
{
    if (g_fixed)
        return g_fixed->nisDomain;
#if defined(Q_OS_LINUX)
    char buffer[256] = {};
    // One byte is kept back from the call, so the buffer always ends in a zero even when the name
    // fills it.
    if (::getdomainname(buffer, sizeof buffer - 1) != 0)
        return QString();
    return QString::fromLocal8Bit(buffer);
#else
    return QString();
#endif
}

} // namespace

QString GetComputerNameText()
{
    QString name = systemHostName().left(kNameBuffer);
    name.remove(QChar(u'\0'));
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

QString GetWorkstationDomain()
{
    return ComputerIdentity::domainFrom(systemFullHostName(), systemNisDomain());
}

namespace ComputerIdentity {

QString domainFrom(const QString& fullHostName, const QString& nisDomain)
{
    QString full = fullHostName.trimmed();
    while (full.endsWith(QLatin1Char('.')))
        full.chop(1);
    const qsizetype dot = full.indexOf(QLatin1Char('.'));
    // Example: "pc1.corp.example." loses its final dot, the first dot is at 3, and the answer is
    // "corp.example"; a leading dot or nothing after the dot falls through to the NIS domain.
    if (dot > 0 && dot + 1 < full.size())
        return full.mid(dot + 1);
    const QString nis = nisDomain.trimmed();
    if (nis.isEmpty() || nis == QStringLiteral("(none)"))
        return QString();
    return nis;
}

void setFixedAnswers(const QString& hostName, const QString& fullHostName, const QString& nisDomain)
{
    g_fixed = FixedAnswers{hostName, fullHostName, nisDomain};
}

void clearFixedAnswers() { g_fixed.reset(); }

} // namespace ComputerIdentity

} // namespace kalmor
