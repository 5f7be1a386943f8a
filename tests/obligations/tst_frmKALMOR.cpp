// The main window as a screen reader meets it.

#include "obligations/frmKALMOR.h"

#include "AccessibleTree.h"
#include "ScriptedUserInterface.h"
#include "TestPlaces.h"

#include <QLabel>
#include <QTest>

using namespace kalmor;

class tst_frmKALMOR : public QObject {
    Q_OBJECT

private slots:
    void screenReadersMeetOnlyNamedControls();
};

void tst_frmKALMOR::screenReadersMeetOnlyNamedControls()
{
    // Guards against the record's hidden key labels reaching screen readers, where they
    // were read out as three more labels "Obrigações" (the title of the frame around
    // them), and against a shown control without a name that says what it is.
    test::TestPlaces places;
    test::ScriptedUserInterface::Installation ui;
    // Without a database the window reports that it is not usable; the controls are the same.
    for (int i = 0; i < 10; ++i)
        ui->answer(BoxAnswer::Ok);
    frmKALMOR w;
    w.show();
    ui->clear();

    QStringList labels;
    for (const test::AccessibleNode& node : test::accessibleTree(&w)) {
        for (const char* store : {"lblOBRFIS_ID", "lblEST_CODIGO1", "lblID"})
            QVERIFY2(!node.object || node.object->objectName() != QLatin1String(store), qPrintable(node.describe()));
        // The window's inside area (role Client) holds the controls and is no control itself.
        if (!node.invisible && node.role != QAccessible::Client)
            QVERIFY2(!node.name.trimmed().isEmpty(), qPrintable(node.describe()));
        if (node.role == QAccessible::StaticText)
            labels << node.name;
    }
    QCOMPARE(labels.count(QStringLiteral("Obrigações")), 0);
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("lblOBRFIS_ID")));
}

QTEST_MAIN(tst_frmKALMOR)
#include "tst_frmKALMOR.moc"
