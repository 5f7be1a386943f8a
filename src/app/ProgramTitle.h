#pragma once
// The program's title as messages name it ("Aplicativo KALMOR já esta sendo executado.").

#include <QString>

namespace kalmor {

inline QString ProgramTitle() { return QStringLiteral("KALMOR"); }

} // namespace kalmor
