#include "platform/EditorLauncher.h"

#include "TestPlaces.h"

#include <QFile>
#include <QTest>

using namespace kalmor;

class tst_EditorLauncher : public QObject {
    Q_OBJECT

private:
    test::TestPlaces m_places;

    // An "editor" that copies the file it is given to `copy`; the command passes one
    // argument of its own before the file, as a configured command may.
    QString copyingEditor(const QString& copy) const
    {
        const QString script = m_places.path(QStringLiteral("editor.sh"));
        QFile file(script);
        if (!file.exists()) {
            file.open(QIODevice::WriteOnly);
            file.write("#!/bin/sh\ncp \"$2\" \"$1\"\n");
            file.close();
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        }
        return QStringLiteral("\"%1\" \"%2\"").arg(script, copy);
    }

private slots:
    // The files handed to the editors go with the test's own folder.
    void initTestCase() { qputenv("TMPDIR", m_places.path(QString()).toLocal8Bit()); }
    void cleanupTestCase() { qunsetenv("TMPDIR"); }

    void cleanup()
    {
        EditorLauncher::setEditorCommand({});
        qunsetenv("KALMOR_EDITOR");
        qunsetenv("VISUAL");
        qunsetenv("EDITOR");
    }

    // Guards against the editor not getting the text as it was built: accented letters
    // and CR LF line ends must reach the file the editor opens, from whichever source
    // names the editor.
    void editorReceivesText_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("configured command") << "configured";
        QTest::newRow("KALMOR_EDITOR") << "KALMOR_EDITOR";
        QTest::newRow("VISUAL") << "VISUAL";
        QTest::newRow("EDITOR") << "EDITOR";
    }
    void editorReceivesText()
    {
        QFETCH(QString, source);
        const QString copy = m_places.path(source + QStringLiteral(".txt"));
        const QString command = copyingEditor(copy);
        if (source == QLatin1String("configured"))
            EditorLauncher::setEditorCommand(command);
        else
            qputenv(qPrintable(source), command.toUtf8());
        // A configured command or KALMOR_EDITOR wins over the general variables.
        if (source != QLatin1String("VISUAL") && source != QLatin1String("EDITOR"))
            qputenv("VISUAL", "false");

        const QString text = QStringLiteral("TRANSMISSÃO\r\nUsuário: ANA\r\n");
        QVERIFY(EditorLauncher::openText(text));
        // The editor runs on its own; wait until its copy is complete.
        const auto copied = [&] {
            QFile file(copy);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_COMPARE(copied(), text.toUtf8());
    }

    // Guards against a missing editor being reported as started or breaking the caller.
    void missingEditorAnswersFalse()
    {
        EditorLauncher::setEditorCommand(QStringLiteral("/nonexistent/editor --flag"));
        QVERIFY(!EditorLauncher::openText(QStringLiteral("x")));
    }

    // Guards against a replaced launcher not being used, or the real one not coming back.
    void launcherCanBeReplaced()
    {
        QString given;
        auto previous = EditorLauncher::setLauncher([&](const QString& text) {
            given = text;
            return false;
        });
        QVERIFY(!EditorLauncher::openText(QStringLiteral("report")));
        QCOMPARE(given, QStringLiteral("report"));
        EditorLauncher::setLauncher(previous);
        const QString back = m_places.path(QStringLiteral("back.txt"));
        EditorLauncher::setEditorCommand(copyingEditor(back));
        QVERIFY(EditorLauncher::openText(QStringLiteral("x")));
        QCOMPARE(given, QStringLiteral("report"));
        QTRY_VERIFY(QFile::exists(back));
    }
};

QTEST_GUILESS_MAIN(tst_EditorLauncher)
#include "tst_EditorLauncher.moc"
