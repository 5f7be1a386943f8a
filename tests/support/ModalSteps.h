#pragma once
// Acting inside the modal windows the code under test opens, the way a user does. Two
// kinds of answer, both acting only once the window is the active modal widget and has
// become active (a keystroke needs that):
//
//   then<W>(action)      the next window expected, in order: the steps run one after the
//                        other and each must close its window;
//   whenever<W>(action)  a standing answer for every window of type W that shows while no
//                        step expects it (a window the test may or may not meet).
//
// A window that nothing answers, or one a step or answer leaves open, is a problem: it is
// closed so that the test cannot hang, and problem() says what happened; so is a step
// whose window never showed. Only the newest driver acts, so that a step may open a window
// of its own with a driver made inside it.
//
// When a window closes, the activation goes back to the program's main window, as a
// window manager does (the offscreen platform does not, and a window shown again would
// then never become active). In the tests of single windows (ModalWindow), which have no
// main window, it goes to a plain window standing for the caller's.
//
//   ModalSteps steps;
//   steps.then<frmlgAskQry>([](frmlgAskQry& w) { w.txtEntry->setText("SP"); w.cmdOK->click(); });
//   steps.then<frmldLOV>([](frmldLOV& w) { ... w.cmdOK->click(); });
//   window->cmdESTQuery->click();
//   QTRY_VERIFY(steps.finished());
//
//   ModalWindow<frmldLOV> script([](frmldLOV& w) { QTest::keyClick(w.txtFind, Qt::Key_Escape); });
//   ok = ldLovShow(slot, QString(), QString());
//   QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace kalmor::test {

class ModalSteps {
public:
    ModalSteps()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
        instances().push_back(this);
    }
    ~ModalSteps()
    {
        m_timer.stop();
        std::erase(instances(), this);
    }
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;

    // How many drivers exist now. Only the newest one acts.
    static int live() { return int(instances().size()); }

    template <typename W>
    void then(std::function<void(W&)> action)
    {
        m_steps.push_back(answer<W>(std::move(action)));
    }

    template <typename W>
    void whenever(std::function<void(W&)> action)
    {
        m_standing.push_back(answer<W>(std::move(action)));
    }

    bool finished() const { return m_steps.empty(); }
    // How many windows were answered.
    int done() const { return m_done; }
    // Empty while nothing went wrong and every step has run.
    QString problem() const
    {
        QString text = m_problem;
        for (const Answer& step : m_steps)
            text += QStringLiteral("%1 never showed; ").arg(step.className);
        return text;
    }

private:
    struct Answer {
        QString className;
        std::function<void(QWidget*)> action;
    };

    template <typename W>
    static Answer answer(std::function<void(W&)> action)
    {
        return {QString::fromLatin1(W::staticMetaObject.className()), [action](QWidget* w) {
                    if (auto* window = qobject_cast<W*>(w))
                        action(*window);
                }};
    }

    static std::vector<ModalSteps*>& instances()
    {
        static std::vector<ModalSteps*> list;
        return list;
    }

    void poll()
    {
        if (m_busy || instances().back() != this)
            return;
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) {
            reactivateMainWindow();
            return;
        }
        m_busy = true;
        const Answer* chosen = nullptr;
        Answer step;
        if (!m_steps.empty() && w->inherits(qPrintable(m_steps.front().className))) {
            step = std::move(m_steps.front());
            m_steps.pop_front();
            chosen = &step;
        } else {
            const auto standing = std::find_if(m_standing.begin(), m_standing.end(), [w](const Answer& a) {
                return w->inherits(qPrintable(a.className));
            });
            if (standing != m_standing.end())
                chosen = &*standing;
        }
        if (!chosen) {
            m_problem += QStringLiteral("unexpected window %1 (%2); ")
                             .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
            close(w);
        } else {
            const QString className = chosen->className;
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w))
                m_problem += QStringLiteral("%1 never became active; ").arg(className);
            chosen->action(w);
            ++m_done;
            if (w->isVisible()) {
                m_problem += QStringLiteral("%1 still open after its step; ").arg(className);
                close(w);
            }
            if (m_standInCaller && !mainWindow())
                activateCaller();
        }
        m_busy = false;
    }

    static QWidget* mainWindow()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->inherits("QMainWindow"))
                return top;
        return nullptr;
    }

    static void reactivateMainWindow()
    {
        QWidget* active = QApplication::activeWindow();
        if (active && active->isVisible())
            return;
        if (QWidget* top = mainWindow())
            top->activateWindow();
    }

    // The plain window that stands for the caller's when there is no main window.
    static void activateCaller()
    {
        static QWidget* caller = [] {
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("callerWindow"));
            w->resize(200, 100);
            return w;
        }();
        caller->show();
        caller->activateWindow();
        (void)QTest::qWaitForWindowActive(caller);
    }

    static void close(QWidget* w)
    {
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        w->hide();
    }

protected:
    // Set by the single-window driver, whose tests have no main window.
    bool m_standInCaller = false;

private:
    QTimer m_timer;
    std::deque<Answer> m_steps;
    std::vector<Answer> m_standing;
    int m_done = 0;
    bool m_busy = false;
    QString m_problem;
};

// The driver for one expected window: the script runs in it, and ran() tells whether the
// window showed at all.
template <typename W>
class ModalWindow : public ModalSteps {
public:
    explicit ModalWindow(std::function<void(W&)> action)
    {
        m_standInCaller = true;
        then<W>(std::move(action));
    }
    bool ran() const { return done() > 0; }
};

} // namespace kalmor::test
