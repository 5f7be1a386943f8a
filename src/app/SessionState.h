#pragma once
// The program-wide state of the one database session and the one suite user of this run.
// Plain data: the routines that open, reopen and close the session live elsewhere and
// read and write these fields. The session objects themselves (OraSession, OraDatabase)
// belong to the data access layer.

#include <QString>

namespace kalmor {

// The suite user of this run.
struct SuiteUser {
    QString Code;         // user code; upper case when it comes from the login window
    QString Password;     // as typed or given
    QString SessionId;    // the server session number, as text
    QString ConnectionId; // row of the user in the connections table, as text; "-1" without users
};

struct SessionState {
    QString DbUsername;       // database account of the session
    QString DbPassword;
    QString DbName;           // connect alias
    QString DbConnect;        // DbUsername + "/" + DbPassword
    QString SavedDbPassword;  // DbPassword as it was before the logon window opened
    bool SharedAccountLogin = false; // the account did not come from /U= (or failed)
    QString ChosenDataSource; // data source chosen in this run; empty until chosen
    SuiteUser SessionUser;
    QString SqlText;          // statement most recently built by session and security routines
    bool DirectoryLoginActive = false; // this login goes through the network directory
};

// The one session state of the program.
SessionState& session();

// Back to the state at start (tests, and a fresh start-up within one process).
void resetSession();

} // namespace kalmor
