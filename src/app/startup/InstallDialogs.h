#pragma once
// Connects the library routines of the lower layers to the standard dialogs that carry
// them out (the list of values window behind the list-of-values calls). The entry
// routine calls it once before any window opens.

namespace kalmor {

void InstallDialogs();

} // namespace kalmor
