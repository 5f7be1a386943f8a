#pragma once
// Replaces the person at the screen in tests: records every box, input box and error
// window the program shows, and answers each from a queue the test filled beforehand.
// A box shown with an empty queue is recorded as unexpected and answered with its default
// button; the fixture's cleanup checks unexpected() so the test fails loudly.
//
//   ScriptedUserInterface::Installation ui;   // installs for the scope
//   ui->answer(BoxAnswer::Yes);
//   ...code under test...
//   QCOMPARE(ui->shown().size(), 1);

#include "util/UserInterface.h"

#include <QList>
#include <QQueue>
#include <QString>

#include <functional>
#include <memory>
#include <variant>

namespace kalmor::test {

struct ShownThing {
    enum Kind { Box, Input, ServerError, UnexpectedError } kind = Box;
    BoxRequest box;
    InputRequest input;
    ServerErrorReport serverError;
    UnexpectedErrorReport unexpectedError;
    bool unexpected = false; // shown with nothing queued

    QString describe() const;
};

class ScriptedUserInterface final : public UserInterface {
public:
    // Queue answers, consumed in order by whatever the program shows next.
    void answer(BoxAnswer button);
    void answerInput(const QString& text);
    void cancelInput();
    // An error window is closed by the user: queue one acknowledgement per window.
    void acknowledge();
    // Runs `action` when the next thing is shown (for a test that must act inside the
    // modal moment, e.g. check the busy pointer), then answers with `button`.
    void answerWith(std::function<void(const ShownThing&)> action, BoxAnswer button = BoxAnswer::Ok);

    const QList<ShownThing>& shown() const { return m_shown; }
    QList<ShownThing> unexpected() const;
    const ShownThing& last() const { return m_shown.last(); }
    int pendingAnswers() const { return int(m_queue.size()); }
    void clear();

    BoxAnswer showBox(const BoxRequest& request) override;
    std::optional<QString> inputBox(const InputRequest& request) override;
    void showServerError(const ServerErrorReport& report) override;
    void showUnexpectedError(const UnexpectedErrorReport& report) override;

    // Installs a fresh scripted interface for the lifetime of the object and puts the
    // previous one back afterwards.
    class Installation {
    public:
        Installation();
        ~Installation();
        ScriptedUserInterface* operator->() const { return m_ui; }
        ScriptedUserInterface& operator*() const { return *m_ui; }

    private:
        ScriptedUserInterface* m_ui;
        std::unique_ptr<UserInterface> m_previous;
    };

private:
    struct Answer {
        BoxAnswer button = BoxAnswer::Ok;
        std::optional<QString> input;
        std::function<void(const ShownThing&)> action;
    };
    Answer take(ShownThing& thing, BoxAnswer fallback);

    QQueue<Answer> m_queue;
    QList<ShownThing> m_shown;
};

} // namespace kalmor::test
