/*
 * A fixed time, while valid, replaces the real clock for every now() call.
 */
#include "util/Clock.h"

namespace kalmor::Clock {

namespace {
QDateTime g_fixed;
}

QDateTime now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }

void setFixedNow(const QDateTime& fixed) { g_fixed = fixed; }
bool isFixed() { return g_fixed.isValid(); }

} // namespace kalmor::Clock
