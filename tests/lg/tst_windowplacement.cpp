// Centring windows on the screen and controls following a window's growth, with real
// widgets on the offscreen screen.

#include "lg/WindowPlacement.h"
#include "platform/Twips.h"

#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace kalmor;

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void centre_data()
    {
        // Sizes in twips relative to the screen, so the cases hold on any screen size.
        QTest::addColumn<int>("widthShort");  // screen width minus window width, twips
        QTest::addColumn<int>("heightShort");
        QTest::addColumn<int>("left");        // -1: centred
        QTest::addColumn<int>("top");
        QTest::newRow("fits: centred") << 6000 << 3000 << -1 << -1;
        QTest::newRow("199 twips short: margin") << 195 << 3000 << 100 << -1;
        QTest::newRow("exactly 200 short: centred") << 210 << 210 << -1 << -1;
        QTest::newRow("wider and taller than screen") << -900 << -30 << 100 << 100;
    }
    void centre()
    {
        // Guards against a window placed off the screen or flush against its edge.
        QFETCH(int, widthShort);
        QFETCH(int, heightShort);
        QFETCH(int, left);
        QFETCH(int, top);
        QScreen* screen = QGuiApplication::primaryScreen();
        const QSize screenTwips = Twips::fromPixels(screen->geometry().size());
        QWidget window;
        const QSize windowTwips(screenTwips.width() - widthShort, screenTwips.height() - heightShort);
        window.resize(Twips::toPixels(windowTwips));
        const QSize actualTwips = Twips::fromPixels(window.size());
        if (left < 0)
            left = qRound((screenTwips.width() - actualTwips.width()) / 2.0);
        if (top < 0)
            top = qRound((screenTwips.height() - actualTwips.height()) / 2.0);

        lgCentreForm(&window, &window);
        QCOMPARE(window.pos() - screen->geometry().topLeft(),
                 QPoint(Twips::toPixelsX(left), Twips::toPixelsY(top)));

        lgCentreForm(nullptr, nullptr); // ignored, no crash
    }

    void anchorFollowsGrowth()
    {
        // Guards against controls not following a larger window, moving when the window
        // is made smaller than designed, or drifting after repeated resizes.
        QWidget window;
        window.resize(400, 300);
        auto* list = new QListWidget(&window);
        list->setGeometry(10, 10, 300, 200);
        auto* ok = new QPushButton(QStringLiteral("OK"), &window);
        ok->setGeometry(320, 10, 70, 25);
        auto* filter = new QPushButton(QStringLiteral("Filtro"), &window);
        filter->setGeometry(320, 250, 70, 25);
        auto* atBorder = new QPushButton(QStringLiteral("B"), &window);
        atBorder->setGeometry(0, 0, 0, 0);
        auto* outside = new QPushButton(QStringLiteral("X"), &window);
        outside->setGeometry(380, 290, 70, 25); // reaches beyond the window

        AnchorList anchors;
        lgAnchorAdd(anchors, list, AnchorWidth | AnchorHeight);
        lgAnchorAdd(anchors, ok, AnchorLeft);
        lgAnchorAdd(anchors, filter, AnchorLeft | AnchorTop);
        lgAnchorAdd(anchors, atBorder, AnchorLeft | AnchorWidth);
        lgAnchorAdd(anchors, outside, AnchorLeft);
        QCOMPARE(anchors.count(), 4);
        const QSize design = window.size();

        const int wider = Twips::toPixelsX(600);
        lgAnchorResize(anchors, design, design.width() + wider, design.height());
        QCOMPARE(list->geometry(), QRect(10, 10, 300 + wider, 200));
        QCOMPARE(ok->geometry(), QRect(320 + wider, 10, 70, 25));
        QCOMPARE(filter->geometry(), QRect(320 + wider, 250, 70, 25));
        QCOMPARE(atBorder->geometry(), QRect(wider, 0, wider, 0));
        QCOMPARE(outside->geometry(), QRect(380, 290, 70, 25));

        lgAnchorResize(anchors, design, design.width() + 5, design.height() + 7);
        QCOMPARE(list->geometry(), QRect(10, 10, 305, 207));
        QCOMPARE(filter->geometry(), QRect(325, 257, 70, 25));

        lgAnchorResize(anchors, design, design.width() - 50, design.height() - 50);
        QCOMPARE(list->geometry(), QRect(10, 10, 300, 200));
        QCOMPARE(ok->geometry(), QRect(320, 10, 70, 25));
        QCOMPARE(filter->geometry(), QRect(320, 250, 70, 25));

        delete ok; // a control gone from the window is skipped
        lgAnchorResize(anchors, design, design.width() + 1, design.height());
        QCOMPARE(list->width(), 301);
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
