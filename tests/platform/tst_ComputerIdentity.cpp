/*
 * Checks how GetComputerNameText and GetWorkstationDomain clean up the system's answers.
 * ComputerIdentity::setFixedAnswers replaces those answers for the data-driven cases, and cleanup
 * clears them after every slot, so realSystemAnswers, the last slot, queries the real machine.
 */
#include "platform/ComputerIdentity.h"

#include <QTest>

using namespace kalmor;

class tst_ComputerIdentity : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ComputerIdentity::clearFixedAnswers(); }
    void computerName_data();
    void computerName();
    void domain_data();
    void domain();
    void realSystemAnswers();
};

void tst_ComputerIdentity::computerName_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "ws01" << "ws01";
    // Trailing blanks and padding zeros are dropped.
    QTest::newRow("buffer tail") << QString::fromUtf16(u"ws01  \0\0\0", 9) << "ws01";
    // A zero inside the name is removed, not treated as the end of the name.
    QTest::newRow("zero inside") << QString::fromUtf16(u"ws\0" u"01", 5) << "ws01";
    // Only trailing blanks go; a leading blank stays.
    QTest::newRow("leading blank kept") << " ws01 " << " ws01";
    // The name is cut to 255 characters.
    QTest::newRow("longer than the buffer") << QString(300, QLatin1Char('h'))
                                            << QString(255, QLatin1Char('h'));
    QTest::newRow("empty") << "" << "";
}

void tst_ComputerIdentity::computerName()
{
    // Guards against buffer padding or overlong names reaching the user connection record.
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    ComputerIdentity::setFixedAnswers(raw);
    QCOMPARE(GetComputerNameText(), expected);
}

void tst_ComputerIdentity::domain_data()
{
    QTest::addColumn<QString>("fullHostName");
    QTest::addColumn<QString>("nis");
    QTest::addColumn<QString>("expected");
    // The domain is whatever follows the first dot of the full host name, with any trailing dot
    // removed; a leading dot yields nothing.
    QTest::newRow("dns domain") << "ws01.fiscal.example.com" << "nisdom" << "fiscal.example.com";
    QTest::newRow("trailing dot") << "ws01.example.com." << "" << "example.com";
    // Without a dot the NIS name is used, unless it is "(none)".
    QTest::newRow("nis fallback") << "ws01" << "nisdom" << "nisdom";
    QTest::newRow("nis none") << "ws01" << "(none)" << "";
    QTest::newRow("nothing") << "" << "" << "";
    QTest::newRow("dot only") << "." << "" << "";
    QTest::newRow("leading dot") << ".example.com" << "" << "";
}

void tst_ComputerIdentity::domain()
{
    // Guards against a host name, "(none)" or a bare dot being taken for a domain.
    QFETCH(QString, fullHostName);
    QFETCH(QString, nis);
    QFETCH(QString, expected);
    // The computer name is fixed, so only the host name and NIS answers vary between rows.
    ComputerIdentity::setFixedAnswers(QStringLiteral("ws01"), fullHostName, nis);
    QCOMPARE(GetWorkstationDomain(), expected);
}

void tst_ComputerIdentity::realSystemAnswers()
{
    // Guards against the system calls failing or padding their answers on this machine.
    const QString name = GetComputerNameText();
    QVERIFY(!name.isEmpty());
    QVERIFY(!name.contains(QChar(u'\0')));
    QVERIFY(!name.endsWith(QLatin1Char(' ')));
    const QString domain = GetWorkstationDomain();
    QVERIFY(!domain.contains(QChar(u'\0')));
    QVERIFY(domain != QStringLiteral("(none)"));
}

QTEST_APPLESS_MAIN(tst_ComputerIdentity)
#include "tst_ComputerIdentity.moc"
