/*
 * Gives the list-of-values calls the factory of the list of values window.
 */
#include "app/startup/InstallDialogs.h"

#include "dialogs/frmldLOV.h"
#include "ld/LovCalls.h"

namespace kalmor {

void InstallDialogs()
{
    setLovWindowFactory(frmldLOV::factory());
}

} // namespace kalmor
