#pragma once
// Turns a server error of a write of the obligations block into what the user reads:
// application errors raised by the database's own code (also when wrapped in error 604)
// as their bare text, the block's named constraint violations as plain messages, other
// violations as the server's text, and any other server error in the server error window.

#include <QString>
#include <QtGlobal>

namespace kalmor {

// Restores the normal pointer and shows one message for the server's error text. Returns
// 0 when the text holds no "ORA-" error (nothing was shown: the caller reports the
// failure itself), -1 once the error has been shown.
qint16 KALMOR_SrvErrCheck(const QString& routine, const QString& errorText, const QString& sqlText,
                          int errorPosition);

} // namespace kalmor
