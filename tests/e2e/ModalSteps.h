#pragma once
// Acting inside the modal windows the program opens, in order, the way a user does: each
// step names the window it expects and what to do in it (and must close it). A window
// that is not the one expected, or one that opens when no step is left, is a problem: it
// is closed so that the test cannot hang, and problem() says what happened.
//
//   ModalSteps steps;
//   steps.then<frmlgAskQry>([](frmlgAskQry& w) { w.txtEntry->setText("SP"); w.cmdOK->click(); });
//   steps.then<frmldLOV>([](frmldLOV& w) { ... w.cmdOK->click(); });
//   window->cmdESTQuery->click();
//   QTRY_VERIFY(steps.finished());

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <deque>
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

    // How many step lists exist now. Only the newest one acts.
    static int live() { return int(instances().size()); }

    template <typename W>
    void then(std::function<void(W&)> action)
    {
        m_steps.push_back({W::staticMetaObject.className(), [action](QWidget* w) {
                               if (auto* window = qobject_cast<W*>(w))
                                   action(*window);
                           }});
    }

    bool finished() const { return m_steps.empty(); }
    int done() const { return m_done; }
    const QString& problem() const { return m_problem; }

private:
    static std::vector<ModalSteps*>& instances()
    {
        static std::vector<ModalSteps*> list;
        return list;
    }

    struct Step {
        QString className;
        std::function<void(QWidget*)> action;
    };

    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (m_busy || instances().back() != this)
            return;
        if (!w || !w->isVisible()) {
            reactivateMainWindow();
            return;
        }
        m_busy = true;
        if (m_steps.empty() || !w->inherits(qPrintable(m_steps.front().className))) {
            m_problem += QStringLiteral("unexpected window %1 (%2); ")
                             .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
            close(w);
        } else {
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            step.action(w);
            ++m_done;
            if (w->isVisible()) {
                m_problem += QStringLiteral("%1 still open after its step; ").arg(step.className);
                close(w);
            }
        }
        m_busy = false;
    }

    // A window manager gives the activation back to the main window when a modal window
    // closes; the offscreen platform does not, so the steps do it.
    static void reactivateMainWindow()
    {
        QWidget* active = QApplication::activeWindow();
        if (active && active->isVisible())
            return;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->inherits("QMainWindow")) {
                top->activateWindow();
                return;
            }
        }
    }

    static void close(QWidget* w)
    {
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        w->hide();
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    int m_done = 0;
    bool m_busy = false;
    QString m_problem;
};

} // namespace kalmor::test
