/*
 * Tests the ReadConfig/WriteConfig family against a fresh folder per slot: init creates TestPlaces
 * for program KALMOR, and cleanup destroys it after failing the slot if the scripted UI recorded
 * anything unexpected. Settings land as INI text in config/Plenvia/<program>.conf, one file per
 * executable name, and the program name serves as the default section. Refused addresses and
 * unusable stores are reported in message boxes titled with the routine's name, so those slots
 * queue their answers first.
 */
#include "platform/Config.h"
#include "platform/Places.h"

#include "ScriptedUserInterface.h"
#include "TestPlaces.h"

#include <QDir>
#include <QSettings>
#include <QTest>

#include <memory>

using namespace kalmor;
using kalmor::test::ScriptedUserInterface;

class tst_Config : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void unwrittenKeyReadsAsDefault();
    void valuesSurviveARestart();
    void programsKeepTheirSettingsApart();
    void refusedAddressesAreReported_data();
    void refusedAddressesAreReported();
    void unusableStoreIsReported();

private:
    QString storeFile(const QString& program) const;
    std::unique_ptr<test::TestPlaces> m_places;
    // Kept for the whole run, so cleanup clears its record between slots.
    ScriptedUserInterface::Installation m_ui;
};

void tst_Config::init() { m_places = std::make_unique<test::TestPlaces>(QStringLiteral("KALMOR")); }

void tst_Config::cleanup()
{
    // Each unexpected item is logged before the check, so a failure shows what was shown.
    for (const auto& thing : m_ui->unexpected())
        qWarning() << thing.describe();
    QVERIFY(m_ui->unexpected().isEmpty());
    m_ui->clear();
    m_places.reset();
}

QString tst_Config::storeFile(const QString& program) const
{
    return m_places->path(QStringLiteral("config/Plenvia/%1.conf").arg(program));
}

void tst_Config::unwrittenKeyReadsAsDefault()
{
    // Guards against a missing key producing a message or losing the caller's default.
    QCOMPARE(ReadConfig(QStringLiteral("Username"), QStringLiteral("ana")), QStringLiteral("ana"));
    // A missing key read without a default comes back as an empty string.
    QCOMPARE(ReadConfigSection(QStringLiteral("Other"), QStringLiteral("Username")), QString());
    QVERIFY(m_ui->shown().isEmpty());
}

void tst_Config::valuesSurviveARestart()
{
    // Guards against settings kept only in memory, in the wrong place, or not as text.
    WriteConfig(QStringLiteral("Username"), QStringLiteral("JOÃO"));
    // An integer is stored as text and is read back as "42".
    WriteConfig(QStringLiteral("Count"), 42);
    WriteConfigSection(QStringLiteral("FK/KALMOR"), QStringLiteral("OBRFIS_IDLovPos"),
                       QStringLiteral("1200,900,9795,3405"));
    QVERIFY(m_ui->shown().isEmpty());

    // What a later run of the program finds on disk.
    QVERIFY(QFile::exists(storeFile(QStringLiteral("KALMOR"))));
    // The file is opened directly with QSettings, as a later run would; the default section holds
    // the key "Username".
    QSettings later(storeFile(QStringLiteral("KALMOR")), QSettings::IniFormat);
    QCOMPARE(later.value(QStringLiteral("KALMOR/Username")).toString(), QStringLiteral("JOÃO"));

    QCOMPARE(ReadConfig(QStringLiteral("Username")), QStringLiteral("JOÃO"));
    QCOMPARE(ReadConfigSection(QStringLiteral("KALMOR"), QStringLiteral("Count")),
             QStringLiteral("42"));
    QCOMPARE(ReadConfigSection(QStringLiteral("FK/KALMOR"), QStringLiteral("OBRFIS_IDLovPos")),
             QStringLiteral("1200,900,9795,3405"));
}

void tst_Config::programsKeepTheirSettingsApart()
{
    // Guards against two programs of the suite sharing one "Username".
    WriteConfig(QStringLiteral("Username"), QStringLiteral("ana"));
    // Changing the executable name switches the store file, so KALMOR2 starts without KALMOR's
    // values.
    Places::setExecutableName(QStringLiteral("KALMOR2"));
    QCOMPARE(ReadConfig(QStringLiteral("Username"), QStringLiteral("none")), QStringLiteral("none"));
    WriteConfig(QStringLiteral("Username"), QStringLiteral("bia"));
    Places::setExecutableName(QStringLiteral("KALMOR"));
    QCOMPARE(ReadConfig(QStringLiteral("Username")), QStringLiteral("ana"));
    QVERIFY(QFile::exists(storeFile(QStringLiteral("KALMOR2"))));
}

void tst_Config::refusedAddressesAreReported_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reason");
    // Blank names count as empty: a single space for the program and two spaces for the key are
    // refused.
    QTest::newRow("empty program name") << " " << "S" << "K" << "o nome do programa está vazio.";
    QTest::newRow("empty section") << "KALMOR" << "" << "K" << "o nome da seção está vazio.";
    QTest::newRow("empty key") << "KALMOR" << "S" << "  " << "o nome da chave está vazio.";
}

void tst_Config::refusedAddressesAreReported()
{
    // Guards against an unusable address failing silently, raising, or writing anything.
    QFETCH(QString, program);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, reason);
    Places::setExecutableName(program);
    // Two boxes are expected, one from the write and one from the read.
    m_ui->answer(BoxAnswer::Ok);
    m_ui->answer(BoxAnswer::Ok);

    WriteConfigSection(section, key, QStringLiteral("v"));
    QCOMPARE(ReadConfigSection(section, key, QStringLiteral("dflt")), QStringLiteral("dflt"));

    QCOMPARE(m_ui->shown().size(), 2);
    const BoxRequest write = m_ui->shown().at(0).box;
    QCOMPARE(write.title, QStringLiteral("WriteConfigSection"));
    QCOMPARE(write.icon, BoxIcon::Critical);
    QCOMPARE(write.text, QStringLiteral("Não foi possível gravar a configuração: ") + reason);
    const BoxRequest read = m_ui->shown().at(1).box;
    QCOMPARE(read.title, QStringLiteral("ReadConfigSection"));
    QCOMPARE(read.text, QStringLiteral("Não foi possível ler a configuração: ") + reason);
    // The refusal happens before anything touches the disk, so not even the folder is created.
    QVERIFY(!QDir(m_places->path(QStringLiteral("config/Plenvia"))).exists());
}

void tst_Config::unusableStoreIsReported()
{
    // Guards against a store that cannot be opened being reported as success.
    // A folder where the settings file should be: neither readable nor writable as a file.
    QVERIFY(QDir().mkpath(storeFile(QStringLiteral("KALMOR"))));
    m_ui->answer(BoxAnswer::Ok);
    m_ui->answer(BoxAnswer::Ok);
    WriteConfig(QStringLiteral("Username"), QStringLiteral("ana"));
    QCOMPARE(ReadConfig(QStringLiteral("Username"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    QCOMPARE(m_ui->shown().size(), 2);
    QCOMPARE(m_ui->shown().at(0).box.title, QStringLiteral("WriteConfigSection"));
    // Only the write message's wording is checked; for the read box only the title is compared.
    QVERIFY(m_ui->shown().at(0).box.text.contains(QStringLiteral("não pode ser acessado")));
    QCOMPARE(m_ui->shown().at(1).box.title, QStringLiteral("ReadConfigSection"));
}

QTEST_APPLESS_MAIN(tst_Config)
#include "tst_Config.moc"
