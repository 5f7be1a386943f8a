#pragma once
// The hidden stores of a window: labels and text boxes that carry values between a window
// and its caller (the "zs" stores of a dialog, the hidden key labels of a block) and are
// never shown. They keep their names and stay inside the window's object tree, so
// findChild and the window's members reach them as before, but they live in a holder that
// is a window of its own and is never shown. That keeps them out of the window's visible
// tree: screen readers and other accessibility clients never meet them, not even as
// invisible objects named after their contents or after the frame around them.

#include <QString>

class QLabel;
class QWidget;

namespace kalmor {

// The never-shown holder of window's stores, created on first use; parent new stores to it.
QWidget* lgStoreHolder(QWidget* window);

// A store label named name in window's holder, holding text.
QLabel* lgHiddenLabel(QWidget* window, const QString& name, const QString& text = QString());

} // namespace kalmor
