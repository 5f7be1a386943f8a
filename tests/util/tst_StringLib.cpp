/*
 * Checks the text helpers against data-driven rows: case-insensitive ReplaceString, parameter
 * lookup in a text and on the command line, empty and blank tests on QVariant values, and
 * TrimAtNull. One ScriptedUserInterface installation records everything the code under test shows.
 * After each test, cleanup fails on anything unexpected, then clears the recording and empties the
 * command line. Overflow rows call acknowledge on the interface before the call that must report
 * the error. They then check that exactly one UnexpectedError was shown, with its location and
 * error number.
 */
#include "util/CommandLine.h"
#include "util/CommandParameter.h"
#include "util/StringLib.h"
#include "util/UnexpectedError.h"

#include "ScriptedUserInterface.h"

#include <QTest>

using namespace kalmor;
using kalmor::test::ScriptedUserInterface;

namespace {

// A text of `length` characters with `marker` written at 1-based position `position`.
QString textWithMarkerAt(qsizetype position, const QString& marker, qsizetype length)
{
    // The text is filled with dots so that no character can match a search or a parameter by
    // accident. The position is 1-based, so it is shifted by one; for example, position 3, marker
    // "X" and length 5 give "..X..". Callers keep the marker inside the length.
    QString text(length, QLatin1Char('.'));
    text.replace(position - 1, marker.size(), marker);
    return text;
}

} // namespace

class tst_StringLib : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void replaceString_data();
    void replaceString();
    void replaceStringReportsOverflow_data();
    void replaceStringReportsOverflow();
    void parameterInText_data();
    void parameterInText();
    void parameterReportsOverflow_data();
    void parameterReportsOverflow();
    void commandLineParameters();
    void emptyAndBlankValues_data();
    void emptyAndBlankValues();
    void trimAtNull_data();
    void trimAtNull();

private:
    // Shared by every slot, so what one test shows would leak into the next if cleanup did not
    // clear it.
    ScriptedUserInterface::Installation m_ui;
};

// QTest runs this after every test function and every data row, so each row starts with an empty
// recording and an empty command line.
void tst_StringLib::cleanup()
{
    // Each description is printed before the check so that a failure shows what was reported, not
    // just that something was.
    for (const auto& thing : m_ui->unexpected())
        qWarning() << thing.describe();
    QVERIFY(m_ui->unexpected().isEmpty());
    m_ui->clear();
    // Without this, the line set by commandLineParameters would still be there for any later test
    // that reads the command line.
    CommandLine::setText(QString());
}

void tst_StringLib::replaceString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("case ignored") << "Abc abc" << "ABC" << "x" << "x x";
    QTest::newRow("same as replacement") << "Abc abc" << "abc" << "abc" << "Abc abc";
    QTest::newRow("empty search") << "Abc" << "" << "x" << "Abc";
    QTest::newRow("null search") << "Abc" << QString() << "x" << "Abc";
    QTest::newRow("empty text") << "" << "a" << "b" << "";
    QTest::newRow("accents ignore case") << QStringLiteral("AÇÃO ação") << QStringLiteral("ação")
                                         << "x" << "x x";
    // Every pass searches from the start, so occurrences formed by a replacement are
    // replaced too.
    QTest::newRow("formed by a replacement") << "aabb" << "ab" << "" << "";
    // Traced: the first pass turns "xaab" into "xab", where a new "ab" spans the old seam, and the
    // next pass gives "xb".
    QTest::newRow("formed at the seam") << "xaab" << "ab" << "b" << "xb";
    // A replacement holding the search text must end instead of looping.
    QTest::newRow("replacement holds search") << "a-b-c" << "-" << "--" << "a--b--c";
    // The replacement equals the search apart from case. Because matching ignores case, it must
    // still end, and the result is "bANANa".
    QTest::newRow("differs only in case") << "banana" << "an" << "AN" << "bANANa";
    // The replacement contains the search text, so this is the line-break form of the looping case
    // above.
    QTest::newRow("two-pass line breaks") << "a\nb\nc" << "\n" << "\r\n" << "a\r\nb\r\nc";
    QTest::newRow("non-Latin") << QStringLiteral("Привет мир") << QStringLiteral("МИР")
                               << QStringLiteral("世界") << QStringLiteral("Привет 世界");
    // The length is given explicitly so that the zero characters stay in the string. Zero is then
    // searched like any other character.
    QTest::newRow("zero characters") << QString::fromUtf16(u"a\0b\0", 4) << QString(QChar(u'\0'))
                                     << "." << "a.b.";
}

void tst_StringLib::replaceString()
{
    // Guards against wrong results, missed case-folded matches, or a hang on a self-matching replacement.
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceString(text, search, replacement), expected);
    QVERIFY(m_ui->shown().isEmpty());
}

void tst_StringLib::replaceStringReportsOverflow_data()
{
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<bool>("overflow");
    // The last 1-based position still accepted is 32767. One past it must be reported as an
    // overflow.
    QTest::newRow("at 32767") << qsizetype(32767) << false;
    QTest::newRow("at 32768") << qsizetype(32768) << true;
    QTest::newRow("far beyond") << qsizetype(100000) << true;
}

void tst_StringLib::replaceStringReportsOverflow()
{
    // Guards against texts processed past the 16-bit limit, or the overflow going unreported.
    QFETCH(qsizetype, position);
    QFETCH(bool, overflow);
    // The marker is upper-case "X" while the search is "x", so the only match is the case-folded
    // one at the boundary position.
    const QString text = textWithMarkerAt(position, QStringLiteral("X"), position + 10);
    // This is armed only on overflow rows, because those are the only rows where an error is
    // expected to be shown.
    if (overflow)
        m_ui->acknowledge();
    const QString result = ReplaceString(text, QStringLiteral("x"), QStringLiteral("y"));
    if (!overflow) {
        QCOMPARE(result, textWithMarkerAt(position, QStringLiteral("y"), position + 10));
        QVERIFY(m_ui->shown().isEmpty());
        return;
    }
    // On overflow the result is empty rather than partial. The error appears once, with location,
    // number 6 and description, and LastErrorLocation records the same location.
    QCOMPARE(result, QString());
    QCOMPARE(m_ui->shown().size(), 1);
    QCOMPARE(m_ui->last().kind, kalmor::test::ShownThing::UnexpectedError);
    QCOMPARE(m_ui->last().unexpectedError.location, QStringLiteral("ReplaceString"));
    QCOMPARE(m_ui->last().unexpectedError.errorNumber, 6);
    QCOMPARE(m_ui->last().unexpectedError.description, QStringLiteral("Estouro"));
    QCOMPARE(LastErrorLocation(), QStringLiteral("ReplaceString"));
}

void tst_StringLib::parameterInText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("name case ignored") << "U" << "/u=scott /I=ana" << "scott";
    QTest::newRow("value at the end") << "I" << "/U=scott /I=ana" << "ana";
    QTest::newRow("first occurrence wins") << "U" << "/U=a /U=b" << "a";
    QTest::newRow("absent") << "SEG" << "/U=scott" << "";
    QTest::newRow("empty value") << "U" << "/U= /I=ana" << "";
    // An empty name finds nothing, even though "/=" occurs in the text.
    QTest::newRow("empty name") << "" << "/=x" << "";
    // "/ID=7" must not match I, so the name has to be followed by "=".
    QTest::newRow("prefix of another name") << "I" << "/ID=7 /I=ana" << "ana";
    QTest::newRow("empty text") << "U" << "" << "";
    QTest::newRow("non-Latin") << QStringLiteral("Ú") << QStringLiteral("/ú=日本 x")
                               << QStringLiteral("日本");
}

void tst_StringLib::parameterInText()
{
    // Guards against a wrong value boundary or a case-sensitive parameter name.
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(LeParametroEmString(name, text), expected);
}

void tst_StringLib::parameterReportsOverflow_data()
{
    QTest::addColumn<QString>("text");
    // The name itself starts at 1-based 32768, just past the limit.
    QTest::newRow("name beyond 32767") << textWithMarkerAt(32768, QStringLiteral("/U=v"), 40000);
    // Here the name is found at the start, but the blank that ends its 40000-character value lies
    // past the limit. The value must come back empty, not cut short.
    QTest::newRow("blank beyond 32767")
        << QStringLiteral("/U=") + QString(40000, QLatin1Char('v')) + QStringLiteral(" /I=x");
}

void tst_StringLib::parameterReportsOverflow()
{
    // Guards against the overflow on long texts escaping unreported or giving a partial value.
    QFETCH(QString, text);
    m_ui->acknowledge();
    QCOMPARE(LeParametroEmString(QStringLiteral("U"), text), QString());
    QCOMPARE(m_ui->shown().size(), 1);
    QCOMPARE(m_ui->last().unexpectedError.location, QStringLiteral("LeParametroEmString"));
    QCOMPARE(m_ui->last().unexpectedError.errorNumber, 6);
}

void tst_StringLib::commandLineParameters()
{
    // Guards against reading anything but the program's line, or failing on a long line.
    CommandLine::setText(QStringLiteral("/seg=1 /U=scott/tiger@orcl /MNU=S"));
    QCOMPARE(ReadCommandLineParameter(QStringLiteral("SEG")), QStringLiteral("1"));
    QCOMPARE(GetCommandParameter(QStringLiteral("u")), QStringLiteral("scott/tiger@orcl"));
    QCOMPARE(GetCommandParameter(QStringLiteral("MNU")), QStringLiteral("S"));
    QCOMPARE(GetCommandParameter(QStringLiteral("T")), QString());

    // Unlike LeParametroEmString, GetCommandParameter must find a name past 40000 characters and
    // show nothing.
    CommandLine::setText(QString(40000, QLatin1Char('.')) + QStringLiteral(" /T=9"));
    QCOMPARE(GetCommandParameter(QStringLiteral("T")), QStringLiteral("9"));
    QVERIFY(m_ui->shown().isEmpty());
}

void tst_StringLib::emptyAndBlankValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("blank");
    QTest::newRow("invalid") << QVariant() << true << true;
    // A null QVariant typed as QString counts as empty, just like an invalid one.
    QTest::newRow("typed null") << QVariant(QMetaType(QMetaType::QString)) << true << true;
    QTest::newRow("null text") << QVariant(QString()) << true << true;
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << true << true;
    QTest::newRow("blanks") << QVariant(QStringLiteral("   ")) << false << true;
    // Only spaces count as blank, so a tab is neither empty nor blank.
    QTest::newRow("tab is not a blank") << QVariant(QStringLiteral("\t")) << false << false;
    QTest::newRow("text") << QVariant(QStringLiteral(" a ")) << false << false;
    // A number is never empty, even when it is zero.
    QTest::newRow("zero") << QVariant(0) << false << false;
}

void tst_StringLib::emptyAndBlankValues()
{
    // Guards against blanks counting as empty (or not as blank), and numbers as empty.
    QFETCH(QVariant, value);
    QFETCH(bool, empty);
    QFETCH(bool, blank);
    const QVariant fallback(QStringLiteral("default"));
    // An empty value is swapped for the fallback, and any other value comes back unchanged.
    QCOMPARE(DefaultIfEmpty(value, fallback), empty ? fallback : value);
    QCOMPARE(IsBlank(value), blank);
}

void tst_StringLib::trimAtNull_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The explicit length of 14 keeps the characters after the zeros. The text is cut at the first
    // zero and then trimmed, giving "scott".
    QTest::newRow("buffer tail") << QString::fromUtf16(u"  scott \0\0junk", 14) << "scott";
    QTest::newRow("starts with zero") << QString::fromUtf16(u"\0abc", 4) << "";
    QTest::newRow("no zero") << "  ana  " << "ana";
    QTest::newRow("only blanks") << "   " << "";
    QTest::newRow("empty") << "" << "";
}

void tst_StringLib::trimAtNull()
{
    // Guards against text after the first zero character leaking into user names.
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TrimAtNull(text), expected);
}

// No QApplication is created, so these helpers are exercised without a GUI application.
QTEST_APPLESS_MAIN(tst_StringLib)
#include "tst_StringLib.moc"
