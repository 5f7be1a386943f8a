#pragma once
// Placing windows and letting controls follow a window's growth.

#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

namespace kalmor {

// Centres window on the screen of reference (the primary screen without one; every
// caller passes the window itself). Computed in twips: left = (screen width − window
// width) / 2, and a left below 100 twips, or one that would put the window's right edge
// past the screen, becomes 100 twips; the same for the top. A null window is ignored.
void lgCentreForm(QWidget* window, QWidget* reference);

// Sides of a control that follow the window's growth.
enum AnchorSide : int {
    AnchorWidth = 1,
    AnchorHeight = 2,
    AnchorLeft = 4,
    AnchorTop = 8,
};

// The controls of one window that follow its growth, with their design geometry and the
// window's design inside size. Built in the window's load handler, applied in its resize
// handler. Sizes are in pixels, the widgets' own unit.
class AnchorList {
public:
    struct Entry {
        QPointer<QWidget> control;
        int sides = 0;
        QRect design; // the control's geometry when it was registered
    };

    const QList<Entry>& entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    void clear() { m_entries.clear(); }

private:
    friend void lgAnchorAdd(AnchorList&, QWidget*, int);
    QList<Entry> m_entries;
};

// Registers control with the sides (AnchorSide bits) that follow the window's growth,
// unless it reaches beyond its container (then it is left where it is). The sides are
// kept as flags, so a side registered at 0 (a control at the left border) still follows.
void lgAnchorAdd(AnchorList& list, QWidget* control, int sides);

// Applies the window's current inside size (scaleWidth x scaleHeight) against its design
// inside size: growth = current − design on each axis, never below 0, so a window made
// smaller than its design leaves its controls as designed. Registered widths and heights
// grow by the growth, registered lefts and tops move by it; other sides stay.
void lgAnchorResize(const AnchorList& list, QSize designSize, int scaleWidth, int scaleHeight);

} // namespace kalmor
