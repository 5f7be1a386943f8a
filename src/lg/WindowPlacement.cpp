/*
 * Centres a window on a screen in twips, and moves or stretches controls by how far a window has
 * grown past its design size. An AnchorList, filled once by lgAnchorAdd with each control's design
 * geometry, is read by lgAnchorResize on every resize.
 */
#include "lg/WindowPlacement.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace kalmor {

namespace {

// One axis of the centring rule, in twips.
int centredStart(int screenExtent, int windowExtent)
{
    constexpr int Margin = 100;
    // Example: a screen 19200 wide with a window 9000 wide gives (19200 − 9000) / 2 = 5100. A
    // window 19150 wide gives 25, which is below the margin, so 100.
    const int start = int(std::lround((screenExtent - windowExtent) / 2.0));
    // A window wider than the screen gives a negative start, which also becomes 100.
    if (start < Margin || start + windowExtent > screenExtent)
        return Margin;
    return start;
}

} // namespace

void lgCentreForm(QWidget* window, QWidget* reference)
{
    if (!window)
        return;
    // A reference without a screen, or no reference, falls back to the primary screen; with no
    // screen at all the window does not move.
    QScreen* screen = reference ? reference->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;

    const QRect screenPixels = screen->geometry();
    // The outer size: before the window is first shown it has no frame yet.
    const QSize windowPixels = window->frameGeometry().size();
    const QSize screenTwips = Twips::fromPixels(screenPixels.size());
    const QSize windowTwips = Twips::fromPixels(windowPixels);

    const int left = centredStart(screenTwips.width(), windowTwips.width());
    const int top = centredStart(screenTwips.height(), windowTwips.height());
    // Each axis is converted back to pixels separately and offset by the screen's origin, so a
    // screen that does not start at 0,0 is respected.
    window->move(screenPixels.topLeft() + QPoint(Twips::toPixelsX(left), Twips::toPixelsY(top)));
}

void lgAnchorAdd(AnchorList& list, QWidget* control, int sides)
{
    if (!control)
        return;
    const QRect geometry = control->geometry();
    if (const QWidget* container = control->parentWidget()) {
        // Only controls that fit inside their parent's current size are registered; a control
        // without a parent is always accepted.
        if (geometry.x() + geometry.width() > container->width()
            || geometry.y() + geometry.height() > container->height())
            return;
    }
    // Any bits beyond the four AnchorSide values are dropped.
    list.m_entries.append({control, sides & (AnchorWidth | AnchorHeight | AnchorLeft | AnchorTop),
                           geometry});
}

void lgAnchorResize(const AnchorList& list, QSize designSize, int scaleWidth, int scaleHeight)
{
    // Example: design width 600, current 800, so growX is 200. A control designed at left 400 with
    // AnchorLeft moves to 600; one 300 wide with AnchorWidth becomes 500.
    const int growX = std::max(0, scaleWidth - designSize.width());
    const int growY = std::max(0, scaleHeight - designSize.height());
    for (const AnchorList::Entry& entry : list.entries()) {
        QWidget* control = entry.control;
        // A control destroyed since it was registered is skipped, because its QPointer is then
        // null.
        if (!control)
            continue;
        // Starting from the current geometry keeps each unregistered side where it is now, not
        // where it was designed.
        QRect geometry = control->geometry();
        if (entry.sides & AnchorLeft)
            geometry.moveLeft(entry.design.left() + growX);
        if (entry.sides & AnchorTop)
            geometry.moveTop(entry.design.top() + growY);
        if (entry.sides & AnchorWidth)
            geometry.setWidth(entry.design.width() + growX);
        if (entry.sides & AnchorHeight)
            geometry.setHeight(entry.design.height() + growY);
        control->setGeometry(geometry);
    }
}

} // namespace kalmor
