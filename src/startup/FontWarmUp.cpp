/*
 * Starts reading the font list on a thread at construction; destruction waits for it.
 */
#include "startup/FontWarmUp.h"

#include <QFontDatabase>
#include <QThread>

namespace kalmor {

FontWarmUp::FontWarmUp() : m_thread(QThread::create([] { QFontDatabase::families(); }))
{
    m_thread->start();
}

FontWarmUp::~FontWarmUp() { m_thread->wait(); }

} // namespace kalmor
