#pragma once
// The program's one database session: the session object (OraSession) and the database
// object opened from it (OraDatabase). Every statement of the program runs on them.
// No object means no session.
//
// A database object belongs to the session it was opened from (the session's
// transaction covers it), so replacing or releasing the session releases the database
// object too.

#include "db/Database.h"
#include "db/Session.h"

#include <memory>

namespace kalmor {

// nullptr when there is none.
db::Session* OraSession();
db::Database* OraDatabase();

// The same objects for a routine that needs them: throws VbError 91 (object not set)
// when there is none, as calling a member of an unset object does.
db::Session& ldSession();
db::Database& ldDatabase();

// Makes session the program's session object; the database object of the previous
// session is released first.
void setOraSession(std::unique_ptr<db::Session> session);
// Makes database the program's database object (opened from OraSession()).
void setOraDatabase(std::unique_ptr<db::Database> database);

// Releases the database object (an open transaction is rolled back by the layer).
void releaseOraDatabase();
// Releases both objects.
void releaseOraSession();

} // namespace kalmor
