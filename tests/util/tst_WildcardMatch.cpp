// The pick list's Filtrar keeps exactly the rows its pattern matches: a matcher that
// stops early, lets a star swallow too little or too much, or splits a character would
// hide rows or show wrong ones.

#include "util/WildcardMatch.h"

#include <QTest>

using namespace kalmor;

// Each row checks one rule of wildcardMatch. A star matches any run, including an empty one. A
// question mark matches exactly one character. Every other character matches only itself, with
// case compared exactly, and the pattern must cover the whole text.
class tst_WildcardMatch : public QObject {
    Q_OBJECT
private slots:
    void match_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // This single code point lies above the 16-bit range, so in a QString it takes two UTF-16
        // units. A question mark must consume both units as one character.
        const QString pairOfUnits = QString::fromUcs4(U"\U0001F600");
        struct Row { const char* name; QString pattern; QString text; bool expected; };
        // The retry rows fail if a star takes its first fit and never backs off. For example,
        // "*AB" on "AAB" needs the star to take one "A", not none.
        const Row rows[] = {
            {"literal, whole text", QStringLiteral("SP01"), QStringLiteral("SP01"), true},
            {"literal is no prefix match", QStringLiteral("SP"), QStringLiteral("SP01"), false},
            {"literal is no infix match", QStringLiteral("P0"), QStringLiteral("SP01"), false},
            {"star alone", QStringLiteral("*"), QStringLiteral("ANY TEXT"), true},
            {"star matches the empty text", QStringLiteral("*"), QString(), true},
            {"empty pattern, empty text", QString(), QString(), true},
            {"empty pattern, some text", QString(), QStringLiteral("A"), false},
            {"prefix", QStringLiteral("SP*"), QStringLiteral("SP01"), true},
            {"suffix", QStringLiteral("*01"), QStringLiteral("SP01"), true},
            {"suffix must end the text", QStringLiteral("*0"), QStringLiteral("SP01"), false},
            {"infix", QStringLiteral("*CAMP*"), QStringLiteral("FILIAL CAMPINAS"), true},
            {"star takes nothing", QStringLiteral("SP*01"), QStringLiteral("SP01"), true},
            {"star must back off and retry", QStringLiteral("*AB"), QStringLiteral("AAB"), true},
            {"retry past a false start", QStringLiteral("A*BC"), QStringLiteral("ABXBC"), true},
            {"two stars in order", QStringLiteral("*A*B*"), QStringLiteral("XXAYYBZZ"), true},
            {"two stars out of order", QStringLiteral("*B*A*"), QStringLiteral("XXAYYBZZ"), false},
            {"question mark, one character", QStringLiteral("SP0?"), QStringLiteral("SP01"), true},
            {"question mark is not none", QStringLiteral("SP01?"), QStringLiteral("SP01"), false},
            {"question mark is not two", QStringLiteral("SP?"), QStringLiteral("SP01"), false},
            {"question mark takes an accented letter", QStringLiteral("S?O"), QStringLiteral("SÃO"), true},
            {"question mark takes a pair of units as one", QStringLiteral("A?B"), QStringLiteral("A") + pairOfUnits + QStringLiteral("B"), true},
            {"star then question mark", QStringLiteral("*?"), QStringLiteral("A"), true},
            {"star then question mark needs one", QStringLiteral("*?"), QString(), false},
            {"trailing stars", QStringLiteral("AB**"), QStringLiteral("AB"), true},
            {"regular expression signs are plain", QStringLiteral("A.B(C)+[D]"), QStringLiteral("A.B(C)+[D]"), true},
            {"a dot is no wildcard", QStringLiteral("A.B"), QStringLiteral("AXB"), false},
            {"case is compared exactly", QStringLiteral("sp*"), QStringLiteral("SP01"), false},
            {"line breaks are characters", QStringLiteral("A?B*"), QStringLiteral("A\nB\nC"), true},
        };
        // Each table entry becomes one named QTest row, so a failure reports the row's name.
        for (const Row& row : rows)
            QTest::newRow(row.name) << row.pattern << row.text << row.expected;
    }
    void match()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        // Only the boolean result is compared, so these rows check whether a text matches, not
        // where the star split it.
        QCOMPARE(wildcardMatch(pattern, text), expected);
    }
};

// The matcher needs no application object, so none is created.
QTEST_APPLESS_MAIN(tst_WildcardMatch)
#include "tst_WildcardMatch.moc"
