/*
 * Keeps the program's ended flag, its exit code and the end hooks in file-level state. EndProgram
 * sets them once, runs the hooks, closes the windows, quits the event loops and then throws.
 * throwIfProgramEnded and runModal throw again for code that resumes later, and resetProgramEnd
 * clears all of it for tests.
 */
#include "util/ProgramEnd.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <vector>

namespace kalmor {

namespace {
bool g_ended = false;
int g_exitCode = 0;
std::vector<std::function<void()>>& hooks()
{
    static std::vector<std::function<void()>> list;
    return list;
}
}

void EndProgram(int exitCode)
{
    // Only the first call does the work: after EndProgram(3), a later EndProgram(0) skips it and
    // still throws with code 3.
    if (!g_ended) {
        g_ended = true;
        g_exitCode = exitCode;
        // The list is moved out first, so a hook registered while ending goes into a fresh list
        // that this call never runs.
        auto pending = std::move(hooks());
        hooks().clear();
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
            try {
                (*it)();
            } catch (...) {
                // Ending must go on whatever a cleanup step does.
            }
        }
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // Rejecting a visible dialog makes its exec() return, so the code after it reaches
                // its program-ended check.
                if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                    dialog->reject();
                w->hide();
            }
            app->exit(exitCode);
        } else if (QCoreApplication::instance()) {
            QCoreApplication::exit(exitCode);
        }
    }
    throw ProgramEnded{g_exitCode};
}

bool programHasEnded() { return g_ended; }
int programExitCode() { return g_exitCode; }

void throwIfProgramEnded()
{
    if (g_ended)
        throw ProgramEnded{g_exitCode};
}

int runModal(QDialog& dialog)
{
    throwIfProgramEnded();
    const int result = dialog.exec();
    throwIfProgramEnded();
    return result;
}

void addProgramEndHook(std::function<void()> hook)
{
    hooks().push_back(std::move(hook));
}

void resetProgramEnd()
{
    const bool wasEnded = g_ended;
    g_ended = false;
    g_exitCode = 0;
    hooks().clear();
    // QCoreApplication::exit() leaves the thread's "quit now" mark set, which makes every
    // later exec() return at once; a full application exec() clears it on the way out.
    if (wasEnded && QCoreApplication::instance()) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                                  Qt::QueuedConnection);
        QCoreApplication::exec();
    }
}

} // namespace kalmor
