#include "app/TextScramble.h"

#include "platform/Codepage.h"

#include <QTest>

using namespace kalmor;
namespace TS = kalmor::TextScramble;

namespace {

QString allCodes()
{
    QString text;
    for (int code = 1; code < 256; ++code)
        text.append(Codepage::charOf(code));
    return text;
}

bool onlyStorableCharacters(const QString& scrambled)
{
    for (const QChar c : scrambled) {
        const int code = Codepage::codeOf(c);
        const bool inBand = code >= TS::kBandLow && code < TS::kBandHigh;
        if (!(inBand || c == TS::escapeCharacter()) || c == QLatin1Char(' ') || c == QLatin1Char('/'))
            return false;
    }
    return true;
}

} // namespace

class tst_TextScramble : public QObject {
    Q_OBJECT
private slots:
    void knownScrambles_data();
    void knownScrambles();
    void everyCodeRoundTripsWithEverySeed();
    void seedCharacterPlace_data();
    void seedCharacterPlace();
    void charactersWithoutACode();
    void damagedTextsDoNotFail_data();
    void damagedTextsDoNotFail();
};

void tst_TextScramble::knownScrambles_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("seed");
    QTest::addColumn<QString>("scrambled");
    QTest::newRow("empty") << "" << 5 << "";
    QTest::newRow("in band") << "A" << 1 << "B";
    QTest::newRow("escaped sum") << "AB" << 1 << "B~84";
    QTest::newRow("password seed") << "senha" << int(TS::kPasswordSeed) << "~98~?=k~=34";
    QTest::newRow("seed taken mod 256") << "A" << 257 << "B";
}

void tst_TextScramble::knownScrambles()
{
    // Guards against a change of the shared constants or the running sum (stored texts unreadable).
    QFETCH(QString, plain);
    QFETCH(int, seed);
    QFETCH(QString, scrambled);
    QCOMPARE(ScrambleText(plain, seed), scrambled);
}

void tst_TextScramble::everyCodeRoundTripsWithEverySeed()
{
    // Guards against a code or seed that does not come back, or a blank or slash in scrambled text.
    const QString all = allCodes();
    for (int seed = TS::kOwnSeedFirst; seed <= TS::kOwnSeedLast; ++seed) {
        const QString carried = ScrambleCarryingSeed(all, seed);
        QVERIFY2(onlyStorableCharacters(carried), qPrintable(carried));
        QCOMPARE(UnscrambleText(carried), all);
        for (int code = 1; code < 256; ++code) {
            const QString one(Codepage::charOf(code));
            const QString shortText = ScrambleCarryingSeed(one, seed);
            QVERIFY(onlyStorableCharacters(shortText));
            QVERIFY2(UnscrambleText(shortText) == one,
                     qPrintable(QStringLiteral("code %1 seed %2").arg(code).arg(seed)));
        }
    }
}

void tst_TextScramble::seedCharacterPlace_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("carried");
    // With seed 1 the running sums of "A", 0x01, 0x01, 0x01 are 'B', 'C', 'D', 'E'; the
    // seed character of seed 1 is '1'.
    QTest::newRow("3 code characters: seed last") << QStringLiteral("A\x01\x01") << "BCD1";
    QTest::newRow("4 code characters: seed fourth") << QStringLiteral("A\x01\x01\x01") << "BCD1E";
    QTest::newRow("one escaped character") << QStringLiteral("é") << "~>:1";
    QTest::newRow("empty") << "" << "1";
}

void tst_TextScramble::seedCharacterPlace()
{
    // Guards against the seed character being put or sought in the wrong place at the 4/5 boundary.
    QFETCH(QString, plain);
    QFETCH(QString, carried);
    QCOMPARE(ScrambleCarryingSeed(plain, 1), carried);
    QCOMPARE(UnscrambleText(carried), plain);
    // Out-of-range seeds are brought into 1..60 and still read back.
    QCOMPARE(UnscrambleText(ScrambleCarryingSeed(plain, 61)), plain);
    QCOMPARE(UnscrambleText(ScrambleCarryingSeed(plain, -5)), plain);
}

void tst_TextScramble::charactersWithoutACode()
{
    // Guards against characters the code page lacks breaking the running sum (each becomes one '?').
    const QString plain = QString::fromUcs4(U"ação\u4E2D\U0001F600ok");
    const QString back = UnscrambleText(ScrambleCarryingSeed(plain, 7));
    QCOMPARE(back, QStringLiteral("ação??ok"));
    QCOMPARE(ScrambleText(plain, TS::kPasswordSeed),
             ScrambleText(QStringLiteral("ação??ok"), TS::kPasswordSeed));
}

void tst_TextScramble::damagedTextsDoNotFail_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("one character") << "x";
    QTest::newRow("cut escape pair") << "abc1~8";
    QTest::newRow("escape only") << "~~~~~";
    QTest::newRow("outside the band") << "    //// ";
    QTest::newRow("zero characters") << QString(6, QChar(u'\0'));
    QTest::newRow("non-Latin") << QStringLiteral("Привет, мир");
    QTest::newRow("long") << QString(100000, QLatin1Char('~'));
}

void tst_TextScramble::damagedTextsDoNotFail()
{
    // Guards against a crash or a hang on texts that were never scrambled or were damaged.
    QFETCH(QString, text);
    const QString plain = UnscrambleText(text);
    QVERIFY(plain.size() <= text.size());
    QVERIFY(ScrambleText(text, 3).size() >= text.size());
}

QTEST_APPLESS_MAIN(tst_TextScramble)
#include "tst_TextScramble.moc"
