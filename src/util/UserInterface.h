#pragma once
// The one interface through which the program talks to the person at the screen:
// message boxes, questions, input boxes and the two error windows. The program installs
// the real Qt windows at start-up; tests install a scripted implementation that records
// every box and answers from a queue.

#include <QString>

#include <memory>
#include <optional>

namespace kalmor {

enum class BoxIcon { None, Critical, Question, Exclamation, Information };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
// Values as the suite's message boxes number them.
enum class BoxAnswer { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct BoxRequest {
    QString text;
    QString title;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    BoxAnswer defaultButton = BoxAnswer::Ok;
    bool systemModal = false;
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
    bool secret = false;   // a password: the typed text is never shown
};

// A database server error as shown in the server error window.
struct ServerErrorReport {
    QString moduleFile;
    QString routine;
    qint32 errorNumber = 0;
    QString errorText;
    QString sqlText;
    int errorPosition = 0; // 0-based character position in sqlText
};

// A run-time failure no routine expected, as shown in the system stop window.
struct UnexpectedErrorReport {
    qint32 errorNumber = 0;
    QString description;
    QString location;
};

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // Shows a modal box and returns the button chosen. Escape answers Cancel where the
    // box has a Cancel button.
    virtual BoxAnswer showBox(const BoxRequest& request) = 0;
    // Returns the text typed, or no value when the user cancelled.
    virtual std::optional<QString> inputBox(const InputRequest& request) = 0;
    virtual void showServerError(const ServerErrorReport& report) = 0;
    virtual void showUnexpectedError(const UnexpectedErrorReport& report) = 0;
};

// The installed interface. Before anything is installed a fallback that writes every box
// to standard error and answers with the default button is in place, so that code run
// outside a window session (the admin command, a test that forgot to install one) never
// blocks waiting for a person.
UserInterface& userInterface();

// Installs a new interface and returns the previous one (so a test can put it back).
std::unique_ptr<UserInterface> installUserInterface(std::unique_ptr<UserInterface> ui);

} // namespace kalmor
