#pragma once
// The suite's logo as the login window shows it: drawn at the size asked, so that it stays
// sharp at any screen scale.

#include <QPixmap>
#include <QSize>

namespace kalmor {

QPixmap suiteLogo(const QSize& size, qreal devicePixelRatio = 1.0);

} // namespace kalmor
