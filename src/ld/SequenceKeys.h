#pragma once
// Numeric keys of new rows, taken from database sequences just before the row is written
// (inside the insertion's transaction; a key taken by an insertion that is rolled back is
// not given back).

#include <QString>

namespace kalmor {

// The next value of the sequence (for example "OBR_SEQ_GERAL"), or 0 after reporting a
// failure: a server error in the server error window with the statement, anything else
// as a run-time error (module "LD.BAS"). A name that is not a plain (optionally
// owner-qualified) identifier is refused before any statement is built.
qint32 ldNextIdSeq(const QString& sequenceName);

} // namespace kalmor
