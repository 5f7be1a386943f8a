#pragma once
// The key table of the obligations list: the ID of every row read or inserted, in the
// order they came. Each list row keeps the index of its ID here as item data, so the list
// shows codes while the table knows which link each row is. Deleted rows keep their slot;
// nothing refers to it any more.

#include <QList>
#include <QtGlobal>

namespace kalmor {

class KeyTable {
public:
    // Appends id and returns its index (from 0). Room is taken 100 entries at a time.
    qint16 add(qint32 id);
    // The ID at index; throws VbError 9 (subscript out of range) outside the table.
    qint32 at(int index) const;
    int count() const { return int(m_ids.size()); }
    void clear();

private:
    QList<qint32> m_ids;
};

} // namespace kalmor
