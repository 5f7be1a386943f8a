// Twips <-> pixels on the offscreen screen (96 logical dots per inch: 15 twips a pixel).

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using namespace kalmor;

class TestTwips : public QObject {
    Q_OBJECT

private slots:
    void conversions_data()
    {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("backToTwips");
        QTest::newRow("one inch") << 1440 << 96 << 1440;
        QTest::newRow("rounds up") << 100 << 7 << 105;
        QTest::newRow("rounds down") << 128 << 9 << 135;
        QTest::newRow("zero") << 0 << 0 << 0;
        QTest::newRow("negative") << -600 << -40 << -600;
    }
    void conversions()
    {
        // Guards against truncation (sizes shrinking a pixel on every round trip) and
        // against x and y using different scales.
        QFETCH(int, twips);
        QFETCH(int, pixels);
        QFETCH(int, backToTwips);
        QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96.0);
        QCOMPARE(Twips::twipsPerPixelX(), 15.0);
        QCOMPARE(Twips::toPixelsX(twips), pixels);
        QCOMPARE(Twips::toPixelsY(twips), pixels);
        QCOMPARE(Twips::fromPixelsX(pixels), backToTwips);
        QCOMPARE(Twips::fromPixelsY(pixels), backToTwips);
        QCOMPARE(Twips::toPixels(QRect(twips, 0, twips, 1440)), QRect(pixels, 0, pixels, 96));
        QCOMPARE(Twips::fromPixels(QSize(pixels, 96)), QSize(backToTwips, 1440));
    }
};

QTEST_MAIN(TestTwips)
#include "tst_twips.moc"
