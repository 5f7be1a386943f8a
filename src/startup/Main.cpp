/*
 * Runs the launch guard and then the start-up steps. leadingNumber reads both the day from the SEG
 * value and the configured bypass number, under the same 16-bit limit. CheckMenuLaunch accepts the
 * day when it equals today's day or the bypass. StartApplication opens the log and the database
 * sessions in a fixed order before the main window is shown.
 */
#include "startup/Main.h"

#include "app/LaunchState.h"
#include "app/ProgramTitle.h"
#include "app/SessionLog.h"
#include "app/SessionRoutines.h"
#include "app/SqlHelpers.h"
#include "app/SuiteUser.h"
#include "startup/MainWindowStep.h"
#include "platform/Config.h"
#include "platform/SingleInstance.h"
#include "util/Clock.h"
#include "util/CommandParameter.h"
#include "util/Hourglass.h"
#include "util/ProgramEnd.h"
#include "util/StringLib.h"
#include "util/UnexpectedError.h"
#include "util/UserInterface.h"

#include <limits>

namespace kalmor {

namespace {

// The leading decimal digits of text as a number; 0 without digits, -1 beyond 16 bits.
int leadingNumber(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Example: "07X" gives 0, then 7, and stops at X; "40000" reaches 40000 on its fifth digit
        // and returns -1.
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<qint16>::max())
            return -1;
    }
    return value;
}

int menuDayBypass()
{
    const int configured = leadingNumber(
        ReadConfig(menuDayBypassKey(), QString::number(kDefaultMenuDayBypass)).trimmed());
    // A setting from 0 to 31, or one that overflowed to -1, yields -1, meaning no bypass.
    return configured > 31 ? configured : -1;
}

void askAboutAnotherCopy()
{
    // The hook is added before the question, so ending on a No answer runs it too.
    addProgramEndHook(&SingleInstance::release);
    if (!SingleInstance::anotherCopyRuns())
        return;
    BoxRequest question;
    question.text = QStringLiteral("Aplicativo ") + ProgramTitle()
        + QStringLiteral(" já esta sendo executado.") + QStringLiteral("Deseja abrir de novo este executavel?");
    question.icon = BoxIcon::Exclamation;
    question.buttons = BoxButtons::YesNo;
    question.defaultButton = BoxAnswer::Yes;
    question.title = QStringLiteral("Chamada de Executável");
    if (userInterface().showBox(question) != BoxAnswer::Yes)
        EndProgram();
}

void setDateFormat()
{
    try {
        ExecSql(QStringLiteral("alter session set NLS_DATE_FORMAT = 'DD-MM-YYYY'"));
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // Every later statement relies on this format: say so rather than go on silently.
        ReportUnexpectedError(QStringLiteral("StartApplication"));
    }
}

} // namespace

// The first five characters are skipped: "ABCDE15X" leaves "15X", hence 15.
int segDayNumber(const QString& seg) { return leadingNumber(seg.mid(5)); }

void CheckMenuLaunch()
{
    const int day = segDayNumber(ReadCommandLineParameter(QStringLiteral("SEG")));
    // An overflowing day (-1) is refused even when the bypass is also -1; a value without digits
    // gives 0, which matches neither today nor a bypass above 31.
    if (day >= 0 && (day == Clock::now().date().day() || day == menuDayBypass()))
        return;
    BoxRequest box;
    box.text = QStringLiteral("Módulo deve ser chamado do menu principal");
    box.icon = BoxIcon::Critical;
    box.title = QStringLiteral("Violação de Segurança");
    userInterface().showBox(box);
    // A refused launch is a failure for whoever started the program.
    EndProgram(1);
}

void StartApplication()
{
    askAboutAnotherCopy();
    // Logging is on only when the LOG parameter is exactly "S".
    OpenSessionLog(SessionLogFileName(), GetCommandParameter(QStringLiteral("LOG")) == QStringLiteral("S"));
    setSegParameter(ReadCommandLineParameter(QStringLiteral("SEG")));
    CreateOraSession();
    CreateTvkSession();
    RedoOraSession();
    // Set after RedoOraSession so that the format applies to the session the program goes on
    // using.
    setDateFormat();
    ResetHourglass();
}

void Main()
{
    CheckMenuLaunch();
    StartApplication();
    ShowMainWindow();
}

} // namespace kalmor
