#pragma once
// Window measures of the suite are in twips (1/1440 inch). Conversions use the logical
// DPI of the primary screen (96 when there is none), so a window looks the same at any
// scale factor.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace kalmor::Twips {

double twipsPerPixelX();
double twipsPerPixelY();

int toPixelsX(int twips);
int toPixelsY(int twips);
int fromPixelsX(int pixels);
int fromPixelsY(int pixels);

QSize toPixels(QSize twips);
QRect toPixels(QRect twips);
QSize fromPixels(QSize pixels);
QRect fromPixels(QRect pixels);

// Sets a control's geometry from a design rectangle in twips.
void place(QWidget* widget, int left, int top, int width, int height);

} // namespace kalmor::Twips
