#pragma once
// Opens the engine connection for a database address: the one place that knows which
// engine serves which kind of address.

#include "db/DatabaseLocation.h"
#include "db/EngineConnection.h"

#include <memory>

namespace kalmor::db {

// Throws EngineFailure (1017, 1034, ...) when the connection cannot be opened.
std::unique_ptr<EngineConnection> openEngineConnection(const DatabaseAddress& address, const QString& user,
                                                       const QString& password, SessionContext* context);

} // namespace kalmor::db
