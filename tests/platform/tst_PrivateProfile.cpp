/*
 * Tests reading and writing INI-style profile files. Section and key names match without regard to
 * case, and the first match wins. Names and values are trimmed, and reads are cut to the caller's
 * buffer. A write changes or adds one line and leaves every other byte as it was, in Windows-1252
 * with CR LF. Writes that would alter the file's structure, or cannot be encoded, are refused.
 * init writes kFixture into a fresh TestPlaces profile folder before each test, so every test
 * starts from the same bytes.
 */
#include "platform/PrivateProfile.h"

#include "TestPlaces.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace kalmor;

namespace {

// A profile file with two sections of the same name, a duplicate key, blanks around
// names and values, a comment, a line with LF alone and accented text.
const QByteArray kFixture =
    "; ajustes da biblioteca\r\n"
    "[General]\r\n"
    "  AutoCommit = 1  \r\n"
    "FK/KALMOR/OBRFIS_IDLovPos=1200,900,9795,3405\r\n"
    "autocommit=2\r\n"
    "Query=a=b\n"
    "\r\n"
    "[Descri\xE7\xE3o]\r\n"
    "Texto=Obriga\xE7\xF5" "es\r\n"
    "[GENERAL]\r\n"
    "Hidden=yes\r\n";

// Gives "<missing>" rather than an empty array, so a file that was never made cannot match an
// expected empty content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed QVERIFY here returns only from this helper; the failure is still recorded against
    // the running test.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class tst_PrivateProfile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsByTheSharedRules_data();
    void readsByTheSharedRules();
    void listsKeysWithinTheBuffer();
    void writeChangesOnlyItsLine_data();
    void writeChangesOnlyItsLine();
    void writeCreatesAFileInTheProfileFolder();
    void refusedWritesLeaveTheFileAlone_data();
    void refusedWritesLeaveTheFileAlone();
    void unusualValuesComeBackAsTheFileHoldsThem();

private:
    // Built anew by init for each test and dropped by cleanup, so no test sees another's files.
    std::unique_ptr<test::TestPlaces> m_places;
    QString m_file;
};

void tst_PrivateProfile::init()
{
    m_places = std::make_unique<test::TestPlaces>();
    // readsByTheSharedRules passes only the bare name "RURE.INI", which must resolve to this file
    // in the profile folder.
    m_file = QDir(m_places->profileFolder()).filePath(QStringLiteral("RURE.INI"));
    writeFile(m_file, kFixture);
}

void tst_PrivateProfile::cleanup() { m_places.reset(); }

void tst_PrivateProfile::readsByTheSharedRules_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("buffer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks trimmed") << "General" << "AutoCommit" << 256 << "1";
    // The later "autocommit=2" in the same section is ignored.
    QTest::newRow("case ignored, first key wins") << "general" << "AUTOCOMMIT" << 256 << "1";
    QTest::newRow("slashes and commas") << "General" << "FK/KALMOR/OBRFIS_IDLovPos" << 256
                                        << "1200,900,9795,3405";
    QTest::newRow("equals inside value") << "General" << "Query" << 256 << "a=b";
    // Hidden sits in the second section, [GENERAL]. Section names match without case, so only the
    // first section is searched.
    QTest::newRow("first section wins") << "General" << "Hidden" << 256 << "<default>";
    QTest::newRow("accented section and value") << QStringLiteral("DESCRIÇÃO") << "texto" << 256
                                                << QStringLiteral("Obrigações");
    // A buffer of 5 keeps 4 characters, "1200".
    QTest::newRow("cut to buffer - 1") << "General" << "FK/KALMOR/OBRFIS_IDLovPos" << 5 << "1200";
    QTest::newRow("missing key") << "General" << "Nothing" << 256 << "<default>";
    QTest::newRow("missing section") << "Other" << "AutoCommit" << 256 << "<default>";
    QTest::newRow("comment is no key") << "General" << "; ajustes da biblioteca" << 256
                                       << "<default>";
    QTest::newRow("empty key") << "General" << "" << 256 << "<default>";
    // A zero buffer gives an empty string, not the default.
    QTest::newRow("zero buffer") << "General" << "AutoCommit" << 0 << "";
}

void tst_PrivateProfile::readsByTheSharedRules()
{
    // Guards against reads that break the case, first-match, trimming or buffer rules.
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, buffer);
    QFETCH(QString, expected);
    // A name without a folder, in upper case, must still find the fixture in the profile folder.
    QCOMPARE(PrivateProfile::readText(QStringLiteral("rure.ini").toUpper(), section, key,
                                      QStringLiteral("<default>"), buffer),
             expected);
}

void tst_PrivateProfile::listsKeysWithinTheBuffer()
{
    // Guards against key lists that repeat names or overrun the caller's buffer.
    const QStringList all = {"AutoCommit", "FK/KALMOR/OBRFIS_IDLovPos", "Query"};
    // The duplicate autocommit appears once, with the spelling of its first line.
    QCOMPARE(PrivateProfile::readKeys(m_file, "general"), all);
    // "AutoCommit" + separator = 11, "FK/KALMOR/OBRFIS_IDLovPos" + separator = 26
    QCOMPARE(PrivateProfile::readKeys(m_file, "General", 38), all.mid(0, 2));
    // Two names take 37 characters. A buffer of 38 holds both, but 37 holds only the first.
    QCOMPARE(PrivateProfile::readKeys(m_file, "General", 37), all.mid(0, 1));
    QCOMPARE(PrivateProfile::readKeys(m_file, "Missing"), QStringList());
    // A file that does not exist gives an empty list, not an error.
    QCOMPARE(PrivateProfile::readKeys(m_places->path("none.ini"), "General"), QStringList());
}

void tst_PrivateProfile::writeChangesOnlyItsLine_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    QByteArray changed = kFixture;
    // The key keeps its spelling from the file, "AutoCommit", though the caller wrote
    // "autocommit". The blanks around the name and value are dropped.
    changed.replace("  AutoCommit = 1  \r\n", "AutoCommit=0\r\n");
    QTest::newRow("change first match") << "GENERAL" << "autocommit" << "0" << changed;

    QByteArray added = kFixture;
    // The new key goes after the section's last key line, with CR LF, though that line ends in LF
    // alone.
    added.replace("Query=a=b\n", "Query=a=b\nHintTimerDelay=500\r\n");
    QTest::newRow("add key inside its section") << "General" << "HintTimerDelay" << "500" << added;

    QByteArray accented = kFixture;
    // A missing section is added at the end of the file, after a blank line, with its names and
    // value in Windows-1252 bytes.
    accented.replace("Hidden=yes\r\n", "Hidden=yes\r\n\r\n[Op\xE7\xF5" "es]\r\nPosi\xE7\xE3o=\xC0 direita\r\n");
    QTest::newRow("add section") << QStringLiteral("Opções") << QStringLiteral("Posição")
                                 << QStringLiteral("À direita") << accented;
}

void tst_PrivateProfile::writeChangesOnlyItsLine()
{
    // Guards against a write that loses, reorders or re-encodes lines it did not change.
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    QVERIFY(PrivateProfile::writeText(m_file, section, key, value));
    QCOMPARE(readAll(m_file), expected);
    // What was written must read back through the same case-insensitive lookup.
    QCOMPARE(PrivateProfile::readText(m_file, section, key, QString()), value);
}

void tst_PrivateProfile::writeCreatesAFileInTheProfileFolder()
{
    // Guards against files outside the profile folder, not Windows-1252 with CR LF, or glued lines.
    QVERIFY(PrivateProfile::writeText("ORACLE.INI", "Oracle", "LOCAL", QStringLiteral("pão")));
    const QString path = QDir(m_places->profileFolder()).filePath("ORACLE.INI");
    QCOMPARE(readAll(path), QByteArray("[Oracle]\r\nLOCAL=p\xE3o\r\n"));

    // The last line has no line end, so the next write must add CR LF before appending.
    writeFile(path, "[Oracle]\r\nLOCAL=x");
    QVERIFY(PrivateProfile::writeText("ORACLE.INI", "Oracle", "Other", "y"));
    QCOMPARE(readAll(path), QByteArray("[Oracle]\r\nLOCAL=x\r\nOther=y\r\n"));
}

void tst_PrivateProfile::refusedWritesLeaveTheFileAlone_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Line breaks, "=" in a key, or "]" in a section would each make the file hold other sections
    // or keys than the ones written.
    QTest::newRow("value plants a section") << "General" << "A" << "1\r\n[Evil]\r\nX=1";
    QTest::newRow("key plants a line") << "General" << "A\nB" << "1";
    QTest::newRow("key with equals") << "General" << "A=B" << "1";
    QTest::newRow("section with bracket") << "Gen]eral" << "A" << "1";
    // A section name of blanks is empty once trimmed.
    QTest::newRow("empty section") << " " << "A" << "1";
    QTest::newRow("empty key") << "General" << "" << "1";
    // Windows-1252 has no code for these: written as "?", they would read back as another
    // text, and a key as another key.
    QTest::newRow("key outside the code page") << "General" << QStringLiteral("Ključ") << "1";
    QTest::newRow("value outside the code page") << "General" << "A" << QStringLiteral("Привет ação");
    QTest::newRow("section outside the code page") << QStringLiteral("Общий") << "A" << "1";
}

void tst_PrivateProfile::refusedWritesLeaveTheFileAlone()
{
    // Guards against input that rewrites the file's structure being written at all.
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QVERIFY(!PrivateProfile::writeText(m_file, section, key, value));
    // A refused write must leave the file byte for byte as kFixture.
    QCOMPARE(readAll(m_file), kFixture);
}

void tst_PrivateProfile::unusualValuesComeBackAsTheFileHoldsThem()
{
    // Guards against a crash or a damaged file on very long, accented or zero-character values.
    const QString longValue(40000, QLatin1Char('v'));
    QVERIFY(PrivateProfile::writeText(m_file, "Extra", "Long", longValue));
    // Without a buffer argument, only the first 255 characters come back, though all 40000 were
    // written.
    QCOMPARE(PrivateProfile::readText(m_file, "Extra", "Long", {}), longValue.left(255));
    // A buffer of 50000 returns the whole value.
    QCOMPARE(PrivateProfile::readText(m_file, "Extra", "Long", {}, 50000), longValue);
    QVERIFY(PrivateProfile::writeText(m_file, "Extra", QStringLiteral("Preço €"), QStringLiteral("ação “œ”")));
    // These characters exist in Windows-1252, so the write is accepted. The key still matches
    // without regard to case.
    QCOMPARE(PrivateProfile::readText(m_file, "Extra", QStringLiteral("PREÇO €"), {}), QStringLiteral("ação “œ”"));
    QVERIFY(PrivateProfile::writeText(m_file, "Extra", "Zero", QString::fromUtf16(u"ab\0cd", 5)));
    // The stored value ends at the NUL, so only "ab" comes back.
    QCOMPARE(PrivateProfile::readText(m_file, "Extra", "Zero", {}), QStringLiteral("ab"));
    // The Extra section was added after the fixture, which stays untouched as the file's first
    // bytes.
    QVERIFY(readAll(m_file).startsWith(kFixture));
}

QTEST_APPLESS_MAIN(tst_PrivateProfile)
#include "tst_PrivateProfile.moc"
