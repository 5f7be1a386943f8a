/*
 * Turns the program's box, input-box and error requests into Qt dialogs, each run modally over the
 * active window. The toQt overloads and fromQt translate the program's icon, button and answer
 * enums into Qt's and back. NoEscape is a filter object that swallows close requests and Escape
 * presses on a box it watches. showBox looks at the buttons the box really has to decide whether
 * Escape answers Cancel or is swallowed. The two error windows are filled from their report and
 * shown.
 */
#include "startup/DesktopUserInterface.h"

#include "diag/frmErro.h"
#include "dialogs/frmlgSE.h"
#include "util/ProgramEnd.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace kalmor {

namespace {

QMessageBox::Icon toQt(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::None: return QMessageBox::NoIcon;
    case BoxIcon::Critical: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Exclamation: return QMessageBox::Warning;
    case BoxIcon::Information: return QMessageBox::Information;
    }
    // A value outside the listed enumerators falls through the switch and gets no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(BoxButtons buttons)
{
    switch (buttons) {
    case BoxButtons::Ok: return QMessageBox::Ok;
    case BoxButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    // An unlisted button set gets a single OK button.
    return QMessageBox::Ok;
}

QMessageBox::StandardButton toQt(BoxAnswer answer)
{
    switch (answer) {
    case BoxAnswer::Ok: return QMessageBox::Ok;
    case BoxAnswer::Cancel: return QMessageBox::Cancel;
    case BoxAnswer::Yes: return QMessageBox::Yes;
    case BoxAnswer::No: return QMessageBox::No;
    // None has no Qt counterpart and maps to NoButton; box.button() answers null for it, so
    // showBox then sets no default.
    case BoxAnswer::None: break;
    }
    return QMessageBox::NoButton;
}

BoxAnswer fromQt(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return BoxAnswer::Ok;
    case QMessageBox::Cancel: return BoxAnswer::Cancel;
    case QMessageBox::Yes: return BoxAnswer::Yes;
    case QMessageBox::No: return BoxAnswer::No;
    // Any other button, and NoButton when nothing was clicked, reads as no answer.
    default: return BoxAnswer::None;
    }
}

// Qt would answer Escape or the close button of a Yes/No box with No; here they do
// nothing, and the user must choose.
class NoEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true with the event ignored keeps the box open; without it QMessageBox would
        // close and answer No.
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        // ShortcutOverride is caught as well, since Escape can reach the box as a shortcut before
        // it arrives as a key press.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Null when no window of the program is active; the dialog then opens without an owner.
QWidget* ownerWindow() { return QApplication::activeWindow(); }

} // namespace

BoxAnswer DesktopUserInterface::showBox(const BoxRequest& request)
{
    QMessageBox box(toQt(request.icon), request.title, request.text, toQt(request.buttons), ownerWindow());
    box.setTextFormat(Qt::PlainText);
    // A default is set only when it is among the box's buttons: an OkCancel box asked for Yes
    // keeps Qt's own default.
    if (const QMessageBox::StandardButton def = toQt(request.defaultButton); box.button(def))
        box.setDefaultButton(def);
    NoEscape noEscape;
    // A YesNoCancel box has Cancel, so Escape answers Cancel there; only a plain YesNo box gets
    // the filter, which must stay alive through the run below.
    if (box.button(QMessageBox::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (request.buttons == BoxButtons::YesNo)
        box.installEventFilter(&noEscape);
    box.setWindowModality(Qt::ApplicationModal);
    // A system-modal box also asks the window manager to keep it above other windows.
    if (request.systemModal)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    runModal(box);
    // clickedButton is null when the box closed without a button; standardButton then yields
    // NoButton and the answer is None.
    return fromQt(box.standardButton(box.clickedButton()));
}

std::optional<QString> DesktopUserInterface::inputBox(const InputRequest& request)
{
    QInputDialog dialog(ownerWindow());
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(request.prompt);
    dialog.setTextValue(request.defaultText);
    if (request.secret)
        dialog.setTextEchoMode(QLineEdit::Password);
    // Cancel, Escape or closing gives no value at all, unlike an accepted empty field, which gives
    // an empty string.
    if (runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void DesktopUserInterface::showServerError(const ServerErrorReport& report)
{
    frmlgSE window(ownerWindow());
    window.lblLocation->setText(report.moduleFile + QStringLiteral(" - ") + report.routine);
    window.lblErrNum->setText(QString::number(report.errorNumber));
    window.lblErrText->setText(report.errorText);
    window.setSqlText(report.sqlText);
    // The position is widened to 64 bits before one is added, so a zero-based 5 shows as 6 and the
    // largest value cannot wrap.
    window.zsPos->setText(QString::number(qint64(report.errorPosition) + 1));
    runModal(window);
}

void DesktopUserInterface::showUnexpectedError(const UnexpectedErrorReport& report)
{
    frmErro window(report, ownerWindow());
    runModal(window);
}

} // namespace kalmor
