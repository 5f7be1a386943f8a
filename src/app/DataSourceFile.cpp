/*
 * Reads the data source entries of the initialisation file in the program's folder, picks one for
 * the run and copies its unscrambled account into the session state. ChooseDataSource keeps its
 * pick in session().ChosenDataSource, so later calls skip both the file and the chooser.
 * ReadDataSource builds on that pick. A chooser installed through setDataSourceChooser decides
 * when there are several entries.
 */
#include "app/DataSourceFile.h"

#include "app/ConnectString.h"
#include "app/SessionState.h"
#include "app/TextScramble.h"
#include "platform/Places.h"
#include "platform/PrivateProfile.h"
#include "util/ProgramEnd.h"

namespace kalmor {

namespace {

const QString kFileName = QStringLiteral("dbinfo.txt");
const QString kSection = QStringLiteral("Data Sources");
constexpr int kNamesBuffer = 4096;
constexpr int kValueBuffer = 256;

// A function-local static, so the chooser exists before start-up installs one; an empty
// std::function means none is installed.
DataSourceChooser& chooser()
{
    static DataSourceChooser installed;
    return installed;
}

} // namespace

QString dataSourceFilePath() { return Places::programFilePath(kFileName); }

QStringList dataSourceNames()
{
    return PrivateProfile::readKeys(dataSourceFilePath(), kSection, kNamesBuffer);
}

QString dataSourceConnectText(const QString& name)
{
    const QString stored =
        PrivateProfile::readText(dataSourceFilePath(), kSection, name, QString(), kValueBuffer);
    return UnscrambleText(stored);
}

void setDataSourceChooser(DataSourceChooser installed) { chooser() = std::move(installed); }

QString ChooseDataSource()
{
    SessionState& s = session();
    if (!s.ChosenDataSource.isEmpty())
        return s.ChosenDataSource;

    const QStringList names = dataSourceNames();
    QString answer;
    // With no entries the answer stays empty; with several entries and no chooser the first name
    // wins, e.g. names {A, B} give A.
    if (names.size() == 1 || (names.size() > 1 && !chooser()))
        answer = names.first();
    else if (names.size() > 1)
        answer = chooser()(names);
    s.ChosenDataSource = answer;
    return answer;
}

void ReadDataSource()
{
    try {
        const QString name = ChooseDataSource();
        const ConnectParts parts = ParseConnectString(QString(), dataSourceConnectText(name));
        SessionState& s = session();
        s.DbUsername = parts.user;
        s.DbPassword = parts.password;
        s.DbName = parts.database;
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // A data source that cannot be read leaves the account as it was: start-up then
        // asks for it in the logon window.
    }
}

} // namespace kalmor
