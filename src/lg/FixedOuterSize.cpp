/*
 * Keeps a window's outer size fixed at a value in twips. It installs itself as the window's event
 * filter and recomputes the inside size on each show, move and resize. apply converts the outer
 * size to pixels, subtracts the frame the window system reports and fixes the window to the
 * result.
 */
#include "lg/FixedOuterSize.h"

#include "platform/Twips.h"

#include <QEvent>

namespace kalmor {

FixedOuterSize::FixedOuterSize(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

void FixedOuterSize::setTwips(QSize outerTwips)
{
    m_twips = outerTwips;
    apply();
}

bool FixedOuterSize::eventFilter(QObject* watched, QEvent* event)
{
    // An empty size means no outer size has been set yet, so the window is left free.
    if (watched == m_window && !m_twips.isEmpty()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            apply();
            break;
        default:
            break;
        }
    }
    // The event is never consumed; the window still handles it.
    return QObject::eventFilter(watched, event);
}

void FixedOuterSize::apply()
{
    if (!m_window || m_twips.isEmpty())
        return;
    // Before the window exists the frame geometry is the inside geometry: no frame yet.
    const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
    // Example: an outer size of 600x400 pixels with a frame of 16x39 gives an inside of 584x361.
    const QSize inside = Twips::toPixels(m_twips) - frame;
    // setFixedSize causes a resize, which calls apply again. This test makes that second call do
    // nothing, ending the loop.
    if (m_window->size() != inside || m_window->minimumSize() != inside || m_window->maximumSize() != inside)
        m_window->setFixedSize(inside);
}

} // namespace kalmor
