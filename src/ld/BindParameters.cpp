/*
 * Binds values to named parameters of the session's database object. ldSetParamVal looks the name
 * up in the current database's parameter collection, updates an existing parameter or adds a new
 * input parameter, then sets the server type from the type letter on every call. The control
 * overload first turns a widget into a value through ldControlValue. A failure to create a
 * parameter is reported here and then rethrown as an already-reported error, so the caller's own
 * handler stays silent.
 */
#include "ld/BindParameters.h"

#include "ld/OraObjects.h"
#include "lg/Messages.h"
#include "util/VbError.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kalmor {

namespace {

int serverTypeOf(const QString& typeLetter)
{
    // Only an exact "N" gives a number; "n", an empty letter or any other text gives text.
    return typeLetter == QLatin1String("N") ? db::ServerType::Number : db::ServerType::Text;
}

[[noreturn]] void alreadyReported()
{
    // The description is left empty; the error number alone tells handlers that the user has
    // already been told.
    throw VbError(VbErr::AlreadyReported, QString());
}

db::Parameter& addParameter(const QString& name, const QVariant& value)
{
    try {
        // Add goes through ldDatabase, so with no database object this throws the object-not-set
        // error, which lands in the general report branch below.
        return ldDatabase().Parameters().Add(name, value, db::ParameterDirection::Input);
    } catch (const VbError& error) {
        // An automation error gets a message naming the parameter; every other error goes to the
        // general report with its own number and description.
        if (error.number() == VbErr::Automation)
            lgMessage(lgSubstitute(QStringLiteral("Não foi possivel criar o parâmetro '<p>' na "
                                                  "localização 'ldSetParamVal'"),
                                   name),
                      MessageKind::ErrorReport);
        else
            lgReportError(QStringLiteral("LD.BAS"), QStringLiteral("ldSetParamVal"), error.number(),
                          error.description());
    }
    // Reached only after a caught error, so the function never returns without a parameter.
    alreadyReported();
}

} // namespace

void ldSetParamVal(const QString& name, const QString& typeLetter, const QVariant& value)
{
    // With no database object the lookup is skipped and creation is tried, which then fails as
    // described above.
    db::Parameter* parameter = OraDatabase() ? OraDatabase()->Parameters().find(name) : nullptr;
    if (parameter)
        parameter->setValue(value);
    else
        parameter = &addParameter(name, value);
    // Set after either branch, so a reused parameter can change type from one call to the next.
    parameter->setServerType(serverTypeOf(typeLetter));
}

void ldSetParamVal(const QString& name, const QString& typeLetter, const QObject* control)
{
    ldSetParamVal(name, typeLetter, ldControlValue(control));
}

QVariant ldControlValue(const QObject* control)
{
    // The known widget types are tried first: a combo box gives its current text, and the text
    // edits give their plain text.
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(control))
        return rich->toPlainText();
    // Any other object is asked for a "text" property; a null control, or one without that
    // property, ends in the no-such-member error.
    if (control) {
        const QVariant text = control->property("text");
        if (text.isValid())
            return text;
    }
    throw VbError(VbErr::NoSuchMember);
}

} // namespace kalmor
