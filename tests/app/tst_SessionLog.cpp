// The session log: exact lines with a fixed clock and a Brazilian locale, runs appended,
// nothing written without LOG, and passwords kept out of the file.

#include "app/SessionLog.h"
#include "platform/Places.h"
#include "util/Clock.h"
#include "util/VbError.h"

#include "TestPlaces.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

using namespace kalmor;

namespace {

QByteArray logBytes()
{
    QFile file(Places::programFilePath(SessionLogFileName()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QDateTime kMorning(QDate(2024, 3, 5), QTime(14, 7, 9, 570));

} // namespace

class TestSessionLog : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<kalmor::test::TestPlaces> places;

private slots:
    void init()
    {
        places = std::make_unique<kalmor::test::TestPlaces>(QStringLiteral("KALMOR"));
        Clock::setFixedNow(kMorning);
    }

    void cleanup()
    {
        CloseSessionLog();
        Clock::setFixedNow(QDateTime());
        places.reset();
    }

    void linesAreExact()
    {
        // Guards against a wrong line format, timer, stamp, code page or line end.
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
        OpenSessionLog(SessionLogFileName(), true);
        QVERIFY(SessionLogOn());
        WriteSessionLog(SessionLogStamp() + QStringLiteral("Criando Conexão com OO4O - Inicio"));
        WriteSessionLog(QStringLiteral("ExecSql - select 1 from dual\nwhere 1 = 1"));
        CloseSessionLog();
        QVERIFY(!SessionLogOn());
        QCOMPARE(QFileInfo(places->programFolder() + QStringLiteral("/KALMOR.log")).exists(), true);
        QCOMPARE(logBytes(), QByteArray("(950829,57) - 05/03/24-14:07:09******* Inicio da Sessao ********\r\n"
                                        "(950829,57) - 05/03/24-14:07:09Criando Conex\xE3o com OO4O - Inicio\r\n"
                                        "(950829,57) - ExecSql - select 1 from dual\nwhere 1 = 1\r\n"
                                        "(950829,57) - 05/03/24-14:07:09********* Fim da Sessao *********\r\n"));
    }

    void runsAreAppended()
    {
        // Guards against a new run wiping out the lines of the earlier one.
        OpenSessionLog(SessionLogFileName(), true);
        WriteSessionLog(QStringLiteral("primeira"));
        CloseSessionLog();
        Clock::setFixedNow(kMorning.addDays(1).addSecs(60));
        OpenSessionLog(SessionLogFileName(), true);
        WriteSessionLog(QStringLiteral("segunda"));
        CloseSessionLog();
        const QList<QByteArray> lines = logBytes().split('\n');
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.at(0), QByteArray("(950829,57) - 05/03/24-14:07:09******* Inicio da Sessao ********\r"));
        QCOMPARE(lines.at(1), QByteArray("(950829,57) - primeira\r"));
        QCOMPARE(lines.at(2), QByteArray("(950829,57) - 05/03/24-14:07:09********* Fim da Sessao *********\r"));
        QCOMPARE(lines.at(3), QByteArray("(950889,57) - 06/03/24-14:08:09******* Inicio da Sessao ********\r"));
        QCOMPARE(lines.at(4), QByteArray("(950889,57) - segunda\r"));
        QCOMPARE(lines.at(6), QByteArray());
    }

    void offWritesNothing()
    {
        // Guards against a log file appearing on a run without LOG=S.
        OpenSessionLog(SessionLogFileName(), false);
        QVERIFY(!SessionLogOn());
        WriteSessionLog(QStringLiteral("ExecSql - select 1 from dual"));
        CloseSessionLog();
        QVERIFY(!QFile::exists(Places::programFilePath(SessionLogFileName())));
        QVERIFY(QDir(places->programFolder()).isEmpty());
    }

    void unwritableFolderFailsToTheCaller()
    {
        // Guards against a log that silently writes nothing, or a crash, when the file
        // cannot be opened.
        Places::setProgramFolder(places->path(QStringLiteral("nao-existe")));
        try {
            OpenSessionLog(SessionLogFileName(), true);
            QFAIL("no failure");
        } catch (const VbError& error) {
            QCOMPARE(error.number(), 75);
        }
        QVERIFY(!SessionLogOn());
        WriteSessionLog(QStringLiteral("nada"));
    }

    void timer_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Brazil") << QTime(14, 7, 9, 570) << "pt_BR" << "950829,57";
        QTest::newRow("dot separator") << QTime(14, 7, 9, 570) << "en_US" << "950829.57";
        QTest::newRow("two decimals kept") << QTime(0, 0, 1, 0) << "pt_BR" << "91,00";
        QTest::newRow("rounded to hundredths") << QTime(0, 0, 1, 5) << "pt_BR" << "91,01";
        QTest::newRow("end of day") << QTime(23, 59, 59, 999) << "C" << "986400.00";
    }

    void timer()
    {
        // Guards against a timer that drops the literal 9, the decimals or the regional
        // decimal separator.
        QFETCH(QTime, time);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(SessionLogTimer(time, QLocale(locale)), expected);
    }

    void logNeverHoldsThePassword()
    {
        // Guards against a writer that bypasses the masking.
        OpenSessionLog(SessionLogFileName(), true);
        WriteSessionLog(QStringLiteral("ExecSql - BEGIN TVK_CONECTA_USUARIO('DEMO','s3cr3t', 'TARVIS', '', '', 'PC01');END;"));
        CloseSessionLog();
        const QByteArray bytes = logBytes();
        QVERIFY(bytes.contains("TVK_CONECTA_USUARIO('DEMO','"));
        QVERIFY(!bytes.contains("s3cr3t"));
    }
};

int main(int argc, char** argv)
{
    // The computer's regional settings decide the timer's decimal separator: pin a
    // Brazilian locale before Qt reads it.
    qputenv("LC_ALL", "pt_BR.UTF-8");
    qputenv("LANG", "pt_BR.UTF-8");
    QApplication app(argc, argv);
    TestSessionLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SessionLog.moc"
