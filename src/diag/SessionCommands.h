#pragma once
// The session commands the about window's "Ambiente" tab composes: "Set Transaction" blocks
// and "Alter Session" statements, as texts, plus the table of Alter Session parameters the
// window offers. Pure text work; running a command is the window's job.

#include <QString>
#include <QStringList>

#include <vector>

namespace kalmor {

struct AlterSessionParameter {
    QString item;          // as the list shows it: "Set NLS_DATE_FORMAT", "ADVISE", ...
    QStringList choices;   // values offered; empty = typed freely
    bool showsCurrentValue = false;   // the session's current value is read and shown
    bool fixedValue = false;          // the value is "COMMIT IN PROCEDURE" and cannot change
};

// The 17 parameters in the order the list shows them.
const std::vector<AlterSessionParameter>& alterSessionParameters();

// The three Set Transaction commands: "Read Only", "Read Write", "Use Rollback Segment".
QStringList setTransactionItems();

// The Set Transaction block for an item of setTransactionItems(). Read Only and Read Write
// are one line ("Begin    Commit;    Set Transaction Read Only; End;"); Use Rollback Segment
// is four lines ended by carriage return and line feed, naming the segment.
QString setTransactionCommand(const QString& item, const QString& segmentName);

// The Alter Session statement for parameter index (0..16) and value; empty for an empty
// value. "Set ..." items are written "Alter Session <item> = <value>", the value as it is
// when it is exactly TRUE or FALSE and otherwise as a quoted literal (a quote inside is
// doubled, so the value can never end the literal early); the other items are written
// "Alter Session <item> <value>".
QString alterSessionCommand(int index, const QString& value);

// The statement that reads the session's current value of a "Set NLS_..." item.
QString currentValueStatement(const QString& item);

} // namespace kalmor
