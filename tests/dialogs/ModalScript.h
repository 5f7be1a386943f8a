#pragma once
// Acting inside a modal window the way a user does: the script runs once the window of
// type W is the active modal widget, then the code that opened it goes on. A script that
// leaves the window open is a failure (the window is hidden so the test cannot hang);
// so is a window that never appears when one was expected.
//
// Afterwards the activation goes back to a plain window standing for the caller's, as a
// window manager does when a modal window closes (the offscreen platform does not, and a
// window shown again would then never become active).
//
//   ModalScript<frmldLOV> script([](frmldLOV& w) { QTest::keyClick(w.txtFind, Qt::Key_Escape); });
//   ok = ldLovShow(slot, QString(), QString());
//   QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kalmor::test {

template <typename W>
class ModalScript {
public:
    explicit ModalScript(std::function<void(W&)> action) : m_action(std::move(action))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { run(); });
        m_timer.start();
    }

    bool ran() const { return m_ran; }
    // Empty when the script ran and closed the window.
    QString problem() const
    {
        if (!m_ran)
            return QStringLiteral("the window never appeared");
        return m_problem;
    }

private:
    void run()
    {
        W* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!window) {
            // Not open yet (or never): look again shortly; a test that expects no window
            // checks ran() instead.
            if (++m_tries < 200)
                m_timer.start(5);
            return;
        }
        m_ran = true;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            m_problem = QStringLiteral("the window never became active");
        m_action(*window);
        if (window->isVisible()) {
            m_problem = QStringLiteral("the window was still open after the script");
            window->hide();
        }
        QWidget& caller = callerWindow();
        caller.show();
        caller.activateWindow();
        (void)QTest::qWaitForWindowActive(&caller);
    }

    static QWidget& callerWindow()
    {
        static QWidget* window = [] {
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("callerWindow"));
            w->resize(200, 100);
            return w;
        }();
        return *window;
    }

    std::function<void(W&)> m_action;
    QTimer m_timer;
    bool m_ran = false;
    int m_tries = 0;
    QString m_problem;
};

} // namespace kalmor::test
