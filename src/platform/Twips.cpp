/*
 * Converts between twips and device-independent pixels using the primary screen's logical DPI,
 * which is read again on every call, and sizes widgets from design rectangles in twips. Each
 * conversion divides or multiplies by twips per pixel (1440 / DPI) and rounds to the nearest
 * integer.
 */
#include "platform/Twips.h"

#include <QWidget>

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace kalmor::Twips {

namespace {

constexpr double TwipsPerInch = 1440.0;
constexpr double FallbackDpi = 96.0;

// No screen without a GUI application (qGuiApp would cast a plain QCoreApplication to
// what it is not).
const QScreen* primaryScreen()
{
    // qobject_cast yields null for a plain QCoreApplication or when there is no application, so a
    // program without a GUI gets the fallback DPI.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

double dpiX()
{
    const QScreen* screen = primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 0.0;
    // A zero or negative reading also falls back to 96, which keeps twips per pixel finite: at 96
    // DPI it is 15, so 1215 twips become 81 pixels.
    return dpi > 0.0 ? dpi : FallbackDpi;
}

double dpiY()
{
    const QScreen* screen = primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 0.0;
    return dpi > 0.0 ? dpi : FallbackDpi;
}

int rounded(double value) { return int(std::lround(value)); }

} // namespace

double twipsPerPixelX() { return TwipsPerInch / dpiX(); }
double twipsPerPixelY() { return TwipsPerInch / dpiY(); }

int toPixelsX(int twips) { return rounded(twips / twipsPerPixelX()); }
int toPixelsY(int twips) { return rounded(twips / twipsPerPixelY()); }
int fromPixelsX(int pixels) { return rounded(pixels * twipsPerPixelX()); }
int fromPixelsY(int pixels) { return rounded(pixels * twipsPerPixelY()); }

QSize toPixels(QSize twips) { return {toPixelsX(twips.width()), toPixelsY(twips.height())}; }

QRect toPixels(QRect twips)
{
    // Each member is rounded on its own, so the right edge can differ by a pixel from converting x
    // + width as one number.
    return {toPixelsX(twips.x()), toPixelsY(twips.y()), toPixelsX(twips.width()),
            toPixelsY(twips.height())};
}

QSize fromPixels(QSize pixels) { return {fromPixelsX(pixels.width()), fromPixelsY(pixels.height())}; }

QRect fromPixels(QRect pixels)
{
    return {fromPixelsX(pixels.x()), fromPixelsY(pixels.y()), fromPixelsX(pixels.width()),
            fromPixelsY(pixels.height())};
}

void place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(toPixels(QRect(left, top, width, height)));
}

} // namespace kalmor::Twips
