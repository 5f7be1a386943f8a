#pragma once
// The last step of Main: showing the main window. Until the main window is part of the
// program, this step tells the user that start-up succeeded (account, database and suite
// user of the open session), then closes the session and ends the program.

namespace kalmor {

void ShowMainWindow();

} // namespace kalmor
