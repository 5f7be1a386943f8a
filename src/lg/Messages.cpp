/*
 * Builds box requests for messages and questions and hands them to the single user interface, then
 * maps its answers back to plain values. The two error reporters first put back the default
 * pointer, then show a box or the server error window. They swallow every exception, ProgramEnded
 * included, so they can run from error handlers. lgSubstitute fills a single "<p>" placeholder.
 */
#include "lg/Messages.h"

#include "util/ProgramEnd.h"
#include "util/UserInterface.h"

#include <QGuiApplication>

namespace kalmor {

namespace {

// Notice (0) has no case of its own, so it falls to the default branch with any unknown kind:
// titled "Informação" and shown without an icon.
BoxRequest messageBox(const QString& text, int kind)
{
    BoxRequest box;
    box.text = text;
    box.buttons = BoxButtons::Ok;
    box.defaultButton = BoxAnswer::Ok;
    switch (kind) {
    case MessageKind::ErrorReport:
        box.title = QStringLiteral("ERRO");
        box.icon = BoxIcon::Critical;
        // Only error reports are system-modal; the other kinds keep the box's default modality.
        box.systemModal = true;
        break;
    case MessageKind::Warning:
        box.title = QStringLiteral("Aviso");
        box.icon = BoxIcon::Exclamation;
        break;
    case MessageKind::Information:
        box.title = QStringLiteral("Informação");
        box.icon = BoxIcon::Information;
        break;
    case MessageKind::Error:
        box.title = QStringLiteral("Erro");
        box.icon = BoxIcon::Critical;
        break;
    default:
        box.title = QStringLiteral("Informação");
        box.icon = BoxIcon::None;
        break;
    }
    return box;
}

// Every question has the same title and icon; only its button set and default button come from the
// caller.
BoxRequest question(const QString& text, BoxButtons buttons, BoxAnswer defaultButton)
{
    BoxRequest box;
    box.text = text;
    box.title = QStringLiteral("Pergunta");
    box.icon = BoxIcon::Question;
    box.buttons = buttons;
    box.defaultButton = defaultButton;
    return box;
}

} // namespace

void lgMessage(const QString& text, int kind)
{
    userInterface().showBox(messageBox(text, kind));
}

bool lgAskYesNo(const QString& text, bool yesIsDefault)
{
    const BoxAnswer answer = userInterface().showBox(
        question(text, BoxButtons::YesNo, yesIsDefault ? BoxAnswer::Yes : BoxAnswer::No));
    // Any answer other than Yes yields false.
    return answer == BoxAnswer::Yes;
}

int lgAskYesNoCancel(const QString& text, int defaultButton)
{
    // For example, a defaultButton of 0 or 7 makes Cancel the default.
    const BoxAnswer def = defaultButton == 1   ? BoxAnswer::Yes
                          : defaultButton == 2 ? BoxAnswer::No
                                               : BoxAnswer::Cancel;
    switch (userInterface().showBox(question(text, BoxButtons::YesNoCancel, def))) {
    case BoxAnswer::Yes:
        return 1;
    case BoxAnswer::No:
        return 2;
    case BoxAnswer::Cancel:
        return 3;
    // An answer outside the three buttons maps to 0.
    default:
        return 0;
    }
}

QString lgSubstitute(const QString& text, const QString& value)
{
    static const QString placeholder = QStringLiteral("<p>");
    // Only the first occurrence is replaced: "De <p> a <p>" with "5" gives "De 5 a <p>".
    const qsizetype at = text.indexOf(placeholder);
    if (at < 0)
        return text;
    QString result = text;
    result.replace(at, placeholder.size(), value);
    return result;
}

void lgRestoreDefaultPointer() noexcept
{
    // qGuiApp would cast a plain QCoreApplication (the admin tool's) to what it is not.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Dropping every override cursor shows the default arrow; the busy pointer's counter
    // is left alone on purpose (it resynchronises on its next push).
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void lgReportError(const QString& moduleFile, const QString& routine, qint32 errorNumber,
                   const QString& description) noexcept
{
    try {
        lgRestoreDefaultPointer();
        // For 32767 the pointer is still restored, but no box appears.
        if (errorNumber == 32767)
            return;
        if (errorNumber == 449) {
            lgMessage(QStringLiteral(" Registro esta em modo de edição, finalize o processo para prosseguir. "),
                      MessageKind::Notice);
            return;
        }
        // 440 shows the description alone. Any other number gets a prefix: 13 with "Tipo" becomes
        // "Erro VB 13 Tipo". The location is then appended, as in " (Localização:
        // LDLOV.FRM/cmdOK_Click)".
        QString text = errorNumber == 440
                           ? description
                           : QStringLiteral("Erro VB ") + QString::number(errorNumber) + u' ' + description;
        text += QStringLiteral(" (Localização: ") + moduleFile + u'/' + routine + u')';
        lgMessage(text, MessageKind::ErrorReport);
    } catch (const ProgramEnded&) {
        // The program ended while the box was open; the caller leaves its routine anyway.
    } catch (...) {
        // Called from error handlers: a report that fails has nowhere left to go.
    }
}

void lgServerError(const QString& moduleFile, const QString& routine, qint32 serverErrorNumber,
                   const QString& serverErrorText, const QString& sqlText,
                   int errorPosition) noexcept
{
    try {
        lgRestoreDefaultPointer();
        // The report carries each argument unchanged; the server error window decides how to show
        // an empty statement.
        ServerErrorReport report;
        report.moduleFile = moduleFile;
        report.routine = routine;
        report.errorNumber = serverErrorNumber;
        report.errorText = serverErrorText;
        report.sqlText = sqlText;
        report.errorPosition = errorPosition;
        userInterface().showServerError(report);
    } catch (const ProgramEnded&) {
    } catch (...) {
    }
}

} // namespace kalmor
