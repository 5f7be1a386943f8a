#include "platform/Codepage.h"

#include <QStringDecoder>
#include <QTest>

using namespace kalmor;

class tst_Codepage : public QObject {
    Q_OBJECT
private slots:
    void portugueseTextRoundTrips_data();
    void portugueseTextRoundTrips();
    void everyCodeHasOneCharacter();
    void agreesWithIcuWhereAvailable();
    void charactersOutsideTheCodePage();
};

void tst_Codepage::portugueseTextRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("accents") << QStringLiteral("Obrigações por Estabelecimento")
                             << QByteArray("Obriga\xE7\xF5" "es por Estabelecimento");
    QTest::newRow("capitals") << QStringLiteral("ÁÉÍÓÚ ÂÊÔ ÃÕ Ç À")
                              << QByteArray("\xC1\xC9\xCD\xD3\xDA \xC2\xCA\xD4 \xC3\xD5 \xC7 \xC0");
    QTest::newRow("high table") << QStringLiteral("€ “aspas” – — … ™ Œ ž")
                                << QByteArray("\x80 \x93" "aspas\x94 \x96 \x97 \x85 \x99 \x8C \x9E");
    QTest::newRow("empty") << QString() << QByteArray();
}

void tst_Codepage::portugueseTextRoundTrips()
{
    // Guards against a wrong mapping of accented Portuguese or the 0x80..0x9F block in files.
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Codepage::toWindows1252(text), bytes);
    QCOMPARE(Codepage::fromWindows1252(bytes), text);
}

void tst_Codepage::everyCodeHasOneCharacter()
{
    // Guards against two codes sharing a character, which would corrupt scrambled texts.
    for (int code = 0; code < 256; ++code)
        QCOMPARE(Codepage::codeOf(Codepage::charOf(code)), code);
}

void tst_Codepage::agreesWithIcuWhereAvailable()
{
    // Guards against a typing slip in the hand-written table (checked against ICU).
    QStringDecoder icu("windows-1252");
    if (!icu.isValid())
        QSKIP("this Qt build has no named code pages");
    QByteArray all;
    for (int code = 1; code < 256; ++code)
        all.append(char(code));
    QCOMPARE(Codepage::fromWindows1252(all), QString(icu.decode(all)));
}

void tst_Codepage::charactersOutsideTheCodePage()
{
    // Guards against characters without a code being dropped, doubled or mapped to a code.
    QCOMPARE(Codepage::toWindows1252(QStringLiteral("a\u0101b\u4E2Dc")), QByteArray("a?b?c"));
    QCOMPARE(Codepage::toWindows1252(QString::fromUcs4(U"x\U0001F600y")), QByteArray("x?y"));
    QCOMPARE(Codepage::codeOf(QChar(0x0101)), -1);
    QCOMPARE(Codepage::codeOf(QChar(0x0085)), -1); // 0x85 is the ellipsis, not this control
    QCOMPARE(Codepage::charOf(300), QChar(u'?'));
}

QTEST_APPLESS_MAIN(tst_Codepage)
#include "tst_Codepage.moc"
