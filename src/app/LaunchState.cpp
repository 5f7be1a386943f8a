/*
 * Keeps the SEG value handed over by start-up, and ends the run when the main window unloads if
 * that value marks a menu launch.
 */
#include "app/LaunchState.h"

#include "app/SessionRoutines.h"
#include "util/ProgramEnd.h"

namespace kalmor {

namespace {
QString g_seg;
}

QString SegParameter() { return g_seg; }
bool LaunchedFromMenu() { return !g_seg.isEmpty(); }
void setSegParameter(const QString& seg) { g_seg = seg; }

void EndIfLaunchedFromMenu()
{
    if (!LaunchedFromMenu())
        return;
    CloseSession();
    EndProgram();
}

} // namespace kalmor
