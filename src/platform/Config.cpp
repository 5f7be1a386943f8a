/*
 * Reads and writes per-user text settings kept under the organisation name. Each call first checks
 * the address (application, section, key), then opens a fresh store and checks its status, and
 * only then reads or writes. Any problem is shown in a critical box titled with the routine's
 * name; a read then returns the default, and a write stops. ReadConfig and WriteConfig pass the
 * executable name as the section.
 */
#include "platform/Config.h"

#include "platform/Places.h"
#include "util/UserInterface.h"

#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace kalmor {

namespace {

const QString kOrganisation = QStringLiteral("Plenvia");

std::unique_ptr<QSettings> openStore(const QString& application)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // The same file QSettings' native format uses, but located on every call: QSettings
    // fixes the user's configuration folder the first time it is used, and the store must
    // follow XDG_CONFIG_HOME when it changes (tests give each case its own folder).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Example: with the config folder /home/u/.config and application "abc", the file is
    // /home/u/.config/Plenvia/abc.conf.
    return std::make_unique<QSettings>(
        folder + QLatin1Char('/') + kOrganisation + QLatin1Char('/') + application
            + QStringLiteral(".conf"),
        QSettings::IniFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       kOrganisation, application);
#endif
}

// Why the address cannot be used, or empty when it can.
QString addressProblem(const QString& application, const QString& section, const QString& key)
{
    // The checks run in the order application, section, key, so only the first empty name is
    // reported; a name made only of blanks counts as empty.
    if (application.trimmed().isEmpty())
        return QStringLiteral("o nome do programa está vazio.");
    if (section.trimmed().isEmpty())
        return QStringLiteral("o nome da seção está vazio.");
    if (key.trimmed().isEmpty())
        return QStringLiteral("o nome da chave está vazio.");
    return QString();
}

QString storeProblem(const QSettings& store)
{
    switch (store.status()) {
    case QSettings::NoError:
        return QString();
    case QSettings::AccessError:
        return QStringLiteral("o arquivo de configurações não pode ser acessado (%1).")
            .arg(store.fileName());
    case QSettings::FormatError:
        return QStringLiteral("o arquivo de configurações está com formato inválido (%1).")
            .arg(store.fileName());
    }
    // Reached only for a status value the switch does not list, which is treated as no problem.
    return QString();
}

void showFailure(const QString& routine, const QString& what, const QString& problem)
{
    // The box text is the routine's lead sentence followed by the problem, with the routine's name
    // as title and only an OK button.
    userInterface().showBox({what + problem, routine, BoxIcon::Critical, BoxButtons::Ok});
}

QString settingsKey(const QString& section, const QString& key)
{
    // Example: section "abc" and key "Width" address the entry "abc/Width", that is, key Width in
    // group abc.
    return section + QLatin1Char('/') + key;
}

} // namespace

QString ReadConfigSection(const QString& section, const QString& key, const QString& defaultValue)
{
    const QString routine = QStringLiteral("ReadConfigSection");
    const QString what = QStringLiteral("Não foi possível ler a configuração: ");
    const QString application = Places::executableName();
    if (const QString problem = addressProblem(application, section, key); !problem.isEmpty()) {
        showFailure(routine, what, problem);
        return defaultValue;
    }
    const auto store = openStore(application);
    if (const QString problem = storeProblem(*store); !problem.isEmpty()) {
        showFailure(routine, what, problem);
        return defaultValue;
    }
    // A missing key gives the default; a stored value comes back converted to text.
    return store->value(settingsKey(section, key), defaultValue).toString();
}

QString ReadConfig(const QString& key, const QString& defaultValue)
{
    return ReadConfigSection(Places::executableName(), key, defaultValue);
}

void WriteConfigSection(const QString& section, const QString& key, const QVariant& value)
{
    const QString routine = QStringLiteral("WriteConfigSection");
    const QString what = QStringLiteral("Não foi possível gravar a configuração: ");
    const QString application = Places::executableName();
    if (const QString problem = addressProblem(application, section, key); !problem.isEmpty()) {
        showFailure(routine, what, problem);
        return;
    }
    const auto store = openStore(application);
    // A store that could not be read is not written over.
    if (const QString problem = storeProblem(*store); !problem.isEmpty()) {
        showFailure(routine, what, problem);
        return;
    }
    // Example: QVariant(42) is stored as the text "42".
    store->setValue(settingsKey(section, key), value.toString());
    // Syncing now writes the file at once, so a failed write shows in the status checked next
    // rather than passing unseen when the store is destroyed.
    store->sync();
    if (const QString problem = storeProblem(*store); !problem.isEmpty())
        showFailure(routine, what, problem);
}

void WriteConfig(const QString& key, const QVariant& value)
{
    WriteConfigSection(Places::executableName(), key, value);
}

} // namespace kalmor
