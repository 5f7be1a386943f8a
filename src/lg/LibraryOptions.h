#pragma once
// The form runtime's options for the current run. All four are 0 at every start: the
// options window sets them (and saves them to RURE.INI), nothing reads them back.

#include <QtGlobal>

namespace kalmor {

struct LibraryOptions {
    qint16 AutoCommit = 0;            // save pending changes without asking (0 / 1)
    qint16 CoordOnActivate = 0;       // stored only (0 / 1)
    qint16 CloseDetailsOnDisable = 0; // stored only (0 / 1)
    qint16 HintTimerDelay = 0;        // hint delay in ms; 0 = hints off after the first one
};

// The options of this run, read and written in place.
LibraryOptions& lgOptions();

// Sets HintTimerDelay and the hint timer's interval together, as confirming the options
// window does: the new delay (0 = hints off) applies from the next hint on.
void lgSetHintTimerDelay(int milliseconds);

} // namespace kalmor
