/*
 * Writes each box to standard error as one line, "executable: title: text", through a single
 * stream kept for the process. Boxes that only inform, and both error windows, return as if closed
 * by the user. Any box that needs an answer ends the program with status 1 after a line saying no
 * one can answer, so inputBox never returns. platformIsHeadless decides by Qt platform name
 * whether this interface is the one to use.
 */
#include "startup/HeadlessUserInterface.h"

#include "platform/Places.h"
#include "util/ProgramEnd.h"

#include <QGuiApplication>
#include <QTextStream>

namespace kalmor {

namespace {

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// One line per box: texts built for a window carry line breaks of their own.
QString oneLine(QString text)
{
    // CRLF is replaced before a lone LF so that a Windows break becomes one space, not two;
    // trimmed then drops breaks at either end.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

void write(const QString& title, const QString& text)
{
    err() << Places::executableName() << ": " << oneLine(title) << ": " << oneLine(text) << Qt::endl;
}

[[noreturn]] void endUnanswered()
{
    err() << Places::executableName() << ": sem ninguém para responder; o programa termina" << Qt::endl;
    EndProgram(1);
}

} // namespace

BoxAnswer HeadlessUserInterface::showBox(const BoxRequest& request)
{
    write(request.title, request.text);
    // OkCancel, YesNo and YesNoCancel all need a choice, so each of them ends the program.
    if (request.buttons != BoxButtons::Ok)
        endUnanswered();
    return BoxAnswer::Ok;
}

std::optional<QString> HeadlessUserInterface::inputBox(const InputRequest& request)
{
    write(request.title, request.prompt);
    endUnanswered();
}

void HeadlessUserInterface::showServerError(const ServerErrorReport& report)
{
    write(report.moduleFile + QStringLiteral(" - ") + report.routine,
          QString::number(report.errorNumber) + QLatin1Char(' ') + report.errorText);
}

void HeadlessUserInterface::showUnexpectedError(const UnexpectedErrorReport& report)
{
    write(QStringLiteral("Parada do Sistema"),
          report.location + QStringLiteral(": ") + QString::number(report.errorNumber) + QLatin1Char(' ')
              + report.description);
}

bool HeadlessUserInterface::platformIsHeadless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal";
}

} // namespace kalmor
