#pragma once
// Bind parameters of the session's database object (":N1", ":C0" in statements): one
// collection for the whole session, each parameter found by its name. Set a statement's
// parameters just before creating or refreshing the result set that uses them.

#include <QString>
#include <QVariant>

class QObject;

namespace kalmor {

// Gives the parameter name its value, creating it (input direction) the first time.
// typeLetter "N" makes it a number (server type 2), anything else text (server type 1),
// on every call. A null QVariant binds NULL.
//
// When the parameter cannot be created the failure is shown (a message naming the
// parameter, or the error report) and VbError 32767 is thrown: the caller's handler
// passes it to lgReportError, which stays silent, and the caller ends with its failure
// value.
void ldSetParamVal(const QString& name, const QString& typeLetter, const QVariant& value);

// The same with a control's current value: the text of a text box, label or panel
// (anything with a "text" property), the current text of a drop-down list. A control
// without such a value throws VbError 438.
void ldSetParamVal(const QString& name, const QString& typeLetter, const QObject* control);

// The value a control gives as a bind value (see above).
QVariant ldControlValue(const QObject* control);

} // namespace kalmor
