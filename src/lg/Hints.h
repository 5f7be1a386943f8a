#pragma once
// Hint texts that appear under the control the mouse rests on.
//
// Each window that shows hints has a hidden hint panel (a QLabel, named pnlHintText in
// the main window). The library keeps one hint state for the whole program and owns the
// hint timer (created on first use, parented to the application):
//
// - Entering a control with a hint (lgShowHint from its mouse-move handler) restarts the
//   timer, sets the panel's text, sizes it to the text + 100 x 50 twips and places it
//   under the control (pulled back inside the window near its right border, above the
//   control near its bottom border). The panel is not shown yet.
// - A timer tick that finds the mouse still on the control shows the panel; one that finds
//   it elsewhere hides the panel and sets the timer's interval to HintTimerDelay.
// - The first hint of a run waits 1000 ms; once a hint shows, the next control entered
//   shows its hint after 10 ms; an interval of 0 means hints are off. Since
//   HintTimerDelay is 0 until the options window sets it, the first hidden hint turns
//   hints off in a run where the options were never confirmed.
// - Any failure inside turns hints off for the rest of the run, silently.

#include <QPointer>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

namespace kalmor {

// From a control's mouse-move handler: panel = the window's hint panel, control = the
// control under the mouse, text = its hint. With no panel and no control it does what
// the timer's tick does (show the pending hint, or hide it when the mouse has left).
void lgShowHint(QLabel* hintPanel, QWidget* control, const QString& text);

// Calls lgShowHint(panel, control, text) whenever the mouse moves over control or any of
// its child widgets (mouse tracking is switched on for them). The connection lives as
// long as the control.
void lgAttachHint(QLabel* hintPanel, QWidget* control, const QString& text);

// A hidden hint panel for window: a raised label with the tool-tip colours, named
// "pnlHintText". Owned by the window.
QLabel* lgCreateHintPanel(QWidget* window);

// The hint timer (for the options window and tests): its interval is the current delay.
QTimer& lgHintTimer();
// Sets the timer's interval; 0 also stops it (hints off).
void lgSetHintTimerInterval(int milliseconds);

// The hint state, read-only.
bool lgHintDisabled();
QWidget* lgHintWindow();
QLabel* lgHintPanel();

// Test support: a fresh run's hint state (hints on, nothing pending, timer stopped at
// 1000 ms).
void lgResetHints();

} // namespace kalmor
