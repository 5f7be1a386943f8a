// Screenshots of the main window in its main states, for people to look at: run by
// scripts/screenshots.sh under a real X server (Xvfb), which names the folder in
// KALMOR_SCREENSHOT_DIR. Without it there is nothing to do and the test says so.

#include "MainWindowControls.h"
#include "ProgramRun.h"

#include <QDir>
#include <QScreen>
#include <QStyle>

using namespace kalmor;
using namespace kalmor::test;

namespace {

// The whole screen as the X server shows it, so modal windows over the main one are in.
void shoot(const QString& name)
{
    QTest::qWait(200);
    const QString dir = qEnvironmentVariable("KALMOR_SCREENSHOT_DIR");
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    QVERIFY2(shot.save(QDir(dir).filePath(name + QStringLiteral(".png"))), qPrintable(name));
}

} // namespace

class tst_Screenshots : public QObject {
    Q_OBJECT

private slots:
    void mainStates();
    void cleanupTestCase() { DemoTemplate::release(); }
};

void tst_Screenshots::mainStates()
{
    // Guards against a screenshot run that silently produces nothing.
    if (qEnvironmentVariableIsEmpty("KALMOR_SCREENSHOT_DIR"))
        QSKIP("KALMOR_SCREENSHOT_DIR is not set (scripts/screenshots.sh sets it)");
    ProgramRun run;
    const QString est = run.scalar(QStringLiteral("SELECT EST_CODIGO FROM OBR_OBR_EST GROUP BY EST_CODIGO"
                                                  " HAVING count(*) = 3 ORDER BY EST_CODIGO"))
                            .toString();
    ModalSteps steps;
    steps.then<frmlgAskQry>([&](frmlgAskQry& w) {
        QTest::keyClicks(w.txtEntry, est.left(2));
        shoot(QStringLiteral("1-criterion"));
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    });
    steps.then<frmldLOV>([&](frmldLOV& w) {
        shoot(QStringLiteral("2-establishments"));
        for (int i = 0; i < w.listCount(); ++i)
            if (w.listText(i).startsWith(est))
                w.lstLOV->setCurrentIndex(w.lstLOV->model()->index(i, 0));
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    });
    run.start();
    QTRY_VERIFY_WITH_TIMEOUT(steps.finished(), 30000);
    frmKALMOR* w = ProgramRun::activated(ProgramRun::window());
    QVERIFY(w);
    const MainWindowControls c(w);
    shoot(QStringLiteral("3-record"));

    QTest::mouseClick(c.cmdKALMORInsert, Qt::LeftButton);
    QTest::keyClicks(c.txtSIGLA, QStringLiteral("dirf"));
    shoot(QStringLiteral("4-new-record"));
    ModalSteps lookup;
    lookup.then<frmlgAskQry>([&](frmlgAskQry& q) {
        q.txtEntry->clear();
        QTest::keyClicks(q.txtEntry, QStringLiteral("D"));
        QTest::mouseClick(q.cmdOK, Qt::LeftButton);
    });
    lookup.then<frmldLOV>([&](frmldLOV& l) {
        shoot(QStringLiteral("5-obligations-pick-list"));
        QTest::mouseClick(l.cmdCancel, Qt::LeftButton);
    });
    QTest::keyClick(c.txtSIGLA, Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(lookup.finished(), 30000);
    QVERIFY(ProgramRun::activated(w));
    run.ui->answer(BoxAnswer::Yes);
    QTest::mouseClick(c.cmdKALMORUndoRecord, Qt::LeftButton);
    c.mnuStatusBar->trigger();
    shoot(QStringLiteral("6-without-status-bar"));
}

QTEST_MAIN(tst_Screenshots)
#include "tst_Screenshots.moc"
