#pragma once
// What a screen reader (or any accessibility client) finds in a window: every object of
// the window's accessibility tree, depth first, with its role, name and shown state.

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>

namespace kalmor::test {

struct AccessibleNode {
    QObject* object = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    bool invisible = false;

    QString describe() const
    {
        return QStringLiteral("%1 (role %2, name \"%3\"%4)")
            .arg(object ? object->objectName() : QStringLiteral("?"))
            .arg(int(role))
            .arg(name, invisible ? QStringLiteral(", invisible") : QString());
    }
};

inline QList<AccessibleNode> accessibleTree(QWidget* window)
{
    QList<AccessibleNode> nodes;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* parent) {
        for (int i = 0; i < parent->childCount(); ++i) {
            QAccessibleInterface* child = parent->child(i);
            if (!child)
                continue;
            nodes.append({child->object(), child->role(), child->text(QAccessible::Name), bool(child->state().invisible)});
            walk(child);
        }
    };
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window))
        walk(root);
    return nodes;
}

} // namespace kalmor::test
