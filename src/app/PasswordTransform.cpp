/*
 * Decides whether a password goes to the server as typed or scrambled; the test for scrambled
 * storage reads the first row of tvk_usuario.
 */
#include "app/PasswordTransform.h"

#include "app/SessionState.h"
#include "app/SqlHelpers.h"
#include "app/TextScramble.h"

namespace kalmor {

bool PasswordsStoredScrambled()
{
    const QString stored =
        SelectInto(QStringLiteral("Select senha from tvk_usuario where rownum = 1")).toString();
    return stored.contains(TextScramble::escapeCharacter());
}

QString TransformPassword(const QString& password)
{
    if (session().DirectoryLoginActive || PasswordsStoredScrambled())
        return ScrambleText(password, TextScramble::kPasswordSeed);
    return password;
}

} // namespace kalmor
