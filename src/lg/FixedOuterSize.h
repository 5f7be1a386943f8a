#pragma once
// A fixed window size that counts the frame: the suite gives a window's size as its outer
// size, title bar and borders included, while Qt sizes the inside of a window. The inside
// becomes the outer size less the frame the window system reports. That frame is known only
// once the window is shown (under a window manager, once it has framed the window, which
// moves it), so the inside is set again on each show, move and resize of the window.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

namespace kalmor {

class FixedOuterSize : public QObject {
public:
    // Watches window (and belongs to it).
    explicit FixedOuterSize(QWidget* window);

    // Sets the outer size in twips and fixes the inside to match.
    void setTwips(QSize outerTwips);
    QSize twips() const { return m_twips; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QPointer<QWidget> m_window;
    QSize m_twips;
};

} // namespace kalmor
