// Hints under the control the mouse rests on, driven with real widgets and the real
// cursor of the offscreen platform (QCursor::setPos and QApplication::widgetAt work there).

#include "lg/Hints.h"
#include "lg/LibraryOptions.h"
#include "platform/Twips.h"

#include <QCursor>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kalmor;

class TestHints : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> window;
    QLabel* panel = nullptr;
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    QPushButton* nearRight = nullptr;
    QPushButton* nearBottom = nullptr;

    QPushButton* button(const QString& name, QRect geometry)
    {
        auto* b = new QPushButton(name, window.get());
        b->setObjectName(name);
        b->setGeometry(geometry);
        return b;
    }
    void rest(QWidget* control) { QCursor::setPos(control->mapToGlobal(control->rect().center())); }
    void leaveControls() { QCursor::setPos(window->mapToGlobal(QPoint(250, 10))); }

private slots:
    void init()
    {
        lgResetHints();
        lgOptions() = LibraryOptions{};
        window = std::make_unique<QWidget>();
        window->setGeometry(40, 40, 400, 300);
        panel = lgCreateHintPanel(window.get());
        first = button("cmdFirst", {10, 10, 100, 25});
        second = button("cmdSecond", {10, 50, 100, 25});
        nearRight = button("cmdRight", {330, 100, 60, 25});
        nearBottom = button("cmdBottom", {10, 270, 100, 25});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        window.reset();
        lgResetHints();
    }

    void firstHintThenNextAfterTenMs()
    {
        // Guards against a hint shown at once, in the wrong place or size, or a second
        // control not taking over the showing hint quickly.
        rest(first);
        lgShowHint(panel, first, QStringLiteral("Código Interno"));
        QCOMPARE(lgHintWindow(), first);
        QCOMPARE(panel->text(), QStringLiteral("Código Interno"));
        QVERIFY(!panel->isVisible());
        QVERIFY(lgHintTimer().isActive());
        QCOMPARE(lgHintTimer().interval(), 1000);

        const QSize text = QFontMetrics(panel->font()).size(0, panel->text());
        QCOMPARE(panel->width(), Twips::toPixelsX(Twips::fromPixelsX(text.width()) + 100));
        QCOMPARE(panel->height(), Twips::toPixelsY(Twips::fromPixelsY(text.height()) + 50));
        QCOMPARE(panel->pos(), first->geometry().bottomLeft() + QPoint(0, 1));

        // Moving within the same control changes nothing.
        lgShowHint(panel, first, QStringLiteral("outro texto"));
        QCOMPARE(panel->text(), QStringLiteral("Código Interno"));

        QTRY_VERIFY(panel->isVisible());
        QVERIFY(!lgHintTimer().isActive());
        QCOMPARE(lgHintTimer().interval(), 10);

        rest(second);
        lgShowHint(panel, second, QStringLiteral("Segundo"));
        QVERIFY(lgHintTimer().isActive());
        QCOMPARE(lgHintTimer().interval(), 10);
        QCOMPARE(panel->pos(), second->geometry().bottomLeft() + QPoint(0, 1));
        QTRY_VERIFY(!lgHintTimer().isActive());
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->text(), QStringLiteral("Segundo"));
        QCOMPARE(lgHintWindow(), second);
    }

    void leavingHidesAndDelayTakesOver_data()
    {
        QTest::addColumn<int>("delay"); // HintTimerDelay of the run
        QTest::newRow("options never confirmed: hints end") << 0;
        QTest::newRow("short delay") << 250;
    }
    void leavingHidesAndDelayTakesOver()
    {
        // Guards against a hint left showing after the mouse has gone, and against the
        // delay not returning to HintTimerDelay (0 turns hints off for good).
        QFETCH(int, delay);
        lgOptions().HintTimerDelay = qint16(delay);
        rest(first);
        lgShowHint(panel, first, QStringLiteral("Primeiro"));
        QTRY_VERIFY(panel->isVisible());

        rest(second);
        lgShowHint(panel, second, QStringLiteral("Segundo"));
        leaveControls(); // gone before the 10 ms tick
        QTRY_VERIFY(!panel->isVisible());
        QCOMPARE(lgHintWindow(), nullptr);
        QCOMPARE(lgHintTimer().interval(), delay);
        QVERIFY(!lgHintTimer().isActive());

        rest(first);
        lgShowHint(panel, first, QStringLiteral("Primeiro"));
        if (delay == 0) {
            QVERIFY(!lgHintTimer().isActive());
            QCOMPARE(lgHintWindow(), nullptr);
            QTest::qWait(50);
            QVERIFY(!panel->isVisible());
        } else {
            QVERIFY(lgHintTimer().isActive());
            QTRY_VERIFY(panel->isVisible());
            QCOMPARE(panel->text(), QStringLiteral("Primeiro"));
        }
    }

    void panelStaysInsideWindow()
    {
        // Guards against a hint panel cut off by the window's right or bottom border.
        const QString longText = QStringLiteral("Create a new Obrigações X Estabelecimento record");
        rest(nearRight);
        lgShowHint(panel, nearRight, longText);
        QVERIFY(panel->width() < window->width());
        QCOMPARE(panel->x(), window->width() - panel->width() - Twips::toPixelsX(128));
        QCOMPARE(panel->y(), nearRight->geometry().bottom() + 1);

        rest(nearBottom);
        lgShowHint(panel, nearBottom, QStringLiteral("Baixo"));
        QCOMPARE(panel->x(), nearBottom->x());
        QCOMPARE(panel->y(), nearBottom->y() - panel->height());
    }

    void attachFollowsMouseIntoChildren()
    {
        // Guards against hints that never start because Qt sends no mouse moves without
        // tracking, or that restart on every move over a control's inner viewport.
        auto* text = new QPlainTextEdit(window.get());
        text->setGeometry(150, 150, 150, 80);
        text->show();
        lgAttachHint(panel, text, QStringLiteral("Observação"));
        lgAttachHint(panel, first, QStringLiteral("Primeiro"));

        QTest::mouseMove(text->viewport(), QPoint(20, 20));
        QTRY_COMPARE(lgHintWindow(), text);
        QCOMPARE(panel->text(), QStringLiteral("Observação"));
        QTRY_VERIFY(panel->isVisible());

        QTest::mouseMove(first, QPoint(5, 5));
        QTRY_COMPARE(lgHintWindow(), first);
        QTRY_COMPARE(panel->text(), QStringLiteral("Primeiro"));
    }

    void optionsDelayZeroStopsTimer()
    {
        // Guards against an interval of 0 leaving a running timer that fires on every
        // pass of the event loop and brings hints back.
        rest(first);
        lgShowHint(panel, first, QStringLiteral("Primeiro"));
        QVERIFY(lgHintTimer().isActive());
        lgSetHintTimerDelay(0);
        QCOMPARE(lgOptions().HintTimerDelay, qint16(0));
        QVERIFY(!lgHintTimer().isActive());
        QTest::qWait(50);
        QCOMPARE(lgHintTimer().interval(), 0);
        QVERIFY(!panel->isVisible());

        lgSetHintTimerDelay(2000);
        QCOMPARE(lgOptions().HintTimerDelay, qint16(2000));
        QCOMPARE(lgHintTimer().interval(), 2000);
    }

    void controlDestroyedWhileHintPending()
    {
        // Guards against a crash, or hints switched off, when the hinted control goes away.
        rest(second);
        lgShowHint(panel, second, QStringLiteral("Segundo"));
        delete second;
        second = nullptr;
        QTRY_VERIFY(!lgHintTimer().isActive());
        QVERIFY(!lgHintDisabled());
        QVERIFY(!panel->isVisible());
        QCOMPARE(lgHintWindow(), nullptr);
    }
};

QTEST_MAIN(TestHints)
#include "tst_hints.moc"
