// A library loaded on demand: nothing of it is in the process before its first use, a
// library that is not there is a message rather than the end of the program, and the
// functions defined under the library's names reach the library's own.
#include "platform/LdapOnDemand.h"
#include "platform/LibraryOnDemand.h"

#include <QTest>

#include <dlfcn.h>
#include <ldap.h>

namespace {

bool inProcess(const char* fileName)
{
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);   // the look took a reference of its own
    return handle != nullptr;
}

} // namespace

class tst_LibraryOnDemand : public QObject {
    Q_OBJECT
private slots:
    void missingLibraryIsAMessage()
    {
        kalmor::LibraryOnDemand missing("libkalmor-no-such-library.so.0");
        QString why;
        QVERIFY(!missing.load(&why));
        QVERIFY2(why.contains(QLatin1String("libkalmor-no-such-library.so.0")), qPrintable(why));
        QString again;
        QVERIFY(!missing.load(&again));
        QCOMPARE(again, why);
    }

    void directoryClientLoadsOnFirstUse()
    {
        QVERIFY2(!inProcess(KALMOR_LDAP_SONAME), "the directory client is loaded with the program");
        QString why;
        QVERIFY2(kalmor::loadLdap(&why), qPrintable(why));
        QVERIFY(why.isEmpty());
        QVERIFY(inProcess(KALMOR_LDAP_SONAME));
        // Through the program's definition to the library's own table of messages.
        QCOMPARE(QString::fromUtf8(ldap_err2string(LDAP_INVALID_CREDENTIALS)), QStringLiteral("Invalid credentials"));
    }
};

QTEST_GUILESS_MAIN(tst_LibraryOnDemand)
#include "tst_LibraryOnDemand.moc"
