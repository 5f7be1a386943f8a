#pragma once
// The last step of Main: showing the main window "Obrigações por Estabelecimento". The
// program then lives as long as its windows do; closing the main window closes the session
// and ends the program (EndIfLaunchedFromMenu). "&Sobre..." opens the about window.

namespace kalmor {

void ShowMainWindow();

} // namespace kalmor
