#include "app/startup/ProgramEntry.h"

#include "app/startup/DesktopUserInterface.h"
#include "app/startup/Main.h"
#include "platform/SingleInstance.h"
#include "util/CommandLine.h"
#include "util/ProgramEnd.h"
#include "util/UserInterface.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

namespace kalmor {

namespace {

// Every text the user sees is Portuguese, Qt's own buttons included.
void installPortuguese(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

} // namespace

int runProgram(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KALMOR"));
    QApplication::setOrganizationName(QStringLiteral("Plenvia"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installPortuguese(app);
    CommandLine::setFromArguments(QApplication::arguments());
    installUserInterface(std::make_unique<DesktopUserInterface>());
    // The boxes are widgets: back to the console before the application object goes.
    struct ConsoleAfterwards {
        ~ConsoleAfterwards() { installUserInterface(nullptr); }
    } consoleAfterwards;

    int exitCode = 0;
    try {
        Main();
        // A start-up step may have ended the program; a main loop entered afterwards
        // would run normally, so it is entered only while the program lives.
        exitCode = programHasEnded() ? programExitCode() : QApplication::exec();
    } catch (const ProgramEnded& end) {
        exitCode = end.exitCode;
    }
    SingleInstance::release();
    return exitCode;
}

} // namespace kalmor
