#include "app/startup/ProgramEntry.h"

#include "app/startup/DesktopUserInterface.h"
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

    try {
        // Start-up runs here once it exists; until then the program has nothing to show.
        return 0;
    } catch (const ProgramEnded& end) {
        return end.exitCode;
    }
}

} // namespace kalmor
