// Focus and selection helpers, the status line, the record indicator and RURE.INI.

#include "lg/Focus.h"
#include "lg/LibraryOptions.h"
#include "lg/RureIni.h"
#include "lg/StatusLine.h"
#include "platform/Places.h"
#include "util/Clock.h"
#include "util/VbError.h"
#include "util/Version.h"

#include "TestPlaces.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QtTest>

using namespace kalmor;

// Each slot builds its own widgets or test folder, so no slot depends on what an earlier one left
// behind.
class TestWindowHelpers : public QObject {
    Q_OBJECT

private slots:
    // Only a shown, enabled line edit should accept focus; a QLabel is refused even when shown and
    // enabled, because its default focus policy takes no focus.
    void setFocus_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("result");
        QTest::newRow("shown") << "shown" << true;
        QTest::newRow("hidden") << "hidden" << false;
        QTest::newRow("disabled") << "disabled" << false;
        QTest::newRow("label never focusable") << "label" << false;
    }
    void setFocus()
    {
        // Guards against focus claimed for a field that cannot take it, leaving the
        // focus on another field instead of the window.
        QFETCH(QString, state);
        QFETCH(bool, result);
        QWidget window;
        auto* other = new QLineEdit(&window);
        QWidget* target = state == "label" ? static_cast<QWidget*>(new QLabel("x", &window))
                                           : new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Focus starts on another field so the test can see where it ends up: on a refusal the
        // window itself is expected to hold the focus, not this field.
        other->setFocus();
        // Visibility and enabled state change after the window is shown, so lgSetFocus must check
        // the target's current state.
        target->setVisible(state != "hidden");
        target->setEnabled(state != "disabled");

        QCOMPARE(lgSetFocus(target), result);
        QCOMPARE(window.focusWidget(), result ? target : &window);
        // A null target is expected to raise VbError rather than return false.
        QVERIFY_THROWS_EXCEPTION(VbError, lgSetFocus(nullptr));
    }

    void selectText()
    {
        // Guards against a field entered with its old text unselected, or a hidden or
        // non-text control being touched.
        QWidget window;
        auto* line = new QLineEdit(QStringLiteral("ABC"), &window);
        auto* plain = new QPlainTextEdit(QStringLiteral("linha 1\nlinha 2"), &window);
        auto* hidden = new QLineEdit(QStringLiteral("oculto"), &window);
        auto* combo = new QComboBox(&window);
        combo->setEditable(true);
        combo->setEditText(QStringLiteral("combo"));
        window.show();
        // Hidden after the window is shown, so the field was visible once and lgSelectText has to
        // look at its state at call time.
        hidden->hide();

        lgSelectText(line);
        lgSelectText(plain);
        lgSelectText(hidden);
        lgSelectText(combo);
        // Unlike lgSetFocus, a null control is expected to be ignored without raising.
        lgSelectText(nullptr);
        QCOMPARE(line->selectedText(), QStringLiteral("ABC"));
        // The whole text is expected to be selected, across the line break.
        QCOMPARE(plain->textCursor().selection().toPlainText(), QStringLiteral("linha 1\nlinha 2"));
        QVERIFY(!hidden->hasSelectedText());
        // An editable combo box is expected to be left unselected, like the hidden field.
        QVERIFY(!combo->lineEdit()->hasSelectedText());
    }

    void statusLine()
    {
        // Guards against a status line with the wrong clock, layout or version.
        const QDateTime now(QDate(2024, 3, 9), QTime(7, 5, 59));
        // The clock is pinned so the expected text can be built from the same instant.
        Clock::setFixedNow(now);
        QLabel panel;
        lgStatusDateTime(&panel);
        lgStatusDateTime(nullptr); // ignored
        // Reset before the comparison, so a failing comparison cannot leave later code on the
        // fixed time.
        Clock::setFixedNow(QDateTime());
        // Two spaces, the date in the system's short format, three spaces, then the time as hours
        // and minutes. Example: 07:05:59 gives "07:05", so the seconds are dropped, not rounded up
        // to 07:06.
        const QString expected = QStringLiteral("  Data: ") + QLocale::system().toString(now.date(), QLocale::ShortFormat)
                                 + QStringLiteral("   Hora: 07:05   Rev. ")
                                 + QLatin1String(util::kVersionText);
        QCOMPARE(panel.text(), expected);
    }

    void recordIndicator_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("3 of 12") << 3 << 12 << "Registro 3 de 12";
        QTest::newRow("empty") << 0 << 0 << "Registro 0 de 0";
        // 32767 is the largest qint16, the widest value the indicator takes.
        QTest::newRow("largest") << 32767 << 32767 << "Registro 32767 de 32767";
    }
    void recordIndicator()
    {
        // Guards against padded or misordered numbers in the indicator.
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(QString, text);
        QLabel indicator;
        // Casting to qint16 keeps the data rows within that range; larger values would wrap.
        lgRecordIndicator(qint16(current), qint16(count), &indicator);
        QCOMPARE(indicator.text(), text);
    }

    void optionsStartOff()
    {
        // Guards against a run starting with options switched on.
        const LibraryOptions& o = lgOptions();
        QCOMPARE(o.AutoCommit, qint16(0));
        QCOMPARE(o.CoordOnActivate, qint16(0));
        QCOMPARE(o.CloseDetailsOnDisable, qint16(0));
        QCOMPARE(o.HintTimerDelay, qint16(0));
    }

    void rureIniRoundTrip()
    {
        // Guards against settings written to another file or section, flags written as
        // anything but 1/0, or long values not cut to the 128-character buffer.
        test::TestPlaces places;
        lgIniSetText(QString(), QStringLiteral("HintTimerDelay"), QStringLiteral("250"));
        lgIniSetFlag(QString(), QStringLiteral("AutoCommit"), true);
        lgIniSetFlag(QStringLiteral("General"), QStringLiteral("CoordOnActivate"), false);
        // The same key in another section must stay separate: 250 and 9 are both read back.
        lgIniSetText(QStringLiteral("Outra"), QStringLiteral("HintTimerDelay"), QStringLiteral("9"));
        const QString longValue = QString(200, QLatin1Char('x'));
        // 200 characters are written, and only the first 127 come back: 127 characters plus the
        // terminating zero fill the 128-character buffer.
        lgIniSetText(QString(), QStringLiteral("FK/KALMOR/OBRFIS_IDLovPos"), longValue);

        QFile file(places.profileFolder() + QStringLiteral("/RURE.INI"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // Lines end in CR LF, and flags are stored as 1 and 0.
        QVERIFY(content.startsWith("[General]\r\n"));
        QVERIFY(content.contains("AutoCommit=1\r\n"));
        QVERIFY(content.contains("CoordOnActivate=0\r\n"));

        QCOMPARE(lgIniGetText(QString(), QStringLiteral("HintTimerDelay"), QString()), QStringLiteral("250"));
        QCOMPARE(lgIniGetText(QStringLiteral("General"), QStringLiteral("AutoCommit"), QString()), QStringLiteral("1"));
        QCOMPARE(lgIniGetText(QStringLiteral("Outra"), QStringLiteral("HintTimerDelay"), QString()), QStringLiteral("9"));
        // A missing key returns the caller's default.
        QCOMPARE(lgIniGetText(QString(), QStringLiteral("Missing"), QStringLiteral("def")), QStringLiteral("def"));
        QCOMPARE(lgIniGetText(QString(), QStringLiteral("FK/KALMOR/OBRFIS_IDLovPos"), QString()), longValue.left(127));
    }

    void rureIniUnwritableIsSilent()
    {
        // Guards against a settings file that cannot be written raising an error.
        test::TestPlaces places;
        // A plain file is created where the profile folder should be, so RURE.INI cannot be
        // created inside it.
        QFile blocker(places.path(QStringLiteral("notAFolder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Places::setProfileFolder(blocker.fileName());
        lgIniSetFlag(QString(), QStringLiteral("AutoCommit"), true);
        // The write raises nothing, and the read falls back to the default, which shows that
        // nothing was stored.
        QCOMPARE(lgIniGetText(QString(), QStringLiteral("AutoCommit"), QStringLiteral("none")), QStringLiteral("none"));
    }
};

QTEST_MAIN(TestWindowHelpers)
#include "tst_windowhelpers.moc"
