#include "dialogs/frmlgAskQry.h"
#include "dialogs/frmldLOV.h"
#include "ld/LovCalls.h"
#include "platform/Twips.h"

#include "AccessibleTree.h"
#include "LovTestDatabase.h"
#include "ModalSteps.h"
#include "ScriptedUserInterface.h"
#include "TestPlaces.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace kalmor;
using test::ModalWindow;

namespace {

using Script = ModalWindow<frmlgAskQry>;

// Types text as a user does: ASCII through the keyboard; "ã" arrives composed by the
// input method (a dead key then a letter); any other letter as one key with its text.
void typeInto(QLineEdit* box, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(box, c.toLatin1());
        } else if (c == u'ã') {
            QInputMethodEvent composed;
            composed.setCommitString(QString(c));
            QApplication::sendEvent(box, &composed);
        } else {
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QApplication::sendEvent(box, &release);
        }
    }
}

// Asks as the main window does, typing `keys` and confirming with Enter.
qint16 askTyping(const QString& column, const QString& label, int maxLength, bool upper,
                 const QString& keys, QString& condition, QString* problem = nullptr)
{
    Script script([&](frmlgAskQry& w) {
        typeInto(w.txtEntry, keys);
        QTest::keyClick(w.txtEntry, Qt::Key_Return);
    });
    const qint16 result = lgAskCriterion(column, label, maxLength, upper, condition);
    if (problem)
        *problem = script.problem();
    return result;
}

} // namespace

class tst_frmlgAskQry : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestPlaces> m_places;
    std::unique_ptr<test::ScriptedUserInterface::Installation> m_ui;

private slots:
    void initTestCase() { setLovWindowFactory(frmldLOV::factory()); }

    void init()
    {
        m_places = std::make_unique<test::TestPlaces>();
        m_ui = std::make_unique<test::ScriptedUserInterface::Installation>();
    }

    void cleanup()
    {
        frmlgAskQry::unloadShared();
        ldLovUnloadAll();
        QVERIFY2((*m_ui)->unexpected().isEmpty(), qPrintable((*m_ui)->unexpected().value(0).describe()));
        m_ui.reset();
        m_places.reset();
    }

    // Guards against screen readers meeting the window's hidden stores, read out as
    // "False", "" and "0", and against a control without a name that says what it is.
    void screenReadersMeetOnlyNamedControls()
    {
        frmlgAskQry w;
        w.show();
        QStringList names;
        for (const test::AccessibleNode& node : test::accessibleTree(&w)) {
            QVERIFY2(!node.invisible && !node.name.isEmpty(), qPrintable(node.describe()));
            names << node.name;
        }
        QCOMPARE(names, (QStringList{QStringLiteral("Critério de pesquisa"), QStringLiteral("OK"),
                                     QStringLiteral("Cancela")}));
        // The stores are still the window's, by name.
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("zsAction")), w.zsAction);
    }

    // Guards against a wrong condition from the entry: "%" added only when missing, the
    // user's wildcards kept, case forced only when asked (accents too), the length
    // limited, and a quote doubled so that it stays inside the literal.
    void conditionFromEntry_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("condition");

        QTest::newRow("code prefix") << "EST.EST_CODIGO" << 20 << false << "12"
                                     << "EST.EST_CODIGO LIKE '12%'";
        QTest::newRow("case kept") << "EST.EST_CODIGO" << 20 << false << "abc"
                                   << "EST.EST_CODIGO LIKE 'abc%'";
        QTest::newRow("own percent") << "OBRFIS.SIGLA" << 15 << true << "%abc"
                                     << "OBRFIS.SIGLA LIKE '%ABC'";
        QTest::newRow("underscore kept") << "OBRFIS.SIGLA" << 15 << true << "a_c"
                                         << "OBRFIS.SIGLA LIKE 'A_C%'";
        QTest::newRow("empty entry") << "OBRFIS.SIGLA" << 15 << true << ""
                                     << "OBRFIS.SIGLA LIKE '%'";
        QTest::newRow("accents") << "OBRFIS.SIGLA" << 15 << true << "ação"
                                 << "OBRFIS.SIGLA LIKE 'AÇÃO%'";
        QTest::newRow("maximum length") << "OBRFIS.SIGLA" << 15 << true << "abcdefghijklmnopqrs"
                                        << "OBRFIS.SIGLA LIKE 'ABCDEFGHIJKLMNO%'";
        QTest::newRow("quote doubled") << "PFJ.MNEMONICO" << 60 << true << "o'brien"
                                       << "PFJ.MNEMONICO LIKE 'O''BRIEN%'";
        QTest::newRow("quote cannot close the literal") << "PFJ.MNEMONICO" << 60 << false
                                                        << "x' OR 'a'='a"
                                                        << "PFJ.MNEMONICO LIKE 'x'' OR ''a''=''a%'";
    }
    void conditionFromEntry()
    {
        QFETCH(QString, column);
        QFETCH(int, maxLength);
        QFETCH(bool, upper);
        QFETCH(QString, keys);
        QString condition = QStringLiteral("stale");
        QString problem;
        QCOMPARE(askTyping(column, QStringLiteral("Sigla"), maxLength, upper, keys, condition, &problem), qint16(-1));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTEST(condition, "condition");
    }

    // Guards against Cancel, Escape or the title bar's close confirming what was typed.
    void cancelGivesNothing_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancela") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("title bar close") << 2;
    }
    void cancelGivesNothing()
    {
        QFETCH(int, how);
        QString condition = QStringLiteral("stale");
        Script script([&](frmlgAskQry& w) {
            QTest::keyClicks(w.txtEntry, "12");
            if (how == 0)
                QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
            else if (how == 1)
                QTest::keyClick(w.txtEntry, Qt::Key_Escape);
            else
                w.close();
        });
        QCOMPARE(lgAskCriterion(QStringLiteral("EST.EST_CODIGO"), QStringLiteral("Código Interno"), 20,
                                false, condition),
                 qint16(0));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QCOMPARE(condition, QString());
        QCOMPARE(frmlgAskQry::shared()->zsAction->text(), QStringLiteral("False"));
    }

    // Guards against a caption without the field's name, the window's design size or
    // captions going missing, and the entry not taking the focus.
    void captionAndControls_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        QTest::newRow("label") << "Sigla" << "Entre o critério de pesquisa para Sigla";
        QTest::newRow("no label") << "" << "Entre o critério de pesquisa";
    }
    void captionAndControls()
    {
        QFETCH(QString, label);
        QString condition;
        Script script([&](frmlgAskQry& w) {
            QTEST(w.windowTitle(), "caption");
            QCOMPARE(w.cmdOK->text(), QStringLiteral("OK"));
            QVERIFY(w.cmdOK->isDefault());
            QCOMPARE(w.cmdCancel->text(), QStringLiteral("Cancela"));
            QCOMPARE(Twips::fromPixels(w.size()), QSize(5400, 1350));
            QVERIFY(w.txtEntry->hasFocus());
            QCOMPARE(w.txtEntry->maxLength(), 15);
            QCOMPARE(w.zsUpper->text(), QStringLiteral("-1"));
            QCOMPARE(w.zsAction->text(), QStringLiteral("False"));
            QTest::keyClick(w.txtEntry, Qt::Key_Escape);
        });
        lgAskCriterion(QStringLiteral("OBRFIS.SIGLA"), label, 15, true, condition);
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
    }

    // Guards against the entry being lost between two asks for the same field, kept for
    // another field, or shown in lower case when the field wants upper case.
    void entryKeptForTheSameLabelOnly()
    {
        QString condition;
        QCOMPARE(askTyping(QStringLiteral("X"), QStringLiteral("Sigla"), 15, false, QStringLiteral("dc"), condition),
                 qint16(-1));

        QString shown, selected;
        auto look = [&](frmlgAskQry& w) {
            shown = w.txtEntry->text();
            selected = w.txtEntry->selectedText();
            QTest::keyClick(w.txtEntry, Qt::Key_Return);
        };
        {
            Script script(look);
            QCOMPARE(lgAskCriterion(QStringLiteral("OBRFIS.SIGLA"), QStringLiteral("Sigla"), 15, true, condition),
                     qint16(-1));
            QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        }
        QCOMPARE(shown, QStringLiteral("DC"));
        QCOMPARE(selected, QStringLiteral("DC"));
        QCOMPARE(condition, QStringLiteral("OBRFIS.SIGLA LIKE 'DC%'"));
        {
            Script script(look);
            lgAskCriterion(QStringLiteral("EST.EST_CODIGO"), QStringLiteral("Código Interno"), 20, false, condition);
            QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        }
        QCOMPARE(shown, QString());
    }

    // Guards against control characters pasted with a criterion reaching the statement (a
    // zero cuts it short at the engine): they are taken out, the user is told, and sees
    // the criterion that will be searched before confirming it.
    void pastedControlCharactersAreTakenOut()
    {
        QString condition;
        QString entryShown;
        bool stayedOpen = false;
        (*m_ui)->answer(BoxAnswer::Ok);
        Script script([&](frmlgAskQry& w) {
            QGuiApplication::clipboard()->setText(QStringLiteral("SP") + QChar(u'\0') + QStringLiteral("0\t1\r\n"));
            w.txtEntry->clear();
            QTest::keyClick(w.txtEntry, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(w.txtEntry, Qt::Key_Return);
            entryShown = w.txtEntry->text();
            stayedOpen = w.isVisible();
            QTest::keyClick(w.txtEntry, Qt::Key_Return);
        });
        QCOMPARE(lgAskCriterion(QStringLiteral("EST.EST_CODIGO"), QStringLiteral("Código Interno"), 20, false, condition),
                 qint16(-1));
        QVERIFY2(script.problem().isEmpty(), qPrintable(script.problem()));
        QVERIFY(stayedOpen);
        QCOMPARE(entryShown, QStringLiteral("SP01"));
        QCOMPARE(condition, QStringLiteral("EST.EST_CODIGO LIKE 'SP01%'"));
        QCOMPARE((*m_ui)->shown().size(), 1);
        QCOMPARE((*m_ui)->last().box.title, QStringLiteral("Aviso"));
        QVERIFY((*m_ui)->last().box.text.startsWith(QStringLiteral("O critério continha caracteres de controle")));
    }

    // Guards against a quote in the criterion breaking the pick list's statement or
    // widening what it selects: O'BRIEN is found, and a typed OR matches nothing.
    void quoteInCriterionKeepsTheStatement_data() { test::addEngineRows(); }
    void quoteInCriterionKeepsTheStatement()
    {
        KALMOR_SKIP_UNAVAILABLE_ENGINE();
        test::LovTestDatabase database;
        auto pick = [&](const QString& keys, bool expectWindow, QString& chosen) {
            QString condition;
            QCOMPARE(askTyping(QStringLiteral("PFJ.MNEMONICO"), QStringLiteral("Nome"), 60, false, keys, condition),
                     qint16(-1));
            qint16 slot = -1;
            ldLovPrepare(QStringLiteral("KALMOR/Z4/EST"), QString(), 0,
                         QStringLiteral("COR_ESTABELECIMENTO EST,COR_PESSOA PFJ"),
                         QStringLiteral("PFJ.PFJ_CODIGO = EST.EST_CODIGO"), slot);
            ldLovAddColumn(slot, 1, QStringLiteral("EST.EST_CODIGO"), 20, QStringLiteral("Código Interno"));
            ldLovAddColumn(slot, 2, QStringLiteral("PFJ.MNEMONICO"), 60, QStringLiteral("Nome"));
            ModalWindow<frmldLOV> list([](frmldLOV& w) {
                QCOMPARE(w.listCount(), 1);
                QTest::keyClick(w.lstLOV, Qt::Key_Return);
            });
            const bool ok = ldLovShow(slot, condition, QString());
            QCOMPARE(ok, expectWindow);
            QCOMPARE(list.ran(), expectWindow);
            chosen = ok ? ldLovGetValue(slot, 1) : QString();
        };

        QString chosen;
        pick(QStringLiteral("O'BRI"), true, chosen);
        QCOMPARE(chosen, QStringLiteral("E5"));

        (*m_ui)->answer(BoxAnswer::Ok);
        pick(QStringLiteral("x' OR 'a'='a"), false, chosen);
        QCOMPARE((*m_ui)->shown().size(), 1);
        QCOMPARE((*m_ui)->last().box.text,
                 QStringLiteral("Não existem registros que satisfaçam este critério de busca"));
        QCOMPARE((*m_ui)->last().box.icon, BoxIcon::Information);
    }
};

QTEST_MAIN(tst_frmlgAskQry)
#include "tst_frmlgAskQry.moc"
