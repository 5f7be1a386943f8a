#include "util/Hourglass.h"

#include <QTest>

using namespace kalmor;

class tst_HourglassHeadless : public QObject {
    Q_OBJECT
private slots:
    void countsWithoutAGuiApplication();
};

void tst_HourglassHeadless::countsWithoutAGuiApplication()
{
    // Guards against a crash when the busy pointer is used without a GUI application.
    PushHourglass();
    PushHourglass();
    QCOMPARE(HourglassDepth(), 2);
    PopHourglass();
    QCOMPARE(HourglassDepth(), 1);
    ResetHourglass();
    PopHourglass();
    QCOMPARE(HourglassDepth(), 0);
}

QTEST_APPLESS_MAIN(tst_HourglassHeadless)
#include "tst_HourglassHeadless.moc"
