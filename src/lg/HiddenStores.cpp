#include "lg/HiddenStores.h"

#include <QLabel>
#include <QWidget>

namespace kalmor {

namespace {
const QString kHolderName = QStringLiteral("zsStores");
}

QWidget* lgStoreHolder(QWidget* window)
{
    if (QWidget* holder = window->findChild<QWidget*>(kHolderName, Qt::FindDirectChildrenOnly))
        return holder;
    // A window of its own: the accessibility tree of window lists only its child widgets
    // that are no windows, and a window that is never shown is in no tree at all.
    auto* holder = new QWidget(window, Qt::Window);
    holder->setObjectName(kHolderName);
    holder->setAttribute(Qt::WA_DontShowOnScreen);
    return holder;
}

QLabel* lgHiddenLabel(QWidget* window, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, lgStoreHolder(window));
    label->setObjectName(name);
    label->hide();
    return label;
}

} // namespace kalmor
