/*
 * Maps each record state to a readable name and to the block controls it enables. Both switches
 * cover every enumerator, so the fallback return (an empty name, or every control off) is reached
 * only by a value outside the enum.
 */
#include "obligations/RecordState.h"

namespace kalmor {

QString recordStateName(RecordState state)
{
    switch (state) {
    case RecordState::Disabled:
        return QStringLiteral("Disabled");
    case RecordState::NoRecord:
        return QStringLiteral("NoRecord");
    case RecordState::DBRecord:
        return QStringLiteral("DBRecord");
    case RecordState::NewRecord:
        return QStringLiteral("NewRecord");
    }
    return QString();
}

BlockControls blockControlsFor(RecordState state)
{
    BlockControls c;
    switch (state) {
    case RecordState::Disabled:
        break;
    case RecordState::NoRecord:
        c.code = true;
        break;
    case RecordState::DBRecord:
        // A database row offers insert and delete but never save or undo; those two come only with
        // the changed flag.
        c.insert = true;
        c.remove = true;
        c.code = true;
        break;
    case RecordState::NewRecord:
        c.undo = true;
        c.code = true;
        break;
    }
    return c;
}

} // namespace kalmor
