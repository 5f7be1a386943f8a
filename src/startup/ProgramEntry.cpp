#include "startup/ProgramEntry.h"

#include "app/ArgumentSecrets.h"
#include "platform/CoreDumps.h"
#include "startup/DesktopUserInterface.h"
#include "startup/GuiWarmUp.h"
#include "startup/HeadlessUserInterface.h"
#include "startup/ProgramAssembly.h"
#include "util/CommandLine.h"
#include "util/ProgramEnd.h"
#include "util/UnexpectedError.h"
#include "util/UserInterface.h"

#include <QApplication>
#include <QIcon>

namespace kalmor {

namespace {

// The last guard of the event loop: a failure that escaped every handler must not cross
// Qt's event dispatch (that aborts the process); it is shown in the system stop window
// and the program goes on, as after any unexpected failure.
class GuardedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const ProgramEnded&) {
        } catch (...) {
            try {
                ReportUnexpectedError(QStringLiteral("KALMOR"));
            } catch (const ProgramEnded&) {
            } catch (...) {
            }
        }
        return true;
    }
};

} // namespace

int runProgram(int argc, char* argv[])
{
    // The command line carries passwords: no core file, and once the program holds its
    // own copy of the arguments, none left in the argument memory others can read.
    DisableCoreDumps();
    GuardedApplication app(argc, argv);
    const GuiWarmUp warmUp;
    // The installed menu entry and icon: the desktop shows the same icon on the window and
    // ties the window to its menu entry.
    QApplication::setDesktopFileName(QStringLiteral("com.plenvia.kalmor"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.plenvia.kalmor")));
    CommandLine::setFromArguments(QApplication::arguments());
    HidePasswordsInArguments(argc, argv);
    // Where no person sees the windows, boxes go to standard error rather than wait forever.
    if (HeadlessUserInterface::platformIsHeadless())
        AssembleProgram(std::make_unique<HeadlessUserInterface>());
    else
        AssembleProgram(std::make_unique<DesktopUserInterface>());
    // The boxes are widgets: back to the console before the application object goes.
    struct ConsoleAfterwards {
        ~ConsoleAfterwards() { installUserInterface(nullptr); }
    } consoleAfterwards;
    return RunProgram();
}

} // namespace kalmor
