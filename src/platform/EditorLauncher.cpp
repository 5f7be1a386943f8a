#include "platform/EditorLauncher.h"

#include "platform/Places.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QUrl>

namespace kalmor::EditorLauncher {

namespace {

QString g_command;

Launcher& installed()
{
    static Launcher launcher;
    return launcher;
}

bool startCommand(const QString& command, const QString& file)
{
    QStringList arguments = QProcess::splitCommand(command);
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    arguments.append(file);
    return QProcess::startDetached(program, arguments);
}

// The editor receives a file, not keystrokes: write it where the editor can open it
// after this process has moved on. Text editors on this platform expect UTF-8; the
// line ends are kept as the caller built them.
QString writeTemporaryFile(const QString& text)
{
    QTemporaryFile file(QDir(QDir::tempPath())
                            .filePath(Places::executableName() + QStringLiteral("-XXXXXX.txt")));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.remove();
        return {};
    }
    file.close();
    return file.fileName();
}

} // namespace

void setEditorCommand(const QString& command) { g_command = command; }

QString editorCommand()
{
    return g_command.isEmpty() ? qEnvironmentVariable("KALMOR_EDITOR") : g_command;
}

Launcher setLauncher(Launcher launcher) { return std::exchange(installed(), std::move(launcher)); }

bool launchEditor(const QString& text, QString* filePath)
{
    const QString file = writeTemporaryFile(text);
    if (filePath)
        *filePath = file;
    if (file.isEmpty())
        return false;
    for (const QString& command :
         {editorCommand(), qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR")}) {
        if (!command.trimmed().isEmpty())
            return startCommand(command, file);
    }
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

bool openText(const QString& text)
{
    try {
        if (const Launcher& launcher = installed())
            return launcher(text);
        return launchEditor(text);
    } catch (...) {
        // Opening the editor is a convenience; its failure never reaches the caller.
        return false;
    }
}

} // namespace kalmor::EditorLauncher
