#pragma once
// The kinds of control the main window and its blocks are made of, and the measures they
// share. The window's own font is bold; every control takes the regular one, so each is
// made here with that font and its objectName.

#include <QString>

class QFont;
class QLabel;
class QPushButton;
class QWidget;

namespace kalmor {

// Measures in twips.
inline constexpr int kButtonWidth = 1215;
inline constexpr int kButtonHeight = 375;
inline constexpr int kFieldHeight = 315;

// The application's font, not bold.
QFont regularFont();

// A prompt or plain label.
QLabel* makeLabel(QWidget* parent, const char* name);
// A 3-D panel: a sunken frame whose caption is shown as plain text.
QLabel* makePanel(QWidget* parent, const char* name);
// A push button that never becomes the default button.
QPushButton* makeButton(QWidget* parent, const char* name);

// A caption as a screen reader announces it: without the mnemonic marker and the
// trailing colon of a prompt.
QString withoutMnemonic(QString caption);

} // namespace kalmor
