/*
 * Positions widgets with integer arithmetic: a top-level window inside its screen's full geometry,
 * and a control across its window's width.
 */
#include "util/Centring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kalmor {

void CentreOnScreen(QWidget* window)
{
    if (!window)
        return;
    // Falls back to the primary screen when the window has none; with neither, nothing moves.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    QPoint position = window->pos();
    if (area.height() > size.height())
        position.setY(area.top() + (area.height() - size.height()) / 2);
    if (area.width() > size.width())
        position.setX(area.left() + (area.width() - size.width()) / 2);
    window->move(position);
}

void CentreControlHorizontally(QWidget* window, QWidget* control)
{
    if (!window || !control)
        return;
    // The y stays; e.g. window width 300 and control width 101 give x 99.
    control->move((window->width() - control->width()) / 2, control->y());
    control->setVisible(true);
}

} // namespace kalmor
