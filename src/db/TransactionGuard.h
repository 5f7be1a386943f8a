#pragma once
// Rolls a transaction back unless it was committed: whatever way a scope is left, the work
// of a transaction that did not end well is undone.
//
//   connection.begin();
//   TransactionGuard transaction([&] { connection.rollback(); });
//   ... statements ...
//   connection.commit();
//   transaction.dismiss();
//
// When the scope is left by an error, a failure of the rollback itself is ignored: the
// error that left the scope is the one to report, and the server undoes the work anyway
// when the connection ends. When the scope is left normally, the rollback runs as any
// other call and its failure goes to the caller.
//
// The guard takes what undoes the transaction, so that the engine's connection, the admin
// code's raw file and the program's session transaction all use the same guard.

#include <functional>

namespace kalmor::db {

class TransactionGuard {
public:
    // rollback: what undoes the transaction.
    explicit TransactionGuard(std::function<void()> rollback);
    ~TransactionGuard() noexcept(false);
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Nothing to undo any more: the transaction was committed, or whoever ends it now is
    // not this scope.
    void dismiss() { m_rollback = nullptr; }

    // Runs rollback, ignoring its failure: for a connection that is closed or discarded,
    // where nothing is left to report to.
    static void rollBackQuietly(const std::function<void()>& rollback) noexcept;

private:
    std::function<void()> m_rollback;
    int m_errorsInFlight;
};

} // namespace kalmor::db
