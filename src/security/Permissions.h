#pragma once
// What the suite lets the user do in this module, and whether the suite's security is on.
//
// The menu passes the user's permissions in the SEG parameter of the command line: its
// 2nd, 3rd and 4th characters are "S" when the user may insert, update and delete records
// (any other character, lower-case "s" included, means no). The program only obeys them.

#include <QString>

namespace kalmor {

// Sets CanInsert, CanUpdate and CanDelete from SEG.
void ReadSegPermissions();
// The same rule on a SEG value.
void ReadSegPermissions(const QString& seg);

bool CanInsert();
bool CanUpdate();
bool CanDelete();

// The value of the server's switch tvk_seguranca_desativada: "S" when the suite's security
// is off (logins skip the password policy), "N" when on.
QString SecurityDisabled();
void setSecurityDisabled(const QString& value);

// Reads the switch into SecurityDisabled(). True when it was read. Without a row the value
// stays as it was; on any failure (no session yet, no such function in the database) it
// becomes "S". Never shows anything.
bool ReadSecurityDisabled();

} // namespace kalmor
