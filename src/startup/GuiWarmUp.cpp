#include "startup/GuiWarmUp.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QThread>

namespace kalmor {

namespace {

void warmUp()
{
    QFontDatabase::families();
    // The font engines themselves are kept per thread, but the fallback families found
    // for a font are kept for the process.
    QFont font = QGuiApplication::font();
    (void)QFontMetrics(font).height();
    font.setBold(true);
    (void)QFontMetrics(font).height();
    // Asking what the plugins can read loads every one of them.
    QImageReader::supportedImageFormats();
}

} // namespace

GuiWarmUp::GuiWarmUp() : m_thread(QThread::create(&warmUp))
{
    m_thread->start();
}

GuiWarmUp::~GuiWarmUp() { m_thread->wait(); }

} // namespace kalmor
