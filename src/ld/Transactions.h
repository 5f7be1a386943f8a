#pragma once
// The one transaction of the session. A user operation that writes is one transaction:
//
//   if (!ldTransactionBegin()) return false;          // nothing to roll back
//   bool ok = ...writes...;                            // each reports its own failure
//   if (ok) ok = ldTransactionCommit();
//   if (!ok) ldTransactionRollBack();                  // once, after the report
//
// None of these throws (ProgramEnded aside): each reports its own failure.

namespace kalmor {

// Starts the transaction. False after reporting a failure (module "LD.BAS").
bool ldTransactionBegin();

// Commits it. A server error is shown in the server error window with no statement and
// position 0; any other failure as a run-time error. False after a failure: the
// transaction is still open and the caller rolls it back.
bool ldTransactionCommit();

// Rolls it back. When the rollback itself fails: the error report, the warning
// "Não foi possivel fazer Rollback - Cancelando Transação", and the transaction is
// discarded (DbResetTrans), so none stays pending.
void ldTransactionRollBack();

} // namespace kalmor
