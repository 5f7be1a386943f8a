#pragma once
// Window placement helpers.

class QWidget;

namespace kalmor {

// Centres a top-level window on its screen, on each axis where the screen is larger than
// the window (frame included); on an axis where it is not, the position stays.
void CentreOnScreen(QWidget* window);

// Centres the control across the window's inside width and makes it visible.
void CentreControlHorizontally(QWidget* window, QWidget* control);

} // namespace kalmor
