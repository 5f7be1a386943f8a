/*
 * Holds the program's single session state as a function-local static; resetSession assigns a
 * fresh value to it.
 */
#include "app/SessionState.h"

namespace kalmor {

SessionState& session()
{
    static SessionState state;
    return state;
}

void resetSession() { session() = SessionState{}; }

} // namespace kalmor
