/*
 * Reports a successful start-up in a box naming the database, the account and the suite user, then
 * closes the session and ends the program, because no main window follows.
 */
#include "app/startup/MainWindowStep.h"

#include "app/ProgramTitle.h"
#include "app/SessionRoutines.h"
#include "app/SessionState.h"
#include "util/ProgramEnd.h"
#include "util/UserInterface.h"

namespace kalmor {

void ShowMainWindow()
{
    const SessionState& s = session();
    BoxRequest box;
    box.title = ProgramTitle();
    box.icon = BoxIcon::Information;
    // When SessionUser has no code, for example when no suite users exist, the box shows
    // "(nenhum)".
    QString user = s.SessionUser.Code.isEmpty() ? QStringLiteral("(nenhum)") : s.SessionUser.Code;
    box.text = QStringLiteral("Sessão aberta com o banco de dados %1 como %2.\n"
                              "Usuário do sistema: %3.\n\n"
                              "A janela principal ainda não faz parte desta versão; "
                              "a sessão será encerrada.")
                   .arg(s.DbName, s.DbUsername, user);
    userInterface().showBox(box);
    CloseSession();
    EndProgram();
}

} // namespace kalmor
