/*
 * Tests the pick-list calls. ldLovPrepare builds a frmldLOV in a slot through the window factory
 * set in initTestCase, and ldLovAddColumn fills in its column descriptions. ldLovShow runs the
 * query and shows the window modally, driven here by test::ModalWindow scripts. ldLovGetValue
 * reads the chosen row, and ldLovUnloadAll removes the windows. Each test gets fresh places, a
 * scripted user interface and a LovTestDatabase in init. A window's position is kept in the ini
 * "General" section as twips, under its tag followed by "LovPos", and is reused by the next window
 * of the same list.
 */
#include "dialogs/frmldLOV.h"
#include "ld/LovCalls.h"
#include "lg/RureIni.h"
#include "platform/Twips.h"
#include "util/VbError.h"

#include "LovTestDatabase.h"
#include "ModalSteps.h"
#include "ScriptedUserInterface.h"
#include "TestPlaces.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace kalmor;

namespace {

// dynamic_cast gives null for an empty slot or for a window of another type. That is how the tests
// see that a window is gone.
frmldLOV* lovWindow(qint16 slot) { return dynamic_cast<frmldLOV*>(ldLovWindow(slot)); }

qint16 prepareEstablishments()
{
    // The slot is in/out. It starts at -1, and ldLovPrepare fills it in; the tests expect 0.
    qint16 slot = -1;
    ldLovPrepare(QStringLiteral("KALMOR/Z4/EST"), QStringLiteral("Estabelecimentos de uma Empresa"), 0,
                 QStringLiteral("COR_ESTABELECIMENTO EST,COR_PESSOA PFJ"),
                 QStringLiteral("PFJ.PFJ_CODIGO = EST.EST_CODIGO and IND_ESTABELECIMENTO ='S'"), slot);
    // Each column is stored as "caption\width\expression", for example "Código
    // Interno\20\EST.EST_CODIGO".
    ldLovAddColumn(slot, 1, QStringLiteral("EST.EST_CODIGO"), 20, QStringLiteral("Código Interno"));
    ldLovAddColumn(slot, 2, QStringLiteral("PFJ.MNEMONICO"), 60, QStringLiteral("Nome"));
    return slot;
}

// Where lgCentreForm puts a window of this size.
QPoint centredTopLeft(QWidget* w)
{
    // The centring is done on a throwaway widget of the same size, so the window under test is not
    // moved.
    QWidget probe;
    probe.resize(w->size());
    lgCentreForm(&probe, &probe);
    return probe.pos();
}

} // namespace

class tst_LovCalls : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestPlaces> m_places;
    std::unique_ptr<test::ScriptedUserInterface::Installation> m_ui;
    std::unique_ptr<test::LovTestDatabase> m_db;

    test::ScriptedUserInterface& ui() { return **m_ui; }

private slots:
    void initTestCase_data() { test::addEngineRows(); }
    // Installed once for every test. missingWindowIsReportedInPortuguese clears it and puts it
    // back.
    void initTestCase() { setLovWindowFactory(frmldLOV::factory()); }

    void init()
    {
        KALMOR_SKIP_UNAVAILABLE_ENGINE();
        m_places = std::make_unique<test::TestPlaces>();
        m_ui = std::make_unique<test::ScriptedUserInterface::Installation>();
        m_db = std::make_unique<test::LovTestDatabase>();
    }

    void cleanup()
    {
        // Windows are unloaded first, while the database and the scripted interface they were
        // built over still exist.
        ldLovUnloadAll();
        QVERIFY2(ui().unexpected().isEmpty(), qPrintable(ui().unexpected().value(0).describe()));
        m_db.reset();
        m_ui.reset();
        m_places.reset();
    }

    // Guards against the preparation keeping the previous window, its columns or its slot,
    // and against a wrong column description or row limit reaching the window.
    void prepareUnloadsThePreviousWindow()
    {
        const qint16 first = prepareEstablishments();
        QCOMPARE(first, qint16(0));
        QPointer<frmldLOV> old = lovWindow(first);
        QVERIFY(old);
        QCOMPARE(old->zsSLI.value(1)->text(), QStringLiteral("Código Interno\\20\\EST.EST_CODIGO"));
        QCOMPARE(old->zsSLI.value(2)->text(), QStringLiteral("Nome\\60\\PFJ.MNEMONICO"));
        QCOMPARE(old->zsSLItems->text(), QStringLiteral("2"));
        // A row limit of 0 passed to ldLovPrepare shows as 1000. The second window's 250 passes
        // through unchanged.
        QCOMPARE(old->zsMaxRows->text(), QStringLiteral("1000"));
        QCOMPARE(old->property("Tag").toString(), QStringLiteral("KALMOR/Z4/EST"));
        QCOMPARE(old->zsSQLFrom->text(), QStringLiteral("COR_ESTABELECIMENTO EST,COR_PESSOA PFJ"));

        qint16 second = -1;
        ldLovPrepare(QStringLiteral("FK/KALMOR/OBRFIS_ID"), QStringLiteral("ID"), 250,
                     QStringLiteral("OBR_OBRIGACAO_FISCAL OBRFIS"), QString(), second);
        // The second preparation reuses slot 0. The QPointer going null shows that the first
        // window was deleted, not kept.
        QCOMPARE(second, qint16(0));
        QVERIFY(old.isNull());
        frmldLOV* fresh = lovWindow(second);
        QVERIFY(fresh);
        QCOMPARE(fresh->zsSLItems->text(), QStringLiteral("0"));
        QCOMPARE(fresh->zsSLI.size(), 1);
        QCOMPARE(fresh->zsMaxRows->text(), QStringLiteral("250"));

        ldLovAddColumn(second, 1, QStringLiteral("OBRFIS.ID"), 0, QStringLiteral("ID"));
        // A width of 0 leaves the middle field empty, so the stored text is ID, two backslashes,
        // then OBRFIS.ID.
        QCOMPARE(fresh->zsSLI.value(1)->text(), QStringLiteral("ID\\\\OBRFIS.ID"));

        ldLovUnloadAll();
        QVERIFY(!ldLovWindow(0));
        bool failed = false;
        try {
            ldLovAddColumn(0, 1, QStringLiteral("X"), 1, QStringLiteral("X"));
        } catch (const VbError& error) {
            // Any other error number, or no error at all, leaves the flag false.
            failed = error.number() == 9;
        }
        QVERIFY2(failed, "a column for an unloaded window must fail with error 9");
    }

    // Guards against the box the user gets when the pick list window is missing from the
    // program reading in English.
    void missingWindowIsReportedInPortuguese()
    {
        // With no factory, no window can be made. The call raises CannotCreateObject with a
        // Portuguese description naming frmldLOV.
        setLovWindowFactory({});
        qint16 slot = -1;
        try {
            ldLovPrepare(QStringLiteral("KALMOR/Z4/EST"), QStringLiteral("Estabelecimento"), 0,
                         QStringLiteral("COR_ESTABELECIMENTO EST"), QString(), slot);
            QFAIL("no error raised");
        } catch (const VbError& error) {
            QCOMPARE(error.number(), VbErr::CannotCreateObject);
            QCOMPARE(error.description(), QStringLiteral("O componente ActiveX não pode criar o objeto (frmldLOV)"));
        }
        setLovWindowFactory(frmldLOV::factory());
    }

    // Guards against an empty list opening a window, or no notice that nothing matched.
    void nothingMatchingNeverShowsTheWindow()
    {
        const qint16 slot = prepareEstablishments();
        ui().answer(BoxAnswer::Ok);
        int shows = 0;
        // Counts Show events on the window. Returning false lets the window still handle each
        // event itself.
        struct ShowCounter : QObject {
            int* count;
            explicit ShowCounter(int* c) : count(c) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Show)
                    ++*count;
                return false;
            }
        } counter(&shows);
        lovWindow(slot)->installEventFilter(&counter);

        // No test row matches this condition, so ldLovShow returns false after the information box
        // and never shows the window.
        QVERIFY(!ldLovShow(slot, QStringLiteral("EST.EST_CODIGO LIKE 'Z%'"), QString()));
        QCOMPARE(shows, 0);
        QCOMPARE(ui().shown().size(), 1);
        QCOMPARE(ui().last().box.text, QStringLiteral("Não existem registros que satisfaçam este critério de busca"));
        QCOMPARE(ui().last().box.title, QStringLiteral("Informação"));
        QCOMPARE(ui().last().box.icon, BoxIcon::Information);
        // The window records "NOROWS" as its action when the query finds nothing.
        QCOMPARE(lovWindow(slot)->zsAction(), QStringLiteral("NOROWS"));
    }

    // Guards against the calls losing the chosen row's values or the run-time condition.
    void chosenRowThroughTheCalls()
    {
        const qint16 slot = prepareEstablishments();
        // The script runs once the window is shown modally. The condition leaves two rows, and
        // after two Down presses Return chooses E3.
        test::ModalWindow<frmldLOV> script([](frmldLOV& w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Estabelecimentos de uma Empresa"));
            QCOMPARE(w.listCount(), 2);
            QTest::keyClick(w.lstLOV, Qt::Key_Down);
            QTest::keyClick(w.lstLOV, Qt::Key_Down);
            QTest::keyClick(w.lstLOV, Qt::Key_Return);
        });
        QVERIFY(ldLovShow(slot, QStringLiteral("EST.EST_CODIGO IN ('E1', 'E3')"), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QCOMPARE(ldLovGetValue(slot, 1), QStringLiteral("E3"));
        QCOMPARE(ldLovGetValue(slot, 2), QStringLiteral("Filial Recife"));
        // Asking for a column past the two that were added gives an empty value.
        QCOMPARE(ldLovGetValue(slot, 3), QString());
    }

    // Guards against a saved position misread or placing a window off its saved place,
    // and a damaged value placing it anywhere but the centre.
    void restorePosition_data()
    {
        QTest::addColumn<QString>("saved");
        // An invalid (empty) rectangle means the saved text must be ignored: the window keeps its
        // design size of 9795 by 3405 twips and is centred.
        QTest::addColumn<QRect>("twips"); // empty: centred at the design size
        // The saved text is left, top, width and height in twips, separated by commas.
        QTest::newRow("saved") << "1200,900,9795,3405" << QRect(1200, 900, 9795, 3405);
        QTest::newRow("blanks around numbers") << " 1500, 600 ,10395,4005" << QRect(1500, 600, 10395, 4005);
        QTest::newRow("none") << "" << QRect();
        QTest::newRow("two numbers") << "1200,900" << QRect();
        QTest::newRow("not numbers") << "a,b,c,d" << QRect();
        // A zero width makes the whole saved value unusable, so the window is centred instead.
        QTest::newRow("zero width") << "1200,900,0,3405" << QRect();
        QTest::newRow("five numbers") << "1,2,3,4,5" << QRect();
    }
    void restorePosition()
    {
        QFETCH(QString, saved);
        QFETCH(QRect, twips);
        // With nothing saved, no key is written and the window must fall back to centring.
        if (!saved.isEmpty())
            lgIniSetText(QStringLiteral("General"), QStringLiteral("FK/KALMOR/OBRFIS_IDLovPos"), saved);
        qint16 slot = -1;
        ldLovPrepare(QStringLiteral("FK/KALMOR/OBRFIS_ID"), QStringLiteral("ID"), 0,
                     QStringLiteral("OBR_OBRIGACAO_FISCAL OBRFIS"), QString(), slot);
        frmldLOV* w = lovWindow(slot);
        if (twips.isValid()) {
            QCOMPARE(Twips::fromPixels(QRect(w->pos(), w->size())), twips);
        } else {
            QCOMPARE(Twips::fromPixels(w->size()), QSize(9795, 3405));
            QCOMPARE(w->pos(), centredTopLeft(w));
        }
    }

    // Guards against the position not being saved when the window closes, saved under
    // another key, or not used by the next window of the same list.
    void reopensWhereItWasLeft()
    {
        qint16 slot = prepareEstablishments();
        // Converts 1500 by 1200 twips to a pixel point to move the window to.
        const QPoint moved = Twips::toPixels(QRect(1500, 1200, 1, 1)).topLeft();
        test::ModalWindow<frmldLOV> script([&](frmldLOV& w) {
            w.move(moved);
            // Grows the window by 600 twips each way: 9795 + 600 = 10395 and 3405 + 600 = 4005, as
            // the saved text expects.
            w.resize(w.size() + Twips::toPixels(QSize(600, 600)));
            QTest::keyClick(w.lstLOV, Qt::Key_Escape);
        });
        // Escape closes the window with no choice, so ldLovShow returns false, yet the position is
        // still saved.
        QVERIFY(!ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QCOMPARE(lgIniGetText(QStringLiteral("General"), QStringLiteral("KALMOR/Z4/ESTLovPos"), QString()),
                 QStringLiteral("1500,1200,10395,4005"));

        slot = prepareEstablishments();
        frmldLOV* w = lovWindow(slot);
        QCOMPARE(Twips::fromPixels(QRect(w->pos(), w->size())), QRect(1500, 1200, 10395, 4005));
        // The controls follow the restored size once the window shows.
        test::ModalWindow<frmldLOV> again([](frmldLOV& w) {
            // The list's design width of 8055 twips grows by the same 600 twips as the window.
            QCOMPARE(Twips::fromPixelsX(w.lstLOV->width()), 8055 + 600);
            QTest::keyClick(w.lstLOV, Qt::Key_Escape);
        });
        QVERIFY(!ldLovShow(slot, QString(), QString()));
        QVERIFY2(again.problem().isEmpty(), qPrintable(again.problem()));
    }
};

QTEST_MAIN(tst_LovCalls)
#include "tst_LovCalls.moc"
