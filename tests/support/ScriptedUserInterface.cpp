/*
 * Each of the four UserInterface overrides wraps its request in a ShownThing of the matching kind
 * and passes it to take. take pops the oldest queued Answer, records the thing in m_shown and runs
 * the answer's action. The answer helpers only enqueue, so a test queues its answers before the
 * code under test shows anything, in the order things will be shown. Installation swaps a fresh
 * instance into the program for its own lifetime.
 */
#include "ScriptedUserInterface.h"

#include <QDebug>

namespace kalmor::test {

QString ShownThing::describe() const
{
    // Only the member that matches kind is read; the other request members keep their default
    // values.
    switch (kind) {
    case Box:
        return QStringLiteral("box [%1] icon %2: %3")
            .arg(box.title)
            .arg(int(box.icon))
            .arg(box.text);
    case Input:
        return QStringLiteral("input box [%1]: %2").arg(input.title, input.prompt);
    case ServerError:
        return QStringLiteral("server error %1 at %2 - %3: %4")
            .arg(serverError.errorNumber)
            .arg(serverError.moduleFile, serverError.routine, serverError.errorText);
    case UnexpectedError:
        return QStringLiteral("unexpected error %1 at %2: %3")
            .arg(unexpectedError.errorNumber)
            .arg(unexpectedError.location, unexpectedError.description);
    }
    // Reached only for a kind outside the enum, which gives an empty text.
    return {};
}

// A button answer carries no text, so if an input box takes it instead, inputBox returns nullopt,
// the same as a cancel.
void ScriptedUserInterface::answer(BoxAnswer button) { m_queue.enqueue({button, std::nullopt, {}}); }
void ScriptedUserInterface::answerInput(const QString& text) { m_queue.enqueue({BoxAnswer::Ok, text, {}}); }
void ScriptedUserInterface::cancelInput() { m_queue.enqueue({BoxAnswer::Cancel, std::nullopt, {}}); }
void ScriptedUserInterface::acknowledge() { m_queue.enqueue({BoxAnswer::Ok, std::nullopt, {}}); }

void ScriptedUserInterface::answerWith(std::function<void(const ShownThing&)> action, BoxAnswer button)
{
    m_queue.enqueue({button, std::nullopt, std::move(action)});
}

QList<ShownThing> ScriptedUserInterface::unexpected() const
{
    QList<ShownThing> list;
    for (const auto& t : m_shown)
        if (t.unexpected)
            list.append(t);
    return list;
}

void ScriptedUserInterface::clear()
{
    m_queue.clear();
    m_shown.clear();
}

ScriptedUserInterface::Answer ScriptedUserInterface::take(ShownThing& thing, BoxAnswer fallback)
{
    // With nothing queued, the caller's fallback answers with no text and no action. The flag is
    // set before appending because m_shown keeps its own copy of the thing.
    if (m_queue.isEmpty()) {
        thing.unexpected = true;
        m_shown.append(thing);
        qWarning().noquote() << "Unexpected" << thing.describe();
        return {fallback, std::nullopt, {}};
    }
    Answer a = m_queue.dequeue();
    // The thing is recorded before the action runs, so an action that reads shown() or last()
    // already sees it.
    m_shown.append(thing);
    if (a.action)
        a.action(thing);
    return a;
}

BoxAnswer ScriptedUserInterface::showBox(const BoxRequest& request)
{
    ShownThing t;
    t.kind = ShownThing::Box;
    t.box = request;
    // An unscripted box is answered with the default button of its own request.
    return take(t, request.defaultButton).button;
}

std::optional<QString> ScriptedUserInterface::inputBox(const InputRequest& request)
{
    ShownThing t;
    t.kind = ShownThing::Input;
    t.input = request;
    // An unscripted input box counts as cancelled and yields no text.
    return take(t, BoxAnswer::Cancel).input;
}

void ScriptedUserInterface::showServerError(const ServerErrorReport& report)
{
    ShownThing t;
    t.kind = ShownThing::ServerError;
    t.serverError = report;
    // Error windows return nothing, so the button of the dequeued answer is ignored; any queued
    // answer closes one, not only acknowledge().
    take(t, BoxAnswer::Ok);
}

void ScriptedUserInterface::showUnexpectedError(const UnexpectedErrorReport& report)
{
    ShownThing t;
    t.kind = ShownThing::UnexpectedError;
    t.unexpectedError = report;
    take(t, BoxAnswer::Ok);
}

ScriptedUserInterface::Installation::Installation()
{
    // m_ui keeps a non-owning pointer because ownership moves into installUserInterface; its
    // return value is kept so it can be restored later.
    auto ui = std::make_unique<ScriptedUserInterface>();
    m_ui = ui.get();
    m_previous = installUserInterface(std::move(ui));
}

ScriptedUserInterface::Installation::~Installation()
{
    // The saved interface is put back, and the returned pointer is discarded at once.
    installUserInterface(std::move(m_previous));
}

} // namespace kalmor::test
