#include "startup/MainWindowStep.h"

#include "app/LaunchState.h"
#include "diag/frmlgAbout.h"
#include "obligations/frmKALMOR.h"

namespace kalmor {

void ShowMainWindow()
{
    // Not modal; the window deletes itself once its closing has been allowed.
    auto* window = new frmKALMOR;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setUnloadAction(&EndIfLaunchedFromMenu);
    window->setAboutWindowOpener(&frmlgAbout::showModal);
    window->show();
}

} // namespace kalmor
