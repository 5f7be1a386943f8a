#pragma once
// Every message, question and error report the program shows goes through these
// routines, and they go through the one user interface (util/UserInterface.h).

#include <QString>

namespace kalmor {

// Message kinds: they fix the box's title and icon; every box has the single button OK.
//   0 "Informação" no icon, 1 "ERRO" critical icon and system-modal, 2 "Aviso" exclamation,
//   3 "Informação" information icon, 4 "Erro" critical icon.
// A kind outside 0..4 is shown as kind 0 rather than failing.
namespace MessageKind {
inline constexpr int Notice = 0;
inline constexpr int ErrorReport = 1;
inline constexpr int Warning = 2;
inline constexpr int Information = 3;
inline constexpr int Error = 4;
}

void lgMessage(const QString& text, int kind);

// Yes/No question titled "Pergunta". Only yesIsDefault true makes Yes the default button.
// True when the user chose Yes.
bool lgAskYesNo(const QString& text, bool yesIsDefault);

// Yes/No/Cancel question titled "Pergunta". defaultButton 1 = Yes, 2 = No, anything else
// Cancel. Result 1 Yes, 2 No, 3 Cancel (also Escape), 0 for any other answer.
int lgAskYesNoCancel(const QString& text, int defaultButton);

// The text with its first "<p>" replaced by value; without a placeholder the text comes
// back unchanged. Further placeholders stay.
QString lgSubstitute(const QString& text, const QString& value);

// Reports a run-time error caught in routine of moduleFile (for example "LDLOV.FRM",
// "cmdOK_Click"): restores the default pointer at once, stays silent for 32767, shows the
// record-in-edit notice for 449, and otherwise an "ERRO" box naming the location.
// Never throws, whatever it is given. If the program ends while the box is open the
// routine simply returns; programHasEnded() tells the caller.
void lgReportError(const QString& moduleFile, const QString& routine, qint32 errorNumber,
                   const QString& description) noexcept;

// Reports a database server error in the server error window: location, server error
// number and text, the failing statement (may be empty) and the 0-based position of the
// error in it. Restores the default pointer first. Never throws.
void lgServerError(const QString& moduleFile, const QString& routine, qint32 serverErrorNumber,
                   const QString& serverErrorText, const QString& sqlText,
                   int errorPosition) noexcept;

// Puts the screen's pointer back to the default arrow at once, without touching the busy
// pointer's nesting counter (the next push notices the default pointer and starts over).
void lgRestoreDefaultPointer() noexcept;

} // namespace kalmor
