/*
 * Builds the labels, sunken panels and push buttons of the forms, each given the named objectName
 * and the application font with bold turned off, and reduces a caption to the name a screen reader
 * announces. makePanel starts from makeLabel, so a panel gets the same font and name before its
 * frame is set.
 */
#include "obligations/FormControls.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>

namespace kalmor {

QFont regularFont()
{
    QFont regular = QApplication::font();
    regular.setBold(false);
    return regular;
}

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(regularFont());
    return label;
}

QLabel* makePanel(QWidget* parent, const char* name)
{
    QLabel* panel = makeLabel(parent, name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setTextFormat(Qt::PlainText);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setIndent(4);
    return panel;
}

QPushButton* makeButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(regularFont());
    button->setAutoDefault(false);
    return button;
}

QString withoutMnemonic(QString caption)
{
    // Every '&' goes, then one trailing colon, then surrounding blanks: "&Sigla:" becomes "Sigla:"
    // and then "Sigla".
    caption.remove(u'&');
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

} // namespace kalmor
