#pragma once
// The computer's name and the network domain of this workstation.

#include <QString>

namespace kalmor {

// The computer's (host) name: at most 255 characters, without trailing blanks or zero
// characters.
QString GetComputerNameText();

// The network domain this computer belongs to, or empty when it has none or on any
// failure: the DNS domain of its full host name, else the NIS domain.
QString GetWorkstationDomain();

namespace ComputerIdentity {

// The domain rule on the system's raw answers: the part after the first dot of the full
// host name; else the NIS domain unless it is empty or "(none)"; else empty.
QString domainFrom(const QString& fullHostName, const QString& nisDomain);

// Test support: stand in for the system's raw answers (the host name as the system
// would fill it into a buffer, the full host name and the NIS domain). A null text goes
// back to asking the system.
void setFixedAnswers(const QString& hostName, const QString& fullHostName = QString(),
                     const QString& nisDomain = QString());
void clearFixedAnswers();

} // namespace ComputerIdentity

} // namespace kalmor
