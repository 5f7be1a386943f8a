#include "startup/ProgramAssembly.h"

#include "app/DataSourceFile.h"
#include "app/SuiteUser.h"
#include "dialogs/frmldLOV.h"
#include "ld/LovCalls.h"
#include "platform/SingleInstance.h"
#include "security/frmLoginInterno.h"
#include "startup/Main.h"
#include "suite/SuiteProcedures.h"
#include "util/ProgramEnd.h"
#include "util/UnexpectedError.h"
#include "util/UserInterface.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QStyleFactory>
#include <QTranslator>

namespace kalmor {

namespace {

// Every text the user sees is Portuguese, Qt's own buttons included. One translator for
// the application's life, however often the program is assembled.
void installPortuguese()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    static QPointer<QTranslator> installed;
    if (installed)
        return;
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator;
    }
}

} // namespace

void AssembleProgram(std::unique_ptr<UserInterface> person)
{
    QApplication::setApplicationName(QStringLiteral("KALMOR"));
    QApplication::setOrganizationName(QStringLiteral("Plenvia"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installPortuguese();
    if (person)
        installUserInterface(std::move(person));
    suite::installSuiteProcedures();
    setLovWindowFactory(frmldLOV::factory());
    setDataSourceChooser(&ChooseDataSourceInLoginWindow);
    setLoginWindowRunner(&RunLoginWindow);
}

bool StartProgram()
{
    try {
        Main();
    } catch (const ProgramEnded&) {
    } catch (...) {
        try {
            ReportUnexpectedError(QStringLiteral("Main"));
            EndProgram(1);
        } catch (const ProgramEnded&) {
        }
    }
    return !programHasEnded();
}

int RunProgram()
{
    int exitCode = 0;
    // A start-up step may have ended the program; a main loop entered afterwards would
    // run normally, so it is entered only while the program lives.
    if (StartProgram())
        exitCode = QApplication::exec();
    if (programHasEnded())
        exitCode = programExitCode();
    SingleInstance::release();
    return exitCode;
}

} // namespace kalmor
