/*
 * Keeps this run's options in one function-local instance and pushes each new hint delay to the
 * hint timer.
 */
#include "lg/LibraryOptions.h"

#include "lg/Hints.h"

namespace kalmor {

LibraryOptions& lgOptions()
{
    static LibraryOptions options;
    return options;
}

void lgSetHintTimerDelay(int milliseconds)
{
    lgOptions().HintTimerDelay = qint16(qBound(0, milliseconds, 32767));
    lgSetHintTimerInterval(lgOptions().HintTimerDelay);
}

} // namespace kalmor
