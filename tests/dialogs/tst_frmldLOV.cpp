#include "dialogs/frmldLOV.h"
#include "ld/LovCalls.h"
#include "platform/Twips.h"
#include "util/Hourglass.h"

#include "LovTestDatabase.h"
#include "ModalSteps.h"
#include "ScriptedUserInterface.h"
#include "TestPlaces.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace kalmor;
using test::ModalWindow;

namespace {

using Script = ModalWindow<frmldLOV>;

frmldLOV* lovWindow(qint16 slot) { return dynamic_cast<frmldLOV*>(ldLovWindow(slot)); }

// The obligation code list of the main window: code and title, sorted by code.
qint16 prepareObligations()
{
    qint16 slot = -1;
    ldLovPrepare(QStringLiteral("FK/KALMOR/OBRFIS_ID"), QStringLiteral("ID"), 0,
                 QStringLiteral("OBR_OBRIGACAO_FISCAL OBRFIS"), QString(), slot);
    ldLovAddColumn(slot, 1, QStringLiteral("OBRFIS.SIGLA"), 20, QStringLiteral("Sigla"));
    ldLovAddColumn(slot, 2, QStringLiteral("OBRFIS.TITULO"), 50, QStringLiteral("Titulo"));
    return slot;
}

// The same codes shown alone (the title read but hidden), as filters see them whole.
qint16 prepareCodes()
{
    qint16 slot = -1;
    ldLovPrepare(QStringLiteral("FK/KALMOR/OBRFIS_ID"), QStringLiteral("ID"), 0,
                 QStringLiteral("OBR_OBRIGACAO_FISCAL OBRFIS"), QString(), slot);
    ldLovAddColumn(slot, 1, QStringLiteral("OBRFIS.SIGLA"), 20, QStringLiteral("Sigla"));
    ldLovAddColumn(slot, 2, QStringLiteral("OBRFIS.TITULO"), 0, QStringLiteral("Titulo"));
    return slot;
}

QStringList listed(const frmldLOV& w)
{
    QStringList texts;
    for (int i = 0; i < w.listCount(); ++i)
        texts << w.listText(i).section(u' ', 0, 0);
    return texts;
}

QString selectedCode(const frmldLOV& w)
{
    return w.selectedIndex() < 0 ? QString() : w.listText(w.selectedIndex()).section(u' ', 0, 0);
}

} // namespace

class tst_frmldLOV : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestPlaces> m_places;
    std::unique_ptr<test::ScriptedUserInterface::Installation> m_ui;
    std::unique_ptr<test::LovTestDatabase> m_db;

    test::ScriptedUserInterface& ui() { return **m_ui; }

private slots:
    void initTestCase_data() { test::addEngineRows(); }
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
        ldLovUnloadAll();
        QVERIFY2(ui().unexpected().isEmpty(), qPrintable(ui().unexpected().value(0).describe()));
        m_db.reset();
        m_ui.reset();
        m_places.reset();
    }

    // Guards against a wrong select list, alias, padding or heading for the column layouts
    // the callers define (hidden columns, early end at an empty description).
    void buildSelectList_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("selectList");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("several");

        QTest::newRow("code and name")
            << QStringList{"Código Interno\\20\\EST.EST_CODIGO", "Nome\\60\\PFJ.MNEMONICO"} << 2
            << "RPAD(EST.EST_CODIGO, 20) || '   ' || PFJ.MNEMONICO S0, EST.EST_CODIGO S1, PFJ.MNEMONICO S2"
            << QStringLiteral("Código Interno      ") + "   Nome" << true;
        QTest::newRow("one column") << QStringList{"Sigla\\20\\OBRFIS.SIGLA"} << 1
                                    << "OBRFIS.SIGLA S1" << "Sigla" << false;
        QTest::newRow("hidden first column")
            << QStringList{"ID\\\\OBRFIS.ID", "Sigla\\20\\OBRFIS.SIGLA"} << 2
            << "OBRFIS.ID S1, OBRFIS.SIGLA S2" << "Sigla" << false;
        QTest::newRow("hidden middle column")
            << QStringList{"A\\5\\X", "B\\\\Y", "C\\10\\Z"} << 3
            << "RPAD(X, 5) || '   ' || Z S0, X S1, Y S2, Z S3" << "A       C" << true;
        QTest::newRow("hidden last column pads the others")
            << QStringList{"A\\5\\X", "B\\8\\Y", "C\\\\Z"} << 3
            << "RPAD(X, 5) || '   ' || RPAD(Y, 8) S0, X S1, Y S2, Z S3" << "A       B       " << true;
        QTest::newRow("heading cut to its width")
            << QStringList{"Código Interno\\6\\X", "N\\3\\Y"} << 2
            << "RPAD(X, 6) || '   ' || Y S0, X S1, Y S2" << "Código   N" << true;
        QTest::newRow("empty description ends the list")
            << QStringList{"A\\5\\X", "", "C\\5\\Z"} << 3 << "X S1" << "A    " << false;
        QTest::newRow("expression with a backslash")
            << QStringList{"A\\\\X", "B\\4\\'a\\b'"} << 2 << "X S1, 'a\\b' S2" << "B" << false;
        QTest::newRow("no columns") << QStringList{} << 0 << "" << "" << false;
    }
    void buildSelectList()
    {
        QFETCH(QStringList, columns);
        QFETCH(int, items);
        const frmldLOV::SelectList built = frmldLOV::buildSelectList(columns, items);
        QTEST(built.selectList, "selectList");
        QTEST(built.heading, "heading");
        QTEST(built.severalColumns, "several");
    }

    // Guards against the find box taking a wildcard text for a prefix, or "%" alone for a
    // filter.
    void normaliseFind_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<int>("kind");
        QTest::newRow("empty") << "" << "" << 0;
        QTest::newRow("blanks") << "   " << "" << 0;
        QTest::newRow("percent") << "%" << "*" << 0;
        QTest::newRow("only wildcards") << "%%*" << "***" << 0;
        QTest::newRow("prefix") << " ab " << "ab" << 1;
        QTest::newRow("trailing percent") << "x%" << "x*" << 2;
        QTest::newRow("underscore") << "a_c" << "a?c" << 2;
        QTest::newRow("question mark") << "?" << "?" << 2;
    }
    void normaliseFind()
    {
        QFETCH(QString, text);
        const int kind = frmldLOV::NormaliseFind(text);
        QTEST(text, "normalised");
        QTEST(kind, "kind");
    }

    // Guards against the window's controls, captions or fonts going missing: the list and
    // heading must be fixed-pitch so padded columns line up.
    void loadedWindow()
    {
        const qint16 slot = prepareObligations();
        frmldLOV* w = lovWindow(slot);
        QVERIFY(w);
        QCOMPARE(w->lblFind->text(), QStringLiteral("&Procurar:"));
        QCOMPARE(w->lblFind->property("Tag").toString(), QStringLiteral("&Procurar:.&Filtro:"));
        QCOMPARE(w->cmdFilter->text(), QStringLiteral("Filtrar"));
        QVERIFY(!w->cmdFilter->isEnabled());
        QCOMPARE(w->cmdOK->text(), QStringLiteral("OK"));
        QVERIFY(w->cmdOK->isDefault());
        QCOMPARE(w->cmdCancel->text(), QStringLiteral("Cancela"));
        QVERIFY(w->font().bold());
        // Padded columns line up: every character of the list and its heading is as wide
        // as every other, whatever fonts the machine has.
        for (QWidget* text : {static_cast<QWidget*>(w->lstLOV), static_cast<QWidget*>(w->lblHeading)}) {
            const QFontMetrics metrics(text->font());
            QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')));
            QCOMPARE(metrics.horizontalAdvance(QLatin1Char(' ')), metrics.horizontalAdvance(QLatin1Char('M')));
        }
        QVERIFY(w->lblHeading->font().bold());
        QCOMPARE(Twips::fromPixels(w->size()), QSize(9795, 3405));
        QCOMPARE(w->zsSLItems->text(), QStringLiteral("2"));
        QVERIFY(w->findChild<QLabel*>(QStringLiteral("zsSLI(2)")));
    }

    // Guards against the find box missing entries, matching case-sensitively, or losing
    // its place as the user types on; Enter must take the found entry with every column.
    void findAsYouTypeThenEnter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::newRow("a") << "a" << "ABC" << "Três letras";
        QTest::newRow("abd") << "abd" << "ABD" << "Mais uma";
        QTest::newRow("abcd") << "abcd" << "ABCD" << "Quatro letras";
        QTest::newRow("ax passes the AB entries") << "ax" << "AXC" << "Outra";
        QTest::newRow("di walks on from DCTF") << "di" << "DIRF" << "Imposto Retido";
        QTest::newRow("upper case typed") << "BC" << "BCD" << "Segunda letra";
    }
    void findAsYouTypeThenEnter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        const qint16 slot = prepareObligations();
        Script script([&](frmldLOV& w) {
            QCOMPARE(w.listCount(), 8);
            QCOMPARE(w.selectedIndex(), -1);
            QTest::keyClicks(w.txtFind, typed);
            QCOMPARE(selectedCode(w), code);
            QTest::keyClick(w.txtFind, Qt::Key_Return);
        });
        QVERIFY(ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QCOMPARE(ldLovGetValue(slot, 1), code);
        QTEST(ldLovGetValue(slot, 2), "title");
        QCOMPARE(lovWindow(slot)->zsAction(), QStringLiteral("OK"));
        QVERIFY(!lovWindow(slot)->isVisible());
    }

    // Guards against a found entry left out of sight in a long list: it becomes the top
    // entry.
    void foundEntryBecomesTheTopEntry()
    {
        qint16 slot = -1;
        ldLovPrepare(QStringLiteral("NUM"), QString(), 0, QStringLiteral("NUMERO"), QString(), slot);
        ldLovAddColumn(slot, 1, QStringLiteral("CODIGO"), 10, QStringLiteral("Número"));
        ui().answer(BoxAnswer::Yes);
        ui().answer(BoxAnswer::Yes);
        Script script([&](frmldLOV& w) {
            QTest::keyClicks(w.txtFind, "n15");
            QCOMPARE(w.listText(w.selectedIndex()), QStringLiteral("N150"));
            QCOMPARE(w.lstLOV->indexAt(QPoint(2, 2)).row(), w.selectedIndex());
            QTest::keyClick(w.txtFind, Qt::Key_Return);
        });
        QVERIFY(ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QCOMPARE(ldLovGetValue(slot, 1), QStringLiteral("N150"));
    }

    // Guards against a text with no match moving the selection, and OK without a
    // selection closing the window instead of asking for one.
    void noMatchAndOkWithoutSelection()
    {
        const qint16 slot = prepareObligations();
        ui().answer(BoxAnswer::Ok);
        Script script([&](frmldLOV& w) {
            QTest::keyClicks(w.txtFind, "c");
            QCOMPARE(w.selectedIndex(), -1);
            QTest::keyClick(w.txtFind, Qt::Key_Return);
            QVERIFY(w.isVisible());
            QTest::keyClick(w.txtFind, Qt::Key_Escape);
        });
        QVERIFY(!ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QCOMPARE(ui().shown().size(), 1);
        QCOMPARE(ui().last().box.text, QStringLiteral("Você deve selecionar um registro da lista"));
        QCOMPARE(ui().last().box.title, QStringLiteral("Erro"));
    }

    // Guards against keys typed in the list being lost or searched in the list itself:
    // they move to the find box, which takes only letters and wildcards.
    void keysTypedInListMoveToFindBox_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("findText");
        QTest::addColumn<QString>("selected");
        QTest::newRow("letter") << "d" << "d" << "DCTF";
        QTest::newRow("percent") << "%" << "%" << "ABC";
        QTest::newRow("underscore") << "_" << "_" << "";
        QTest::newRow("digit discarded") << "1" << "" << "";
    }
    void keysTypedInListMoveToFindBox()
    {
        QFETCH(QString, key);
        const qint16 slot = prepareObligations();
        Script script([&](frmldLOV& w) {
            QVERIFY(w.lstLOV->hasFocus());
            QTest::keyClicks(w.lstLOV, key);
            QVERIFY(w.txtFind->hasFocus());
            QTEST(w.txtFind->text(), "findText");
            QCOMPARE(w.txtFind->cursorPosition(), w.txtFind->text().size());
            QTEST(selectedCode(w), "selected");
            // A further key goes on into the find box.
            if (key == QLatin1String("d")) {
                QTest::keyClicks(w.txtFind, "i");
                QCOMPARE(selectedCode(w), QStringLiteral("DIRF"));
            }
            QTest::keyClick(w.txtFind, Qt::Key_Escape);
        });
        QVERIFY(!ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
    }

    // Guards against the filter querying or changing the list before Filtrar, matching
    // part of an entry instead of all of it, or losing the row numbers behind the
    // filtered entries (the wrong row would be returned).
    void filterThenChooseFromFilteredList()
    {
        const qint16 slot = prepareCodes();
        Script script([&](frmldLOV& w) {
            QTest::mouseClick(w.txtFind, Qt::LeftButton);
            QVERIFY(w.txtFind->hasFocus());
            QTest::keyClicks(w.txtFind, "a_c");
            QCOMPARE(w.lblFind->text(), QStringLiteral("&Filtro:"));
            QVERIFY(w.cmdFilter->isEnabled());
            QVERIFY(w.cmdFilter->isDefault());
            QCOMPARE(w.listCount(), 8);

            QTest::keyClick(w.txtFind, Qt::Key_Return);
            QCOMPARE(listed(w), (QStringList{"ABC", "ADC", "AXC"}));
            QVERIFY(w.listFiltered());
            QCOMPARE(w.selectedIndex(), -1);

            // Into the list: the first Down takes the first entry, the next one the second.
            QTest::keyClick(w.txtFind, Qt::Key_Tab, Qt::ShiftModifier);
            QVERIFY(w.lstLOV->hasFocus());
            QVERIFY(w.cmdOK->isDefault());
            QTest::keyClick(w.lstLOV, Qt::Key_Down);
            QCOMPARE(selectedCode(w), QStringLiteral("ABC"));
            QTest::keyClick(w.lstLOV, Qt::Key_Down);
            QCOMPARE(selectedCode(w), QStringLiteral("ADC"));
            QTest::keyClick(w.lstLOV, Qt::Key_Return);
        });
        QVERIFY(ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QCOMPARE(ldLovGetValue(slot, 1), QStringLiteral("ADC"));
        QCOMPARE(ldLovGetValue(slot, 2), QStringLiteral("Adicional"));
    }

    // Guards against wildcard filters matching wrongly, and a cleared or "%" find text
    // leaving the list filtered or the window in filter mode.
    void filterPatternsAndLeavingFilterMode_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("clearWith");
        QTest::newRow("ends with D, cleared") << "*d" << QStringList{"ABCD", "ABD", "BCD"} << "";
        QTest::newRow("percent inside, back to %") << "d%f" << QStringList{"DCTF", "DIRF"} << "%";
        QTest::newRow("two unknowns") << "??C" << QStringList{"ABC", "ADC", "AXC"} << "";
        QTest::newRow("nothing kept") << "Z*" << QStringList{} << "%%";
    }
    void filterPatternsAndLeavingFilterMode()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, clearWith);
        const qint16 slot = prepareCodes();
        Script script([&](frmldLOV& w) {
            QTest::keyClicks(w.txtFind, pattern);
            QTest::mouseClick(w.cmdFilter, Qt::LeftButton);
            QTEST(listed(w), "kept");

            w.txtFind->selectAll();
            if (clearWith.isEmpty())
                QTest::keyClick(w.txtFind, Qt::Key_Backspace);
            else
                QTest::keyClicks(w.txtFind, clearWith);
            QCOMPARE(w.listCount(), 8);
            QVERIFY(!w.listFiltered());
            QCOMPARE(w.lblFind->text(), QStringLiteral("&Procurar:"));
            QVERIFY(!w.cmdFilter->isEnabled());
            QVERIFY(w.cmdOK->isDefault());
            QCOMPARE(w.selectedIndex(), 0);
            QTest::keyClick(w.txtFind, Qt::Key_Escape);
        });
        QVERIFY(!ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
    }

    // Guards against finding and filtering reading the wrong part of the texts after an
    // entry whose upper case is longer than itself ("ß" is "SS"), and against the chosen
    // row's hidden column coming from another row.
    void entriesAfterALongerUpperCase()
    {
        qint16 slot = -1;
        ldLovPrepare(QStringLiteral("FK/KALMOR/OBRFIS_ID"), QStringLiteral("ID"), 0,
                     QStringLiteral("OBR_OBRIGACAO_FISCAL OBRFIS"), QString(), slot);
        ldLovAddColumn(slot, 1, QStringLiteral("CASE WHEN OBRFIS.SIGLA = 'ABC' THEN 'Aßa' ELSE OBRFIS.SIGLA END"), 20,
                       QStringLiteral("Sigla"));
        ldLovAddColumn(slot, 2, QStringLiteral("OBRFIS.TITULO"), 0, QStringLiteral("Titulo"));
        Script script([&](frmldLOV& w) {
            QTest::keyClicks(w.txtFind, "*ss*");
            QTest::mouseClick(w.cmdFilter, Qt::LeftButton);
            QCOMPARE(listed(w), QStringList{QStringLiteral("Aßa")});
            w.txtFind->clear();
            QTest::keyClicks(w.txtFind, "d*f");
            QTest::mouseClick(w.cmdFilter, Qt::LeftButton);
            QCOMPARE(listed(w), (QStringList{"DCTF", "DIRF"}));
            w.txtFind->clear();
            QTest::keyClicks(w.txtFind, "dir");
            QCOMPARE(selectedCode(w), QStringLiteral("DIRF"));
            w.txtFind->clear();
            QTest::keyClicks(w.txtFind, "*ß*");
            QTest::mouseClick(w.cmdFilter, Qt::LeftButton);
            QCOMPARE(listed(w), QStringList{QStringLiteral("Aßa")});
            QTest::mouseClick(w.cmdOK, Qt::LeftButton);
        });
        QVERIFY(ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QCOMPARE(ldLovGetValue(slot, 1), QStringLiteral("Aßa"));
        QCOMPARE(ldLovGetValue(slot, 2), QStringLiteral("Três letras"));
    }

    // Guards against a double click choosing another row than the one clicked.
    void doubleClickChooses()
    {
        const qint16 slot = prepareObligations();
        Script script([&](frmldLOV& w) {
            const QModelIndex third = w.lstLOV->model()->index(2, 0);
            const QRect rect = w.lstLOV->visualRect(third);
            QTest::mouseClick(w.lstLOV->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(w.lstLOV->viewport(), Qt::LeftButton, {}, rect.center());
        });
        QVERIFY(ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QCOMPARE(ldLovGetValue(slot, 1), QStringLiteral("ABD"));
    }

    // Guards against Escape, Cancela or the title bar's close giving anything but a
    // cancelled choice, or unloading the window whose stores the caller still reads.
    void everyCancelGivesCancel_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Escape") << 0;
        QTest::newRow("Cancela") << 1;
        QTest::newRow("title bar close") << 2;
    }
    void everyCancelGivesCancel()
    {
        QFETCH(int, how);
        const qint16 slot = prepareObligations();
        Script script([&](frmldLOV& w) {
            QTest::keyClicks(w.txtFind, "abc");
            if (how == 0)
                QTest::keyClick(w.lstLOV, Qt::Key_Escape);
            else if (how == 1)
                QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
            else
                w.close();
        });
        QVERIFY(!ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QPointer<frmldLOV> w = lovWindow(slot);
        QVERIFY(w);
        QCOMPARE(w->zsAction(), QStringLiteral("CANCEL"));
        QVERIFY(!w->isVisible());
        QCOMPARE(ldLovGetValue(slot, 1), QString());
    }

    // Guards against OK refusing the only entry of a list because the user did not select
    // it first, and a busy pointer left on after the fill.
    void singleEntryTakenWithoutSelection()
    {
        const qint16 slot = prepareObligations();
        Script script([&](frmldLOV& w) {
            QCOMPARE(w.listCount(), 1);
            QTest::keyClick(w.lstLOV, Qt::Key_Return);
        });
        QVERIFY(ldLovShow(slot, QStringLiteral("OBRFIS.SIGLA = 'DIRF'"), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QCOMPARE(ldLovGetValue(slot, 1), QStringLiteral("DIRF"));
        QCOMPARE(HourglassDepth(), 0);
    }

    // Guards against the question every 100 rows reading on after No, listing the row it
    // stopped at, or letting a later filter bring that row back.
    void questionEveryHundredRows_data()
    {
        QTest::addColumn<QList<int>>("answers"); // 1 Yes, 0 No
        QTest::addColumn<int>("entries");
        QTest::newRow("No at the first question") << QList<int>{0} << 99;
        QTest::newRow("Yes, then No") << QList<int>{1, 0} << 199;
        QTest::newRow("Yes to both") << QList<int>{1, 1} << 250;
    }
    void questionEveryHundredRows()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, entries);
        qint16 slot = -1;
        ldLovPrepare(QStringLiteral("NUM"), QString(), 0, QStringLiteral("NUMERO"), QString(), slot);
        ldLovAddColumn(slot, 1, QStringLiteral("CODIGO"), 10, QStringLiteral("Número"));
        for (int yes : answers)
            ui().answer(yes ? BoxAnswer::Yes : BoxAnswer::No);
        Script script([&](frmldLOV& w) {
            QCOMPARE(w.listCount(), entries);
            QCOMPARE(w.listText(entries - 1), QStringLiteral("N%1").arg(entries, 3, 10, QLatin1Char('0')));
            QTest::keyClicks(w.txtFind, QStringLiteral("*%1").arg(entries + 1));
            QTest::keyClick(w.txtFind, Qt::Key_Return);
            QCOMPARE(w.listCount(), 0);
            w.txtFind->clear();
            QCOMPARE(w.listCount(), entries);
            QTest::keyClick(w.txtFind, Qt::Key_Escape);
        });
        QVERIFY(!ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QCOMPARE(ui().shown().size(), answers.size());
        QCOMPARE(ui().shown().first().box.text, QStringLiteral("100 registros lidos; Continua lendo?"));
        QCOMPARE(ui().shown().first().box.defaultButton, BoxAnswer::Yes);
        QCOMPARE(lovWindow(slot)->windowTitle(), QStringLiteral("Lista de valores"));
    }

    // Guards against a null display value being dropped or unchoosable, and a hidden
    // column's value not coming back.
    void nullDisplayValueIsAnEmptyChoosableLine()
    {
        qint16 slot = -1;
        ldLovPrepare(QStringLiteral("MUN"), QStringLiteral("Municípios"), 0,
                     QStringLiteral("COR_ESTABELECIMENTO EST"), QString(), slot);
        ldLovAddColumn(slot, 1, QStringLiteral("EST.MUNICIPIO"), 30, QStringLiteral("Município"));
        ldLovAddColumn(slot, 2, QStringLiteral("EST.EST_CODIGO"), 0, QStringLiteral("Código"));
        Script script([&](frmldLOV& w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Municípios"));
            QCOMPARE(w.lblHeading->text(), QStringLiteral("Município                     "));
            QCOMPARE(w.listCount(), 5);
            int empty = -1;
            for (int i = 0; i < w.listCount(); ++i)
                if (w.listText(i).isEmpty())
                    empty = i;
            QVERIFY(empty >= 0);
            const QRect rect = w.lstLOV->visualRect(w.lstLOV->model()->index(empty, 0));
            QVERIFY(rect.height() > 0);
            QTest::mouseClick(w.lstLOV->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::keyClick(w.lstLOV, Qt::Key_Return);
        });
        QVERIFY(ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QCOMPARE(ldLovGetValue(slot, 1), QString());
        QCOMPARE(ldLovGetValue(slot, 2), QStringLiteral("E4"));
    }

    // Guards against a null in one displayed column blanking the whole line of several
    // columns (the text joined with a null keeps the other columns).
    void nullColumnKeepsTheRestOfTheLine()
    {
        qint16 slot = -1;
        ldLovPrepare(QStringLiteral("MUN2"), QString(), 0, QStringLiteral("COR_ESTABELECIMENTO EST"), QString(), slot);
        ldLovAddColumn(slot, 1, QStringLiteral("EST.EST_CODIGO"), 5, QStringLiteral("Cód."));
        ldLovAddColumn(slot, 2, QStringLiteral("EST.MUNICIPIO"), 30, QStringLiteral("Município"));
        QStringList lines;
        Script script([&](frmldLOV& w) {
            for (int i = 0; i < w.listCount(); ++i)
                lines << w.listText(i);
            QTest::keyClick(w.lstLOV, Qt::Key_Escape);
        });
        QVERIFY(!ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QVERIFY2(lines.contains(QStringLiteral("E4").leftJustified(5) + "   "), qPrintable(lines.join(u'|')));
    }

    // Guards against the display string of several columns not lining up, and a date
    // coming back in any form other than DD-MM-YYYY.
    void severalColumnsWithADate()
    {
        qint16 slot = -1;
        ldLovPrepare(QStringLiteral("KALMOR/Z4/EST"), QStringLiteral("Estabelecimentos de uma Empresa"), 0,
                     QStringLiteral("COR_ESTABELECIMENTO EST,COR_PESSOA PFJ"),
                     QStringLiteral("PFJ.PFJ_CODIGO = EST.EST_CODIGO"), slot);
        ldLovAddColumn(slot, 1, QStringLiteral("EST.EST_CODIGO"), 20, QStringLiteral("Código Interno"));
        ldLovAddColumn(slot, 2, QStringLiteral("PFJ.MNEMONICO"), 20, QStringLiteral("Nome"));
        ldLovAddColumn(slot, 3, QStringLiteral("EST.DT_INICIO_ATIVIDADE"), 0, QStringLiteral("Início"));
        Script script([&](frmldLOV& w) {
            QCOMPARE(w.lblHeading->text(),
                     QStringLiteral("Código Interno      ") + "   " + QStringLiteral("Nome").leftJustified(20));
            QCOMPARE(w.listText(1), QStringLiteral("E2").leftJustified(20) + "   "
                                        + QStringLiteral("Filial Campinas").leftJustified(20));
            QTest::keyClicks(w.txtFind, "e2");
            QTest::keyClick(w.txtFind, Qt::Key_Return);
        });
        QVERIFY(ldLovShow(slot, QStringLiteral("EST.EST_CODIGO LIKE 'E%'"), QStringLiteral("x")));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QCOMPARE(ldLovGetValue(slot, 1), QStringLiteral("E2"));
        QCOMPARE(ldLovGetValue(slot, 2), QStringLiteral("Filial Campinas"));
        QCOMPARE(ldLovGetValue(slot, 3), QStringLiteral("05-01-2000"));
        QCOMPARE(lovWindow(slot)->listStatement(),
                 QStringLiteral("SELECT RPAD(EST.EST_CODIGO, 20) || '   ' || RPAD(PFJ.MNEMONICO, 20) S0, "
                                "EST.EST_CODIGO S1, PFJ.MNEMONICO S2, EST.DT_INICIO_ATIVIDADE S3 "
                                "FROM COR_ESTABELECIMENTO EST,COR_PESSOA PFJ "
                                "WHERE EST.EST_CODIGO LIKE 'E%' AND PFJ.PFJ_CODIGO = EST.EST_CODIGO ORDER BY 1"));
    }

    // Guards against the controls staying put when the window grows, or shrinking with
    // a window made smaller than its design.
    void controlsFollowTheWindowsGrowth()
    {
        const qint16 slot = prepareObligations();
        Script script([&](frmldLOV& w) {
            auto twips = [](QWidget* c) { return Twips::fromPixels(c->geometry()); };
            const QRect list = twips(w.lstLOV), ok = twips(w.cmdOK), cancel = twips(w.cmdCancel),
                        filter = twips(w.cmdFilter), find = twips(w.txtFind), label = twips(w.lblFind),
                        heading = twips(w.lblHeading);

            w.resize(w.size() + Twips::toPixels(QSize(600, 600)));
            QCOMPARE(twips(w.lstLOV), list.adjusted(0, 0, 600, 600));
            QCOMPARE(twips(w.cmdOK), ok.translated(600, 0));
            QCOMPARE(twips(w.cmdCancel), cancel.translated(600, 0));
            QCOMPARE(twips(w.cmdFilter), filter.translated(600, 600));
            QCOMPARE(twips(w.txtFind), find.translated(0, 600).adjusted(0, 0, 600, 0));
            QCOMPARE(twips(w.lblFind), label.translated(0, 600));
            QCOMPARE(twips(w.lblHeading), heading.adjusted(0, 0, 600, 0));

            w.resize(Twips::toPixels(QSize(6000, 2000)));
            QCOMPARE(twips(w.lstLOV), list);
            QCOMPARE(twips(w.cmdOK), ok);
            QTest::keyClick(w.lstLOV, Qt::Key_Escape);
        });
        QVERIFY(!ldLovShow(slot, QString(), QString()));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
    }

    // Guards against a failing statement being shown as "no rows" or opening an empty
    // window: the server error window names the routine, the window stays closed and the
    // busy pointer is gone.
    void fetchFailureShowsServerErrorAndNoWindow()
    {
        qint16 slot = -1;
        ldLovPrepare(QStringLiteral("X"), QString(), 0, QStringLiteral("NAO_EXISTE X"), QString(), slot);
        ldLovAddColumn(slot, 1, QStringLiteral("X.CODIGO"), 10, QStringLiteral("Código"));
        ui().acknowledge();
        Script script([](frmldLOV&) {});
        QVERIFY(!ldLovShow(slot, QString(), QString()));
        QVERIFY(!script.ran());
        QCOMPARE(ui().shown().size(), 1);
        const test::ShownThing& shown = ui().last();
        QCOMPARE(shown.kind, test::ShownThing::ServerError);
        QCOMPARE(shown.serverError.moduleFile, QStringLiteral("LDLOV.FRM"));
        QCOMPARE(shown.serverError.routine, QStringLiteral("GetListFromDB"));
        QCOMPARE(shown.serverError.errorNumber, 942);
        QVERIFY(shown.serverError.sqlText.startsWith(QStringLiteral("SELECT X.CODIGO S1 FROM NAO_EXISTE X")));
        QCOMPARE(lovWindow(slot)->zsAction(), QStringLiteral("NOROWS"));
        QCOMPARE(lovWindow(slot)->activateTag(), QStringLiteral("False"));
        QCOMPARE(HourglassDepth(), 0);
    }
};

QTEST_MAIN(tst_frmldLOV)
#include "tst_frmldLOV.moc"
