#pragma once
// A control of a window under test, found the way the program promises: by its object
// name.

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace kalmor::test {

// The object of type T named name inside parent, at any depth. A name the program does not
// give (or gives to another kind of object) ends the test program with a message naming
// it, which the test log shows as the failure, rather than with a crash on a null pointer.
template <typename T>
T* namedControl(const QObject* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("%s holds no %s named \"%s\"", qPrintable(parent->objectName()), T::staticMetaObject.className(),
               qPrintable(name));
    return found;
}

} // namespace kalmor::test
