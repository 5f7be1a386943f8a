/*
 * Stores one object's bind parameters as heap-owned Parameter objects, so a reference returned by
 * Add or operator() stays on the same object while others are added, until Remove erases it. find
 * walks the list in order comparing names ignoring case; operator() and Add turn its result into
 * VbError failures.
 */
#include "db/Parameter.h"

#include "db/ServerError.h"
#include "util/VbError.h"

namespace kalmor::db {

Parameter::Parameter(QString name, QVariant value, int direction)
    : m_name(std::move(name)), m_value(std::move(value)), m_direction(direction)
{
}

Parameter* ParameterCollection::find(const QString& name)
{
    for (auto& item : m_items)
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

const Parameter* ParameterCollection::find(const QString& name) const
{
    // Reuses the non-const lookup, which only reads the list.
    return const_cast<ParameterCollection*>(this)->find(name);
}

Parameter& ParameterCollection::operator()(const QString& name)
{
    if (Parameter* parameter = find(name))
        return *parameter;
    throw VbError(VbErr::Automation,
                  layerErrorText(LayerError::ParameterNotFound,
                                 QStringLiteral("Parameter not found: %1").arg(name)));
}

Parameter& ParameterCollection::Add(const QString& name, const QVariant& value, int direction)
{
    // A blank name, or one already present ignoring case, is refused; the stored name is the
    // trimmed one.
    if (name.trimmed().isEmpty() || find(name))
        throw VbError(VbErr::Automation,
                      layerErrorText(LayerError::ParameterExists,
                                     QStringLiteral("Invalid or duplicate parameter name: %1").arg(name)));
    m_items.push_back(std::make_unique<Parameter>(name.trimmed(), value, direction));
    return *m_items.back();
}

void ParameterCollection::Remove(const QString& name)
{
    // Removes every parameter of that name ignoring case; an unknown name changes nothing.
    std::erase_if(m_items, [&](const auto& item) {
        return item->Name().compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace kalmor::db
