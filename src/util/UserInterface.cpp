/*
 * Holds the installed user interface in a function-local owner, created on first use with a
 * console fallback. userInterface() hands out a reference to it and installUserInterface swaps it.
 * The fallback writes each request to standard error and never waits for input.
 */
#include "util/UserInterface.h"

#include <QTextStream>

namespace kalmor {

namespace {

class ConsoleUserInterface final : public UserInterface {
public:
    BoxAnswer showBox(const BoxRequest& r) override
    {
        err() << r.title << ": " << r.text << Qt::endl;
        return r.defaultButton;
    }
    std::optional<QString> inputBox(const InputRequest& r) override
    {
        err() << r.title << ": " << r.prompt << Qt::endl;
        // Having no value reads to callers as a cancelled input box.
        return std::nullopt;
    }
    void showServerError(const ServerErrorReport& r) override
    {
        err() << r.moduleFile << " - " << r.routine << ": " << r.errorNumber << ' ' << r.errorText
              << Qt::endl;
    }
    void showUnexpectedError(const UnexpectedErrorReport& r) override
    {
        err() << r.location << ": " << r.errorNumber << ' ' << r.description << Qt::endl;
    }

private:
    static QTextStream& err()
    {
        static QTextStream stream(stderr);
        return stream;
    }
};

std::unique_ptr<UserInterface>& current()
{
    static std::unique_ptr<UserInterface> ui = std::make_unique<ConsoleUserInterface>();
    return ui;
}

} // namespace

UserInterface& userInterface() { return *current(); }

std::unique_ptr<UserInterface> installUserInterface(std::unique_ptr<UserInterface> ui)
{
    if (!ui)
        ui = std::make_unique<ConsoleUserInterface>();
    // A reference taken earlier from userInterface() now refers to the returned object, and it
    // stays valid only while the caller keeps that object.
    return std::exchange(current(), std::move(ui));
}

} // namespace kalmor
