/*
 * Shows a hint panel under a control after the mouse has rested on it. lgAttachHint installs a
 * HintFilter on a control and its children, which calls lgShowHint on each mouse move and enter.
 * Entering a new control records it in the shared HintState, fills and places the panel, and
 * restarts the single application-wide timer. When the timer fires, lgShowHint with no control
 * shows the panel if the cursor is still on that control, or else hides it and restores the
 * configured delay. Any exception sets disabled, which silences all hints until lgResetHints.
 */
#include "lg/Hints.h"

#include "lg/LibraryOptions.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QToolTip>

#include <stdexcept>

namespace kalmor {

namespace {

constexpr int FirstHintDelay = 1000; // the timer's interval in a fresh run
// timerTick sets this short interval, so after one hint has shown, the next control's hint appears
// almost at once.
constexpr int NextHintDelay = 10;    // after a hint has shown

struct HintState {
    bool disabled = false;
    QPointer<QWidget> window;  // the control whose hint is pending or showing
    QPointer<QLabel> panel;
};

HintState& state()
{
    static HintState s;
    return s;
}

void timerTick();

QTimer* timer()
{
    // A QPointer, so a timer destroyed along with the application is created again on the next
    // call.
    static QPointer<QTimer> t;
    if (!t) {
        if (!QCoreApplication::instance())
            throw std::logic_error("hint timer needs the application");
        t = new QTimer(QCoreApplication::instance());
        t->setInterval(FirstHintDelay);
        // The timer is the connection's context, so the connection ends when the timer is
        // destroyed.
        QObject::connect(t, &QTimer::timeout, t, [] { timerTick(); });
    }
    return t;
}

QWidget* widgetUnderCursor()
{
    return QApplication::widgetAt(QCursor::pos());
}

// The control itself or a child widget inside it (a text field's viewport, a combo's
// editor) counts as "on the control".
bool isOnHintWindow(const QWidget* w)
{
    const QWidget* hintWindow = state().window;
    // A null widget under the cursor, as over another application or the desktop, counts as off
    // the control.
    return hintWindow && w && (w == hintWindow || hintWindow->isAncestorOf(w));
}

QRect globalRect(const QWidget* w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }

void sizeAndPlace(QLabel* panel, QWidget* control)
{
    const QSize textSize = QFontMetrics(panel->font()).size(0, panel->text());
    // The text size is padded by 100 twips across and 50 twips down, converted through twips so
    // the margins follow the screen's scale.
    panel->resize(Twips::toPixelsX(Twips::fromPixelsX(textSize.width()) + 100),
                  Twips::toPixelsY(Twips::fromPixelsY(textSize.height()) + 50));

    // Top-left corner of the panel at the control's bottom-left corner.
    QRect panelRect(control->mapToGlobal(QPoint(0, control->height())), panel->size());
    // The panel's own window when it has a parent. Otherwise the control's window bounds it.
    QWidget* window = panel->parentWidget() ? panel->window() : control->window();
    const QRect windowRect = globalRect(window);

    // The panel is pulled back only when it fits in the window; a wider panel stays at the
    // control's left edge.
    if (panelRect.x() + panelRect.width() > windowRect.x() + windowRect.width()
        && panelRect.width() < windowRect.width()) {
        // Pulled back inside: its right edge 128 twips from the window's right border.
        panelRect.moveLeft(windowRect.x() + windowRect.width() - panelRect.width()
                           - Twips::toPixelsX(128));
    }
    // The panel flips above the control: it moves up by its own height plus the control's height,
    // so its bottom edge meets the control's top.
    if (panelRect.y() + panelRect.height() > windowRect.y() + windowRect.height())
        panelRect.moveTop(panelRect.y() - panelRect.height() - control->height());

    QWidget* parent = panel->parentWidget();
    // move takes coordinates in the parent's space for a child, and global coordinates for a
    // top-level panel.
    panel->move(parent ? parent->mapFromGlobal(panelRect.topLeft()) : panelRect.topLeft());
}

void enterControl(QLabel* panel, QWidget* control, const QString& text)
{
    QTimer* t = timer();
    // An interval of 0 is how hints are switched off, as set by lgSetHintTimerInterval or a
    // HintTimerDelay of 0.
    if (t->interval() == 0)
        return; // hints off
    // Mouse moves within the control or its children do not restart the delay.
    if (isOnHintWindow(control))
        return; // still on the same control
    t->start(); // the delay counts from now
    HintState& s = state();
    s.window = control;
    s.panel = panel;
    if (panel) {
        panel->setText(text);
        sizeAndPlace(panel, control);
    }
}

void showPendingOrHide()
{
    QTimer* t = timer();
    if (t->interval() == 0)
        return;
    HintState& s = state();
    // Reached when the timer fires, after timerTick has stopped it. The panel stays shown and the
    // timer stopped until another control is entered.
    if (isOnHintWindow(widgetUnderCursor())) {
        if (s.panel) {
            s.panel->raise();
            s.panel->show();
        }
        return;
    }
    // The mouse has left the control.
    if (s.panel)
        s.panel->hide();
    t->stop();
    // The configured delay applies again only once the mouse has left. A HintTimerDelay of 0 turns
    // hints off from here on.
    t->setInterval(lgOptions().HintTimerDelay);
    s.window = nullptr;
}

void timerTick()
{
    try {
        QTimer* t = timer();
        // The new interval takes effect on the next start, which comes from enterControl.
        t->setInterval(NextHintDelay);
        t->stop();
    } catch (...) {
        state().disabled = true;
        return;
    }
    lgShowHint(nullptr, nullptr, QString());
}

class HintFilter final : public QObject {
public:
    HintFilter(QLabel* panel, QWidget* control, const QString& text)
        : QObject(control), m_panel(panel), m_control(control), m_text(text)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if ((event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) && m_control)
            lgShowHint(m_panel, m_control, m_text);
        // Returning false lets the control handle the event as usual.
        return false;
    }

private:
    QPointer<QLabel> m_panel;
    QPointer<QWidget> m_control;
    QString m_text;
};

} // namespace

void lgShowHint(QLabel* hintPanel, QWidget* control, const QString& text)
{
    HintState& s = state();
    if (s.disabled)
        return;
    try {
        if (control)
            enterControl(hintPanel, control, text);
        else
            showPendingOrHide();
    } catch (...) {
        s.disabled = true;
    }
}

void lgAttachHint(QLabel* hintPanel, QWidget* control, const QString& text)
{
    if (!control)
        return;
    // The filter is parented to the control and deleted with it. Children created after this call
    // get no filter.
    auto* filter = new HintFilter(hintPanel, control, text);
    control->setMouseTracking(true);
    control->installEventFilter(filter);
    for (QWidget* child : control->findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(filter);
    }
}

QLabel* lgCreateHintPanel(QWidget* window)
{
    auto* panel = new QLabel(window);
    panel->setObjectName(QStringLiteral("pnlHintText"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAlignment(Qt::AlignCenter);
    panel->setAutoFillBackground(true);
    panel->setPalette(QToolTip::palette());
    panel->hide();
    return panel;
}

QTimer& lgHintTimer() { return *timer(); }

void lgSetHintTimerInterval(int milliseconds)
{
    try {
        QTimer* t = timer();
        // A negative or zero interval becomes 0 and stops the timer, which switches hints off.
        t->setInterval(std::max(0, milliseconds));
        if (milliseconds <= 0)
            t->stop();
    } catch (...) {
        state().disabled = true;
    }
}

bool lgHintDisabled() { return state().disabled; }
QWidget* lgHintWindow() { return state().window; }
QLabel* lgHintPanel() { return state().panel; }

void lgResetHints()
{
    HintState& s = state();
    // Assigning a fresh state clears disabled and forgets the tracked control and panel.
    s = HintState{};
    // Checked first because timer() throws when there is no application.
    if (QCoreApplication::instance()) {
        timer()->stop();
        timer()->setInterval(FirstHintDelay);
    }
}

} // namespace kalmor
