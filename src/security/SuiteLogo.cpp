/*
 * Paints the logo into a transparent pixmap: a gradient disc, a green leaf and a white "T". All
 * three are scaled from the side of the largest square centred in the requested size.
 */
#include "security/SuiteLogo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kalmor {

QPixmap suiteLogo(const QSize& size, qreal devicePixelRatio)
{
    // The buffer has size × devicePixelRatio device pixels, and setting the ratio lets the painter
    // work in logical units. So 81×81 at ratio 2 draws into 162×162 pixels with the same
    // coordinates.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    const qreal side = std::min(area.width(), area.height());
    // A 100×60 request gives a square 60 wide, from x 20 to 80, and leaves the sides transparent.
    const QRectF square(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side));

    // A blue disc, a green leaf across its lower half and the suite's initial.
    QLinearGradient blue(square.topLeft(), square.bottomRight());
    blue.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
    blue.setColorAt(1, QColor(0x0b, 0x2f, 0x5e));
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawEllipse(square.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04));

    QPainterPath leaf;
    leaf.moveTo(square.left() + side * 0.18, square.top() + side * 0.72);
    leaf.cubicTo(square.left() + side * 0.40, square.top() + side * 0.52, square.left() + side * 0.70,
                 square.top() + side * 0.58, square.left() + side * 0.86, square.top() + side * 0.40);
    leaf.cubicTo(square.left() + side * 0.80, square.top() + side * 0.72, square.left() + side * 0.50,
                 square.top() + side * 0.86, square.left() + side * 0.18, square.top() + side * 0.72);
    painter.setBrush(QColor(0x3c, 0xb0, 0x4a));
    painter.drawPath(leaf);

    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    // The font is 46% of the side, truncated: 37 pixels at side 81. The text box is then lifted by
    // 12% of the side so the letter sits higher.
    font.setPixelSize(int(side * 0.46));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(square.adjusted(0, -side * 0.12, 0, -side * 0.12), Qt::AlignCenter, QStringLiteral("T"));
    return pixmap;
}

} // namespace kalmor
