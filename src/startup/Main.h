#pragma once
// The program's entry routine and its start-up order.
//
// Main runs the launch guard, the start-up steps and then opens the main window.
// Each step either returns or ends the program (EndProgram, which unwinds with
// ProgramEnded); the caller checks programHasEnded() before entering the event loop.
//
// The launch guard accepts a SEG parameter whose text from its sixth character on starts
// with today's day of the month (computer's clock), or with the bypass number, which the
// suite's menu may send instead of the day. The bypass number is the per-user setting
// "MenuDayBypass" of the program (util/Config: application and section = the
// executable's name), 99 by default; a value from 0 to 31 would stand for a day and is
// not taken as a bypass. A day text too large for the suite's 16-bit numbers is refused.

#include <QString>

namespace kalmor {

void Main();

// Returns only when the launch is accepted; otherwise shows "Módulo deve ser chamado do
// menu principal" ("Violação de Segurança") and ends the program with exit status 1.
void CheckMenuLaunch();

// Single-instance question, session log, launch state, database session, suite user,
// reopening under the user's own account, date format DD-MM-YYYY, busy pointer reset.
// Returns with the session and the suite user ready, or the program has ended.
void StartApplication();

// The setting that holds the bypass number, and its default.
inline QString menuDayBypassKey() { return QStringLiteral("MenuDayBypass"); }
inline constexpr int kDefaultMenuDayBypass = 99;

// The number the day text of a SEG value stands for: its leading decimal digits (0 when
// there are none); -1 when they overflow a 16-bit signed number.
int segDayNumber(const QString& seg);

} // namespace kalmor
