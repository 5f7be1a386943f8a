/*
 * Keeps a process-wide list of hooks behind a mutex. Adding skips null pointers and pointers
 * already installed. Running copies the list under the lock, then calls each hook without holding
 * it.
 */
#include "db/sqlite/ConnectionOpenedHooks.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace kalmor::db::sqlite {

namespace {

std::mutex g_hooksMutex;

std::vector<ConnectionOpenedHook>& hooks()
{
    static std::vector<ConnectionOpenedHook> installed;
    return installed;
}

} // namespace

void addConnectionOpenedHook(ConnectionOpenedHook hook)
{
    std::lock_guard lock(g_hooksMutex);
    auto& installed = hooks();
    if (hook && std::find(installed.begin(), installed.end(), hook) == installed.end())
        installed.push_back(hook);
}

int runConnectionOpenedHooks(sqlite3* connection, long long sessionId)
{
    std::vector<ConnectionOpenedHook> installed;
    {
        std::lock_guard lock(g_hooksMutex);
        // A hook may therefore install other hooks without deadlock; those run only from the next
        // call on.
        installed = hooks();
    }
    for (ConnectionOpenedHook hook : installed) {
        const int rc = hook(connection, sessionId);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace kalmor::db::sqlite
