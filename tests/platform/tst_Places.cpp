/*
 * Tests where the program keeps its files. The folder beside the executable is normally used. A
 * per-user folder under XDG_DATA_HOME is used instead when that folder is a bin folder with
 * share/kalmor beside it, or when it cannot be written. KALMOR_PROGRAM_DIR replaces the choice.
 * initTestCase must run first, because it sets the names and the data root that perUserFolder
 * expects.
 */
#include "platform/Places.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kalmor;

class tst_Places : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // XDG_DATA_HOME from initTestCase, then the organization and application names set there.
    QString perUserFolder() const { return m_dir.filePath(QStringLiteral("data/Plenvia/KALMOR")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("Plenvia"));
        QCoreApplication::setApplicationName(QStringLiteral("KALMOR"));
        // Points per-user data into the temporary folder, so no test touches the account's real
        // data folder.
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    }

    // Guards against an installed program writing its log and notes into a system folder
    // (root may write to /usr/bin), and against a program in a build or copied folder
    // losing the files kept beside it.
    void programFolder_data()
    {
        QTest::addColumn<QString>("executableFolder");
        QTest::addColumn<QString>("dataFolder"); // made beside it, empty for none
        QTest::addColumn<bool>("perUser");
        QTest::newRow("build folder") << "build/src" << "" << false;
        // A bin folder counts as installed only when share/kalmor exists beside it.
        QTest::newRow("installed") << "usr/bin" << "usr/share/kalmor" << true;
        // A share folder for another name leaves the bin folder in use.
        QTest::newRow("bin folder of another program") << "opt/bin" << "opt/share/outro" << false;
    }
    void programFolder()
    {
        QFETCH(QString, executableFolder);
        QFETCH(QString, dataFolder);
        QFETCH(bool, perUser);
        QDir root(m_dir.path());
        QVERIFY(root.mkpath(executableFolder));
        if (!dataFolder.isEmpty())
            QVERIFY(root.mkpath(dataFolder));
        const QString folder = root.filePath(executableFolder);
        QCOMPARE(Places::defaultProgramFolder(folder), perUser ? perUserFolder() : folder);
        // The chosen folder must exist after the call, not merely be named.
        QVERIFY(QFileInfo(Places::defaultProgramFolder(folder)).isDir());
    }

    void folderNotWritableGoesPerUser()
    {
        const QString folder = m_dir.filePath(QStringLiteral("somente-leitura"));
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // Root ignores the permission bits, so the per-user fallback cannot be reached.
        if (QFileInfo(folder).isWritable())
            QSKIP("this account writes to read-only folders (root)");
        QCOMPARE(Places::defaultProgramFolder(folder), perUserFolder());
    }

    void environmentOverrides()
    {
        qputenv("KALMOR_PROGRAM_DIR", m_dir.filePath(QStringLiteral("escolhida")).toLocal8Bit());
        QCOMPARE(Places::programFolder(), m_dir.filePath(QStringLiteral("escolhida")));
        qunsetenv("KALMOR_PROGRAM_DIR");
        // With the variable gone, the result is the default for the running executable's own
        // folder.
        QCOMPARE(Places::programFolder(), Places::defaultProgramFolder(QCoreApplication::applicationDirPath()));
    }
};

QTEST_MAIN(tst_Places)
#include "tst_Places.moc"
