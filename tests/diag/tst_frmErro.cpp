#include "app/SessionState.h"
#include "diag/frmErro.h"
#include "platform/Clipboard.h"
#include "platform/EditorLauncher.h"
#include "platform/Config.h"
#include "platform/Twips.h"
#include "util/Clock.h"
#include "util/Hourglass.h"

#include "ScriptedUserInterface.h"
#include "TestPlaces.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace kalmor;

namespace {

const QString kRule(71, u'*');

UnexpectedErrorReport pending(qint32 number, const QString& text, const QString& location)
{
    return {number, text, location};
}

QString crLfLines(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

} // namespace

class tst_frmErro : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestPlaces> m_places;
    std::unique_ptr<test::ScriptedUserInterface::Installation> m_ui;
    QStringList m_edited; // texts handed to the editor
    EditorLauncher::Launcher m_realLauncher;

private slots:
    void initTestCase()
    {
        m_places = std::make_unique<test::TestPlaces>(QStringLiteral("KALMOR"));
        m_realLauncher = EditorLauncher::setLauncher([this](const QString& text) {
            m_edited << text;
            return true;
        });
    }
    void cleanupTestCase()
    {
        EditorLauncher::setLauncher(m_realLauncher);
        Clock::setFixedNow({});
        m_places.reset();
    }
    void init()
    {
        m_ui = std::make_unique<test::ScriptedUserInterface::Installation>();
        m_edited.clear();
        resetSession();
    }
    void cleanup()
    {
        // A failing handler would have reported through a box nobody expected.
        QVERIFY2((*m_ui)->unexpected().isEmpty(), qPrintable((*m_ui)->shown().value(0).describe()));
        m_ui.reset();
    }

    // Guards against showing the wrong line as the short text, or losing part of the
    // message or the location in the details.
    void errorTextSplit_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("simple");
        QTest::addColumn<QString>("details");

        QTest::newRow("no code") << 13 << QStringLiteral("Tipos incompatíveis") << "ReplaceString"
                                 << QStringLiteral("Tipos incompatíveis")
                                 << QStringLiteral("Erro 13: Tipos incompatíveis\nReplaceString");
        QTest::newRow("words before the code, no line feed")
            << 440 << "Falha ao gravar ORA-00001: unique constraint (OBR.PK) violated" << "KALMOR_Insert"
            << "ORA-00001: unique constraint (OBR.PK) violated"
            << "Falha ao gravar \nORA-00001: unique constraint (OBR.PK) violated\nKALMOR_Insert";
        QTest::newRow("code line then more lines")
            << 440 << "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'X' must be declared"
            << "SELECT X FROM DUAL" << "ORA-06550: line 1, column 7:"
            << "\nORA-06550: line 1, column 7:\nPLS-00201: identifier 'X' must be declared\nSELECT X FROM DUAL";
        QTest::newRow("code line ended by CR LF")
            << 440 << "ORA-00942: table or view does not exist\r\nmore" << "loc"
            << "ORA-00942: table or view does not exist"
            << "\nORA-00942: table or view does not exist\nmore\nloc";
        QTest::newRow("lower-case code is no code") << 5 << "ora-1 falhou" << "loc" << "ora-1 falhou"
                                                    << "Erro 5: ora-1 falhou\nloc";
        QTest::newRow("empty location") << 91 << "Objeto não definido" << "" << QStringLiteral("Objeto não definido")
                                        << QStringLiteral("Erro 91: Objeto não definido\n");
    }
    void errorTextSplit()
    {
        QFETCH(int, number);
        QFETCH(QString, text);
        QFETCH(QString, location);
        QFETCH(QString, simple);
        QFETCH(QString, details);
        frmErro w(pending(number, text, location));
        QCOMPARE(w.txtSimples->text(), simple);
        QCOMPARE(w.txtCompleto->toPlainText(), details);
    }

    // Guards against details a little under 32,767 characters with many line feeds
    // overflowing while their line feeds become pairs: a second stop window for
    // "ReplaceString" and the details lost, in the window and in the support report.
    void longDetailsKeptWhole()
    {
        QString text;
        while (text.size() < 32000)
            text += QStringLiteral("linha 123\n");
        frmErro w(pending(13, text, QStringLiteral("loc")));
        QVERIFY((*m_ui)->shown().isEmpty());
        QCOMPARE(w.txtCompleto->toPlainText(), QStringLiteral("Erro 13: ") + text + QStringLiteral("\nloc"));
        w.cmdClipboard_Click();
        QCOMPARE(m_edited.size(), 1);
        QVERIFY(m_edited.first().contains(QStringLiteral("Erro 13: ")
                                          + QString(text).replace(u'\n', QStringLiteral("\r\n"))
                                          + QStringLiteral("\r\nloc\r\n")));
        QVERIFY((*m_ui)->shown().isEmpty());
    }

    // Guards against the details toggle leaving the window at a wrong height or with the
    // report button showing while the details are closed. The heights are outer heights,
    // title bar and borders included: the inside is smaller by the frame the platform
    // reports (the offscreen platform draws a frame of 2 pixels on every side; a window
    // manager frames the window a moment after it is shown).
    void detailsToggle()
    {
        frmErro w(pending(13, QStringLiteral("Tipos incompatíveis"), QStringLiteral("loc")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY2(w.frameGeometry().size() != w.size(), "the platform reports no window frame to count");
        QCOMPARE(w.windowTitle(), QStringLiteral("Parada do Sistema"));
        QCOMPARE(w.cmdFecha->text(), QStringLiteral("Fecha"));
        QVERIFY(w.cmdClipboard->text().isEmpty());
        QVERIFY(!w.Picture1->pixmap().isNull());

        const QSize collapsed = Twips::toPixels(QSize(6030, 1820));
        const QSize expanded = Twips::toPixels(QSize(6030, 4035));
        const QPoint position = w.pos();
        QTRY_COMPARE(w.frameGeometry().size(), collapsed);
        QCOMPARE(w.cmdDet->text(), QStringLiteral("Detalhes >>"));
        QVERIFY(!w.cmdClipboard->isVisible());
        QVERIFY(!w.Panel3D1->isVisible());

        QTest::mouseClick(w.cmdDet, Qt::LeftButton);
        QTRY_COMPARE(w.frameGeometry().size(), expanded);
        QCOMPARE(w.cmdDet->text(), QStringLiteral("Detalhes <<"));
        QVERIFY(w.cmdClipboard->isVisible());
        QVERIFY(w.txtCompleto->isVisible());
        QVERIFY(w.Panel3D1->geometry().bottom() < w.height());

        QTest::mouseClick(w.cmdDet, Qt::LeftButton);
        QTRY_COMPARE(w.frameGeometry().size(), collapsed);
        QCOMPARE(w.cmdDet->text(), QStringLiteral("Detalhes >>"));
        QVERIFY(!w.cmdClipboard->isVisible());
        // Placed for the tall window, so opening the details never moves it.
        QCOMPARE(w.pos(), position);
        const QRect screen = Twips::fromPixels(QGuiApplication::primaryScreen()->geometry());
        QCOMPARE(w.y(), Twips::toPixelsY((screen.height() - 4335) / 2));

        QTest::mouseClick(w.cmdFecha, Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }

    // Guards against the busy pointer staying on while the user reads the error.
    void loadClosesOneBusySection()
    {
        ResetHourglass();
        PushHourglass();
        PushHourglass();
        frmErro w(pending(13, QStringLiteral("x"), QStringLiteral("loc")));
        QCOMPARE(HourglassDepth(), 1);
        ResetHourglass();
    }

    // Guards against a wrong or incomplete support report: exact lines, CR LF ends, the
    // location block only when there is a location, and the body alone left on the
    // clipboard after the editor got the whole report.
    void supportReport_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("locationLines");
        QTest::newRow("with location") << "KALMOR_Insert" << QStringList{kRule, "KALMOR_Insert"};
        QTest::newRow("without location") << "" << QStringList{};
    }
    void supportReport()
    {
        QFETCH(QString, location);
        QFETCH(QStringList, locationLines);
        Clock::setFixedNow(QDateTime(QDate(2000, 6, 8), QTime(14, 5, 33)));
        session().SessionUser.Code = QStringLiteral("ANA");
        WriteConfig(QStringLiteral("SupportFax"), QStringLiteral("0800 000"));

        frmErro w(pending(440, QStringLiteral("Falha ORA-00001: unique constraint\nlinha 2"), location));
        w.show();
        QTest::mouseClick(w.cmdDet, Qt::LeftButton);
        QTest::mouseClick(w.cmdClipboard, Qt::LeftButton);

        const QString cover = crLfLines({QString(24, u'*') + QStringLiteral(" TRANSMISSÃO DE TELEFAX ") + QString(23, u'*'),
                                         QStringLiteral("De  : "),
                                         QStringLiteral("Para: Tarvisk Rizazoze - SUPORTE TÉCNICO"),
                                         QStringLiteral("Fax : 0800 000"), kRule, QString()});
        QStringList bodyLines{kRule, QStringLiteral("Parada no sistema ocorrida em 08/jun/00 às 14:05:33"),
                              QStringLiteral("Código interno: KALMOR"), QStringLiteral("Usuário: ANA")};
        bodyLines << locationLines << kRule << QStringLiteral("Falha ")
                  << QStringLiteral("ORA-00001: unique constraint") << QStringLiteral("linha 2")
                  << location << kRule;
        const QString body = crLfLines(bodyLines);

        QCOMPARE(m_edited.size(), 1);
        QCOMPARE(m_edited.first(), cover + body);
        QCOMPARE(cover.split(QStringLiteral("\r\n")).first().size(), 71);
        QCOMPARE(Clipboard::clipboardText(), body);
    }

    // Guards against an editor that cannot start taking the report away or ending the
    // program: the body still reaches the clipboard and nothing is reported.
    void editorFailureIgnored()
    {
        const auto previous = EditorLauncher::setLauncher([](const QString&) -> bool {
            throw std::runtime_error("no editor");
        });
        Clipboard::setClipboardText(QString());
        frmErro w(pending(13, QStringLiteral("x"), QStringLiteral("loc")));
        w.show();
        QTest::mouseClick(w.cmdDet, Qt::LeftButton);
        QTest::mouseClick(w.cmdClipboard, Qt::LeftButton);
        EditorLauncher::setLauncher(previous);
        QVERIFY(Clipboard::clipboardText().startsWith(kRule + QStringLiteral("\r\nParada no sistema")));
        QVERIFY(w.isVisible());
    }

    // Guards against the details box turning the editable text into a different report:
    // what the user typed there goes into the report.
    void reportTakesEditedDetails()
    {
        frmErro w(pending(13, QStringLiteral("x"), QString()));
        w.txtCompleto->setPlainText(QStringLiteral("acrescentado pelo usuário"));
        w.cmdClipboard_Click();
        QCOMPARE(m_edited.size(), 1);
        QVERIFY(m_edited.first().contains(QStringLiteral("\r\nacrescentado pelo usuário\r\n") + kRule));
    }
};

QTEST_MAIN(tst_frmErro)
#include "tst_frmErro.moc"
