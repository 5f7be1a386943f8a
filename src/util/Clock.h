#pragma once
// The computer's clock, as every routine that needs "now" reads it. Tests set a fixed
// time; setting an invalid QDateTime goes back to the real clock.

#include <QDateTime>

namespace kalmor::Clock {

QDateTime now();
void setFixedNow(const QDateTime& fixed);
// Whether a fixed time is set (reading the real clock costs a look at the time zone).
bool isFixed();

} // namespace kalmor::Clock
