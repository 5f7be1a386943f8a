#pragma once
// Deterministic demo data: one Brazilian food company with its establishments across the
// country, the real fiscal obligations of Brazil (plus municipal ones to reach the size
// asked for), links between them, generated obligations for some links, the grants of
// the demo users, a notice of the day and a few more revisions. The same sizes always give
// the same rows.
//
// The demo users (see demoUsers()) are added by seedDemoData when missing; establishments
// are granted to each of them as demoUsers() describes.

#include <QString>
#include <QStringList>

namespace kalmor::admin {

struct SeedSize {
    int establishments = 200;
    int obligations = 300;
};

struct SeedCounts {
    qint64 persons = 0;
    qint64 establishments = 0;
    qint64 obligations = 0;
    qint64 links = 0;
    qint64 generated = 0;
    qint64 grants = 0;
    qint64 users = 0;
};

// Codes of the suite users of the demo, one for each state of an account at the login:
//   DEMO      every establishment;
//   GESTOR    the establishments of São Paulo state only;
//   and, with the first ten establishments each:
//   NOVATO    must change the password at the first login;
//   EXPIRADO  password expired 5 days ago;
//   AVISO     password expires in 5 days (the login warns);
//   INATIVO   no login for 120 days (the login deactivates the account);
//   BLOQUEADO deactivated after too many refused logins;
//   ANA       logs in through the network directory (password: the directory's).
// The limits are those of the default password policy.
QStringList demoUserCodes();

// Largest sizes accepted (a link table beyond these is not a demo any more).
inline constexpr int kMaxEstablishments = 1000000;
inline constexpr int kMaxObligations = 100000;

// Whether a database target names a PostgreSQL server (postgresql://...) rather than an
// SQLite file path.
bool isServerAddress(const QString& target);

// Loads the demo data into a database made by createSuiteDatabase (a file path, or a
// postgresql:// address with an account that may write every table), in one transaction.
// userPassword is the password of demo users that do not exist yet. Throws VbError 440
// when the database already holds establishments or obligations, when a size is out of
// range (establishments 1..kMaxEstablishments, obligations 1..kMaxObligations), or on any
// failure (nothing is then kept).
SeedCounts seedDemoData(const QString& path, const SeedSize& size, const QString& userPassword);

// What the database holds now, counted table by table.
SeedCounts countRows(const QString& path);

} // namespace kalmor::admin
