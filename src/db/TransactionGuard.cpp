#include "db/TransactionGuard.h"

#include <exception>
#include <utility>

namespace kalmor::db {

TransactionGuard::TransactionGuard(std::function<void()> rollback)
    : m_rollback(std::move(rollback)), m_errorsInFlight(std::uncaught_exceptions())
{
}

TransactionGuard::~TransactionGuard() noexcept(false)
{
    const std::function<void()> rollback = std::exchange(m_rollback, nullptr);
    if (!rollback)
        return;
    // Left by an error: a second one must not replace it (nor end the process).
    if (std::uncaught_exceptions() > m_errorsInFlight)
        rollBackQuietly(rollback);
    else
        rollback();
}

void TransactionGuard::rollBackQuietly(const std::function<void()>& rollback) noexcept
{
    if (!rollback)
        return;
    try {
        rollback();
    } catch (...) {
    }
}

} // namespace kalmor::db
