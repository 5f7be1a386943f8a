#include "obligations/KeyTable.h"

#include "util/VbError.h"

namespace kalmor {

qint16 KeyTable::add(qint32 id)
{
    // The list's item data is a 16-bit number: a table that cannot be indexed by it any
    // more refuses further rows instead of handing out an index that wraps round.
    if (m_ids.size() >= 32767)
        throw VbError(VbErr::Overflow);
    if (m_ids.size() == m_ids.capacity())
        m_ids.reserve(m_ids.size() + 100);
    m_ids.append(id);
    return qint16(m_ids.size() - 1);
}

qint32 KeyTable::at(int index) const
{
    if (index < 0 || index >= m_ids.size())
        throw VbError(VbErr::SubscriptOutOfRange);
    return m_ids.at(index);
}

void KeyTable::clear()
{
    m_ids.clear();
    m_ids.squeeze();
}

} // namespace kalmor
