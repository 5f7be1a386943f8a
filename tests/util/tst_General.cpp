/*
 * Exercises the shared helpers for the busy pointer, file look-ups, window centring and
 * unexpected-error reports under a scripted user interface. m_ui stays installed for the whole
 * test object, so every box a helper shows is answered from its queue. init clears any leftover
 * pointer. cleanup fails a test that showed something nobody scripted, then empties the record for
 * the next test.
 */
#include "util/Centring.h"
#include "util/FileExists.h"
#include "util/Hourglass.h"
#include "util/UnexpectedError.h"

#include "ScriptedUserInterface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace kalmor;
using kalmor::test::ScriptedUserInterface;

namespace {

bool hourglassShown()
{
    // Only the topmost override counts, so an arrow set over the hourglass reads as not shown.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace

class tst_General : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hourglassNests();
    void hourglassRestartsAfterOutsideRestore_data();
    void hourglassRestartsAfterOutsideRestore();
    void fileExists_data();
    void fileExists();
    void centreOnScreen_data();
    void centreOnScreen();
    void centreControlHorizontally();
    void unexpectedErrorReport();

private:
    ScriptedUserInterface::Installation m_ui;
    QTemporaryDir m_dir;
};

void tst_General::init()
{
    // Resetting the depth alone is not enough, so every override is also popped; a failed test
    // cannot leave the next one starting under a pointer.
    ResetHourglass();
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void tst_General::cleanup()
{
    // Each unscripted window is printed before the check, so the log names it.
    for (const auto& thing : m_ui->unexpected())
        qWarning() << thing.describe();
    QVERIFY(m_ui->unexpected().isEmpty());
    // Clearing the queue as well keeps a leftover answer from answering the next test's boxes.
    m_ui->clear();
}

void tst_General::hourglassNests()
{
    // Guards against the pointer going normal before the outer section closes, or a negative depth.
    for (int i = 1; i <= 3; ++i) {
        PushHourglass();
        QCOMPARE(HourglassDepth(), i);
        QVERIFY(hourglassShown());
    }
    // After two of three pops the depth is 1, so the hourglass must still show; only the third pop
    // removes the override.
    PopHourglass();
    PopHourglass();
    QVERIFY(hourglassShown());
    PopHourglass();
    QVERIFY(!QGuiApplication::overrideCursor());
    // One pop too many must leave the depth at 0 rather than going negative.
    PopHourglass();
    QCOMPARE(HourglassDepth(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());

    PushHourglass();
    PushHourglass();
    // Reset drops any depth at once, here 2, and removes the pointer.
    ResetHourglass();
    QCOMPARE(HourglassDepth(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_General::hourglassRestartsAfterOutsideRestore_data()
{
    QTest::addColumn<bool>("arrowOnTop");
    QTest::newRow("override restored") << false;
    QTest::newRow("arrow set on top") << true;
}

void tst_General::hourglassRestartsAfterOutsideRestore()
{
    // Guards against a push after an outside restore leaving the normal pointer on screen.
    QFETCH(bool, arrowOnTop);
    PushHourglass();
    PushHourglass();
    // Either outside change hides the hourglass while the depth is still 2.
    if (arrowOnTop)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    QVERIFY(!hourglassShown());
    // The next push must count from scratch, giving depth 1 rather than 3, and bring the hourglass
    // back; one pop then removes it.
    PushHourglass();
    QCOMPARE(HourglassDepth(), 1);
    QVERIFY(hourglassShown());
    PopHourglass();
    QVERIFY(!hourglassShown());
}

void tst_General::fileExists_data()
{
    QTest::addColumn<QString>("path"); // "@" stands for the test folder
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("icon");     // BoxIcon of the message, None when silent
    QTest::addColumn<QString>("message");
    const int none = int(BoxIcon::None);
    // Rows whose icon is None expect no box at all. Every other row expects exactly one box with
    // that icon and that text, after "@" is replaced.
    QTest::newRow("blank") << "   " << false << none << "";
    QTest::newRow("file") << "@/dbinfo.txt" << true << none << "";
    QTest::newRow("accented name") << QStringLiteral("@/notas ção.txt") << true << none << "";
    QTest::newRow("missing file") << "@/nothing.txt" << false << none << "";
    QTest::newRow("folder is no file") << "@/sub" << false << none << "";
    // Expects the upper-case pattern not to match the two lower-case .txt names.
    QTest::newRow("wildcard keeps case") << "@/*.TXT" << false << none << "";
    QTest::newRow("wildcard") << "@/db?nfo.*" << true << none << "";
    QTest::newRow("wildcard no match") << "@/*.doc" << false << none << "";
    QTest::newRow("missing folder") << "@/none/x.txt" << false << int(BoxIcon::Exclamation)
                                    << "Este drive ou caminho nao existe: @/none/x.txt";
    QTest::newRow("file as folder") << "@/dbinfo.txt/x" << false << int(BoxIcon::Exclamation)
                                    << "Este drive ou caminho nao existe: @/dbinfo.txt/x";
    QTest::newRow("wildcard in missing folder") << "@/none/*.txt" << false
                                                << int(BoxIcon::Exclamation)
                                                << "Este drive ou caminho nao existe: @/none/*.txt";
    // The embedded zero character (five UTF-16 units) and the 300-character name both expect the
    // critical box rather than a silent false.
    QTest::newRow("zero character") << QString::fromUtf16(u"@/a\0b", 5) << false
                                    << int(BoxIcon::Critical)
                                    << QStringLiteral("Erro nao esperado : 52-Nome ou número de arquivo incorreto");
    QTest::newRow("name too long") << "@/" + QString(300, QLatin1Char('n')) << false
                                   << int(BoxIcon::Critical)
                                   << QStringLiteral("Erro nao esperado : 52-Nome ou número de arquivo incorreto");
}

void tst_General::fileExists()
{
    // Guards against wrong answers, or missing/extra messages, for each way a look-up ends.
    QFETCH(QString, path);
    QFETCH(bool, expected);
    QFETCH(int, icon);
    QFETCH(QString, message);
    // The folder and two empty files are recreated for every row in the same m_dir, which lives as
    // long as the test object.
    QDir(m_dir.path()).mkpath(QStringLiteral("sub"));
    for (const QString& name : {QStringLiteral("dbinfo.txt"), QStringLiteral("notas ção.txt")}) {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    path.replace(QLatin1Char('@'), m_dir.path());
    message.replace(QLatin1Char('@'), m_dir.path());
    // One Ok is queued only when a box is expected. An extra box then shows up as unexpected in
    // cleanup, and a missing one fails the size check.
    if (icon != int(BoxIcon::None))
        m_ui->answer(BoxAnswer::Ok);

    QCOMPARE(FileExists(path), expected);
    if (icon == int(BoxIcon::None)) {
        QVERIFY(m_ui->shown().isEmpty());
        return;
    }
    QCOMPARE(m_ui->shown().size(), 1);
    QCOMPARE(int(m_ui->last().box.icon), icon);
    QCOMPARE(m_ui->last().box.text, message);
}

void tst_General::centreOnScreen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("centreX");
    QTest::addColumn<bool>("centreY");
    QTest::newRow("fits") << QSize(200, 100) << true << true;
    QTest::newRow("too wide") << QSize(5000, 100) << false << true;
    QTest::newRow("too tall") << QSize(200, 5000) << true << false;
}

void tst_General::centreOnScreen()
{
    // Guards against off-centre windows, or oversized windows pushed to a negative position.
    QFETCH(QSize, size);
    QFETCH(bool, centreX);
    QFETCH(bool, centreY);
    // The window starts at (7, 9), so an axis that must stay put can be told apart from one
    // centred to some other value.
    QWidget window;
    window.resize(size);
    window.move(7, 9);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    CentreOnScreen(&window);
    // For example, a 1920-wide screen at 0 with width 200 gives x = 860, while a 5000-wide window
    // keeps x = 7.
    QCOMPARE(window.x(), centreX ? screen.left() + (screen.width() - size.width()) / 2 : 7);
    QCOMPARE(window.y(), centreY ? screen.top() + (screen.height() - size.height()) / 2 : 9);
}

void tst_General::centreControlHorizontally()
{
    // Guards against the banner being centred on the wrong width or left hidden.
    QWidget window;
    window.resize(400, 300);
    auto* banner = new QLabel(&window);
    banner->setGeometry(3, 20, 100, 30);
    banner->hide();
    CentreControlHorizontally(&window, banner);
    // The 100-wide banner on the 400-wide window lands at (400 - 100) / 2 = 150, keeps y = 20, and
    // must be visible again.
    QCOMPARE(banner->pos(), QPoint(150, 20));
    QVERIFY(banner->isVisibleTo(&window));
    // A null window must be handled without touching the banner; nothing is checked after this
    // call.
    CentreControlHorizontally(nullptr, banner);
}

void tst_General::unexpectedErrorReport()
{
    // Guards against a report for "no error", a lost location, or an unnumbered exception.
    ReportUnexpectedError(QStringLiteral("nothing"), noError());
    // Neither the no-error report nor the report made outside a catch block may show a window, and
    // the first must not become the last location.
    ReportUnexpectedError(QStringLiteral("outside a catch block"));
    QVERIFY(m_ui->shown().isEmpty());
    QVERIFY(LastErrorLocation() != QStringLiteral("nothing"));

    // Two acknowledgements are queued for the two windows expected next, before the reports show
    // them.
    m_ui->acknowledge();
    m_ui->acknowledge();
    ReportUnexpectedError(QStringLiteral("Select 1 from dual"), VbError(91, QStringLiteral("x")));
    QCOMPARE(LastErrorLocation(), QStringLiteral("Select 1 from dual"));
    // A standard exception caught with catch (...) must still be reported with number 440 and its
    // what() text in the description.
    try {
        throw std::runtime_error("broken");
    } catch (...) {
        ReportUnexpectedError(QStringLiteral("GetUser"));
    }
    QCOMPARE(m_ui->shown().size(), 2);
    const UnexpectedErrorReport first = m_ui->shown().at(0).unexpectedError;
    QCOMPARE(first.errorNumber, 91);
    QCOMPARE(first.location, QStringLiteral("Select 1 from dual"));
    const UnexpectedErrorReport second = m_ui->shown().at(1).unexpectedError;
    QCOMPARE(second.errorNumber, 440);
    QCOMPARE(second.description, QStringLiteral("Erro de automação (broken)"));
    QCOMPARE(LastErrorLocation(), QStringLiteral("GetUser"));
}

QTEST_MAIN(tst_General)
#include "tst_General.moc"
