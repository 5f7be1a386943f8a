/*
 * Makes a marked QLabel expose its current text to assistive technology. lgNameValueLabel sets a
 * dynamic property on the label and, once per run, installs a factory. The factory answers marked
 * labels with AccessibleValueLabel, a static-text accessible that adds a read-only text interface
 * over the label's text. Unmarked labels get null from the factory and so keep Qt's own
 * accessible.
 */
#include "lg/ValueLabel.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace kalmor {

namespace {

// Name of the dynamic property that marks a label; the factory reads it.
const char* const kValueLabel = "kalmorValueLabel";

// Read-only text: the label's current text, with no caret and no selection.
class AccessibleValueLabel final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleValueLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Offering the text interface lets screen readers query the shown characters and not only
        // the name.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        // Value reports the shown text; every other role, Name included, comes from the widget.
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }

    QString text(int startOffset, int endOffset) const override
    {
        // Offsets behave as in QString::mid: for "Registro 3 de 10", (9, 10) gives "3".
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    // No character ever lies under a point, so every query gets -1.
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }

private:
    // The cast holds because the factory builds this class only for objects whose class name is
    // QLabel.
    QString shown() const { return static_cast<QLabel*>(widget())->text(); }
};

QAccessibleInterface* valueLabelFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLabel") && object && object->property(kValueLabel).toBool())
        return new AccessibleValueLabel(static_cast<QLabel*>(object));
    return nullptr;
}

} // namespace

void lgNameValueLabel(QLabel* label, const QString& name)
{
    // The static initialiser calls installFactory on the first call only, so later labels do not
    // install it again.
    static const bool installed = [] {
        QAccessible::installFactory(&valueLabelFactory);
        return true;
    }();
    Q_UNUSED(installed);
    label->setProperty(kValueLabel, true);
    // An accessible made before the label was marked (a hint set its description, say) is
    // the plain one: drop it so the next query makes the value label's.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
        made && !made->interface_cast(QAccessible::TextInterface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    label->setAccessibleName(name);
}

} // namespace kalmor
