/*
 * Keeps a query's rows in memory and lets fields, moves, bookmarks and writes work on them.
 * DBRefresh reads every row through StoredRows into a RowStore, and each row keeps a bookmark and
 * a pointer to its cells. Those cells hold the visible values and then, when the set is updatable,
 * the row's identity. DbEdit or DbAddNew loads `buffer`, Field::setValue marks the columns it
 * assigns, and DbUpdate writes them with the texts cached by writeTextsOf, reads the row back and
 * stores a new cell block. Every move, delete and refresh leaves edit mode, so any pending
 * assignments are dropped.
 */
#include "db/Dynaset.h"

#include "db/DatabaseCore.h"
#include "db/DynasetData.h"

#include <algorithm>

namespace kalmor::db {

using detail::DynasetData;
using detail::RowStore;

namespace {

// Only QString values change, and only spaces are removed: "ab  " becomes "ab", while tabs and
// other types come back unchanged.
QVariant stripTrailingBlanks(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    QString text = value.toString();
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

// Takes the engine's rows into a set's store, each row with the next bookmark.
class StoredRows final : public RowSink {
public:
    // `nextBookmark` is the caller's counter. It is taken by reference so the caller copies it
    // into the set only once the query has returned.
    StoredRows(RowStore& store, std::vector<DynasetData::Row>& rows, qint64& nextBookmark)
        : m_store(store), m_rows(rows), m_nextBookmark(nextBookmark), m_firstBookmark(nextBookmark) {}
    // A statement run again (without the identity, when the first form was refused)
    // starts over.
    void start(std::size_t) override
    {
        // A rerun must not keep the first attempt's rows or bookmarks, so numbering goes back to
        // the value the sink was made with.
        m_store.clear();
        m_rows.clear();
        m_nextBookmark = m_firstBookmark;
    }
    void text(const char* utf8, qsizetype size) override { m_store.addText(utf8, size); }
    void value(const QVariant& value) override { m_store.addValue(value); }
    // Bookmarks rise with each row, which keeps `rows` in the order setBookmark's binary search
    // needs.
    void endRow() override { m_rows.push_back({m_nextBookmark++, m_store.endRow()}); }

private:
    RowStore& m_store;
    std::vector<DynasetData::Row>& m_rows;
    qint64& m_nextBookmark;
    const qint64 m_firstBookmark;
};

// The start of value `index` of a row (the identity is the value after the visible ones).
const char* cellOf(DynasetData& data, qsizetype row, std::size_t index)
{
    // The cell starts of one row are cached. Moving to another row restarts the walk from its
    // first cell.
    const char* cells = data.rows[size_t(row)].cells;
    if (data.cellsOf != cells) {
        data.cellsOf = cells;
        data.cellStarts.assign(1, cells);
    }
    // The walk goes only as far as the index asked for. For example, asking for index 2 on a fresh
    // row pushes next(c0) and then next(c1); a later index 1 on the same row is read from the
    // cache.
    while (data.cellStarts.size() <= index)
        data.cellStarts.push_back(RowStore::next(data.cellStarts.back()));
    return data.cellStarts[index];
}

QVariant valueOf(DynasetData& data, qsizetype row, std::size_t column)
{
    // The second argument asks the store to strip trailing blanks unless the set was opened with
    // KeepTrailingBlanks.
    return data.store.value(cellOf(data, row, column), !(data.options & DynasetOption::KeepTrailingBlanks));
}

QVariant identityOf(DynasetData& data, qsizetype row)
{
    // The identity sits right after the last visible value, so its index equals the number of
    // visible columns. It is never stripped.
    return data.store.value(cellOf(data, row, data.columns.size()));
}

std::vector<QVariant> valuesOf(DynasetData& data, qsizetype row)
{
    std::vector<QVariant> values;
    values.reserve(data.columns.size());
    for (std::size_t i = 0; i < data.columns.size(); ++i)
        values.push_back(valueOf(data, row, i));
    return values;
}

// `values` is taken by value, so the identity can be appended without touching the caller's
// vector.
const char* storeRow(DynasetData& data, std::vector<QVariant> values, const QVariant& identity)
{
    values.push_back(identity);
    return data.store.addRow(values);
}

// The set's write texts, built again when its table or the origins of its columns are
// no longer those they were made for (a refresh may read another shape of row).
DynasetData::WriteTexts& writeTextsOf(DynasetData& data, EngineConnection& engine)
{
    DynasetData::WriteTexts& texts = data.writeTexts;
    // The texts stay valid only while the table, each origin column and each declared type match
    // the ones they were built from.
    bool current = texts.built && texts.table == data.table && texts.origins.size() == data.columns.size();
    for (std::size_t i = 0; current && i < data.columns.size(); ++i)
        current = texts.origins[i] == data.columns[i].originColumn
            && texts.declaredTypes[i] == data.columns[i].declaredType;
    if (current)
        return texts;
    texts = {};
    texts.table = data.table;
    texts.quotedTable = engine.quoteName(data.table);
    QStringList origins;
    for (std::size_t i = 0; i < data.columns.size(); ++i) {
        const QString& origin = data.columns[i].originColumn;
        texts.origins.push_back(origin);
        texts.declaredTypes.push_back(data.columns[i].declaredType);
        texts.kinds.push_back(detail::DatabaseCore::columnKind(data.columns[i].declaredType));
        texts.quotedOrigins.push_back(origin.isEmpty() ? QString() : engine.quoteName(origin));
        // Bind names follow the column position, for example P0 and P1 for two columns, whether or
        // not a column has an origin.
        texts.bindNames.push_back(QStringLiteral("P%1").arg(i));
        if (!origin.isEmpty())
            origins << texts.quotedOrigins.back();
    }
    // Read-back and the RETURNING clause name only the origin columns. With none, both stay empty
    // and DbUpdate keeps the buffer values as they are.
    if (!origins.isEmpty()) {
        texts.readBack = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                             .arg(origins.join(QStringLiteral(", ")), texts.quotedTable, engine.identityCondition());
        texts.insertReturning = engine.insertReturning(texts.quotedTable, origins);
    }
    texts.remove = QStringLiteral("DELETE FROM %1 WHERE %2").arg(texts.quotedTable, engine.identityCondition());
    texts.built = true;
    return texts;
}

} // namespace

// ---------------------------------------------------------------- fields

QVariant Field::Value() const
{
    DynasetData& data = *m_owner->m_data;
    // Fields beyond the set's count survive a refresh that returns fewer columns, so they are
    // refused here rather than indexed.
    if (m_index >= m_owner->m_fields.Count())
        m_owner->m_core->raiseLayer(LayerError::FieldNotFound, QStringLiteral("Field %1 is no longer in the set").arg(m_name));
    // While an edit or add is in progress, the value comes from the edit buffer, not from the
    // stored row.
    if (data.mode != DynasetData::Mode::None)
        return data.buffer[m_index];
    if (m_owner->Eof() || m_owner->Bof())
        m_owner->m_core->raiseLayer(LayerError::NoCurrentRow, QStringLiteral("No current row"));
    return valueOf(data, data.current, size_t(m_index));
}

void Field::setValue(const QVariant& value)
{
    DynasetData& data = *m_owner->m_data;
    if (data.mode == DynasetData::Mode::None)
        m_owner->m_core->raiseLayer(LayerError::NotEditing, QStringLiteral("Not in edit or add mode"));
    if (m_index >= m_owner->m_fields.Count())
        m_owner->m_core->raiseLayer(LayerError::FieldNotFound, QStringLiteral("Field %1 is no longer in the set").arg(m_name));
    data.buffer[m_index] = value;
    // Only assigned columns are written by DbUpdate. Columns that are read but never assigned keep
    // their database value.
    data.assigned[m_index] = true;
}

Field& FieldCollection::operator()(int index)
{
    if (index < 0 || index >= m_count)
        m_owner->m_core->raiseLayer(LayerError::FieldNotFound, QStringLiteral("No field at position %1").arg(index));
    return *m_fields[index];
}

Field& FieldCollection::operator()(const QString& name)
{
    // The first match wins when two columns carry the same upper-case name.
    for (int i = 0; i < m_count; ++i)
        if (m_fields[i]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return *m_fields[i];
    m_owner->m_core->raiseLayer(LayerError::FieldNotFound, QStringLiteral("No field named %1").arg(name));
}

// ---------------------------------------------------------------- set

Dynaset::Dynaset(std::shared_ptr<detail::DatabaseCore> core, std::unique_ptr<DynasetData> data)
    : m_core(std::move(core)), m_data(std::move(data))
{
    // Fields reach the set's data and error reporting through this owner pointer.
    m_fields.m_owner = this;
}

// Defined here, where DynasetData is a complete type, as unique_ptr's deleter requires.
Dynaset::~Dynaset() = default;

bool Dynaset::Eof() const
{
    // An empty set is both Eof and Bof.
    return m_data->rows.empty() || m_data->current >= qsizetype(m_data->rows.size());
}

bool Dynaset::Bof() const
{
    return m_data->rows.empty() || m_data->current < 0;
}

qint64 Dynaset::RecordCount() const { return qint64(m_data->rows.size()); }

void Dynaset::dbMovefirst()
{
    m_data->mode = DynasetData::Mode::None;
    m_data->current = 0;
}

void Dynaset::DbMoveNext()
{
    m_data->mode = DynasetData::Mode::None;
    // Stops at rows.size(), the EOF position, so repeated calls never run past it.
    if (m_data->current < qsizetype(m_data->rows.size()))
        ++m_data->current;
}

void Dynaset::DbMovePrevious()
{
    m_data->mode = DynasetData::Mode::None;
    // Stops at -1, the BOF position.
    if (m_data->current >= 0)
        --m_data->current;
}

void Dynaset::DbMoveLast()
{
    m_data->mode = DynasetData::Mode::None;
    m_data->current = qsizetype(m_data->rows.size()) - 1;
    // An empty set would give -1 (BOF). It is set to 0 instead, which is still Eof and Bof.
    if (m_data->rows.empty())
        m_data->current = 0;
}

void Dynaset::rebuildFields()
{
    const int count = int(m_data->columns.size());
    for (int i = 0; i < count; ++i) {
        // Engines mostly name columns in upper case already: no new copy then. A refresh
        // mostly reads the same columns again: a field keeps its name then.
        const QString& given = m_data->columns[i].name;
        // The check uses the engine's name, so a name already upper-cased in place is not redone
        // on each refresh.
        if (i < int(m_fields.m_fields.size()) && m_fields.m_fields[i]->m_engineName == given)
            continue;
        const QString name = given.isUpper() ? given : given.toUpper();
        if (i < int(m_fields.m_fields.size()))
            m_fields.m_fields[i]->m_name = name;
        else
            m_fields.m_fields.push_back(std::unique_ptr<Field>(new Field(this, i, name)));
        m_fields.m_fields[i]->m_engineName = given;
    }
    // Existing Field objects past `count` are kept but fall out of range.
    m_fields.m_count = count;
}

void Dynaset::DBRefresh()
{
    m_core->engine();
    // A read-only set does not ask for the identity column, so it never becomes updatable.
    const bool wantIdentity = !(m_data->options & DynasetOption::ReadOnly);
    // Read into a store of its own: a failure leaves the set as it was.
    RowStore store;
    std::vector<DynasetData::Row> rows;
    qint64 nextBookmark = m_data->nextBookmark;
    StoredRows sink(store, rows, nextBookmark);
    detail::DatabaseCore::QueryResult query = m_core->query(m_data->sql, wantIdentity, sink);
    std::vector<EngineColumn> columns = std::move(query.result.columns);
    const int identity = query.identityColumn;
    // The identity column is removed from the visible columns, but its value stays in each row's
    // cells, after the visible ones.
    if (identity >= 0)
        columns.erase(columns.begin() + identity);

    // Nothing in m_data changes until the query has returned, so a failure leaves the old rows,
    // columns and bookmarks in place.
    m_data->columns = std::move(columns);
    m_data->updatable = identity >= 0;
    m_data->table = identity >= 0 ? query.singleTable : QString();
    rows.shrink_to_fit();
    m_data->rows = std::move(rows);
    m_data->store = std::move(store);
    // The new store may place a row at the address the cache remembers, so the cache is cleared.
    m_data->cellsOf = nullptr;
    m_data->nextBookmark = nextBookmark;
    m_data->current = 0;
    m_data->mode = DynasetData::Mode::None;
    rebuildFields();
}

QString Dynaset::sql() const { return m_data->sql; }
void Dynaset::setSql(const QString& sql) { m_data->sql = sql; }
int Dynaset::options() const { return m_data->options; }
bool Dynaset::editing() const { return m_data->mode != DynasetData::Mode::None; }
void Dynaset::cancelEdit() { m_data->mode = DynasetData::Mode::None; }

void Dynaset::DbEdit()
{
    if (!m_data->updatable)
        m_core->raiseLayer(LayerError::NotUpdatable, QStringLiteral("The result set is not updatable"));
    if (Eof() || Bof())
        m_core->raiseLayer(LayerError::NoCurrentRow, QStringLiteral("No current row"));
    m_data->mode = DynasetData::Mode::Edit;
    // The buffer starts with the current row's values, which follow the trailing-blank option, and
    // with no column assigned yet.
    m_data->buffer = valuesOf(*m_data, m_data->current);
    m_data->assigned.assign(m_data->columns.size(), false);
}

void Dynaset::DbAddNew()
{
    if (!m_data->updatable)
        m_core->raiseLayer(LayerError::NotUpdatable, QStringLiteral("The result set is not updatable"));
    m_data->mode = DynasetData::Mode::Add;
    // No current row is needed to add. Every value starts as null and unassigned.
    m_data->buffer.assign(m_data->columns.size(), QVariant());
    m_data->assigned.assign(m_data->columns.size(), false);
}

void Dynaset::DbUpdate()
{
    DynasetData& data = *m_data;
    if (data.mode == DynasetData::Mode::None)
        m_core->raiseLayer(LayerError::NotEditing, QStringLiteral("Not in edit or add mode"));
    EngineConnection& engine = m_core->engine();
    DynasetData::WriteTexts& texts = writeTextsOf(data, engine);

    BindValues binds;
    for (std::size_t i = 0; i < data.columns.size(); ++i) {
        if (!data.assigned[i])
            continue;
        const EngineColumn& column = data.columns[i];
        // Assigning a computed column is refused before anything is written.
        if (column.originColumn.isEmpty())
            m_core->raiseLayer(LayerError::NotUpdatable,
                               QStringLiteral("Field %1 is not a column of %2").arg(column.name, data.table));
        binds.emplace_back(texts.bindNames[i], m_core->valueForColumn(data.buffer[i], texts.kinds[i]));
    }
    QVariant identity;
    EngineResult written;   // the row as the INSERT gave it back, where the engine can
    if (data.mode == DynasetData::Mode::Add) {
        // The INSERT text depends on which columns were assigned, so it is rebuilt only when that
        // mask changes. With none assigned, it becomes DEFAULT VALUES.
        if (texts.insert.isEmpty() || texts.insertAssigned != data.assigned) {
            QStringList names, markers;
            for (std::size_t i = 0; i < data.columns.size(); ++i)
                if (data.assigned[i]) {
                    names << texts.quotedOrigins[i];
                    markers << QLatin1Char(':') + texts.bindNames[i];
                }
            texts.insert = names.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(texts.quotedTable)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(texts.quotedTable, names.join(QStringLiteral(", ")),
                                                                        markers.join(QStringLiteral(", ")));
            texts.insert += texts.insertReturning;
            texts.insertAssigned = data.assigned;
        }
        written = m_core->runInternal(texts.insert, binds, true);
        // When there is a RETURNING clause, the identity is the last value of the first returned
        // row; otherwise the engine is asked for the last inserted identity.
        identity = texts.insertReturning.isEmpty()
            ? engine.lastInsertIdentity()
            : (written.rows.empty() ? QVariant() : written.rows.front().back());
    } else {
        identity = identityOf(data, data.current);
        // An edit with no assignments writes nothing but still reads the row back below.
        if (!binds.empty()) {
            QStringList sets;
            for (std::size_t i = 0; i < data.columns.size(); ++i)
                if (data.assigned[i])
                    sets << QStringLiteral("%1 = :%2").arg(texts.quotedOrigins[i], texts.bindNames[i]);
            // The identity is bound under the name the engine's identityCondition uses.
            binds.emplace_back(QStringLiteral("ORA_ROWID"), identity);
            const EngineResult result = m_core->runInternal(
                QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(texts.quotedTable, sets.join(QStringLiteral(", ")), engine.identityCondition()),
                binds, true);
            // No changed rows means the identity no longer finds the row.
            if (result.changes == 0)
                m_core->raiseLayer(LayerError::RowChanged, QStringLiteral("The row has been deleted by another user"));
        }
    }

    // Read the row back as the database holds it (defaults, triggers, conversions).
    std::vector<QVariant> values = data.buffer;
    const bool givenBack = data.mode == DynasetData::Mode::Add && !texts.insertReturning.isEmpty();
    if (!texts.readBack.isEmpty()) {
        // After an INSERT with RETURNING, the returned row is used instead of a second query.
        const EngineResult result = givenBack ? std::move(written)
            : m_core->runInternal(texts.readBack, {{QStringLiteral("ORA_ROWID"), identity}}, false);
        if (!result.rows.empty()) {
            // `k` counts origin columns only. For columns A (origin a), B (expression) and C
            // (origin c), the returned row is [a, c, id], so values[0] takes row[0] and values[2]
            // takes row[1], while B keeps its buffer value.
            std::size_t k = 0;
            for (std::size_t i = 0; i < data.columns.size(); ++i)
                if (!data.columns[i].originColumn.isEmpty()) {
                    values[i] = (data.options & DynasetOption::KeepTrailingBlanks) ? result.rows.front()[k]
                                                                                   : stripTrailingBlanks(result.rows.front()[k]);
                    ++k;
                }
        }
    }

    if (data.mode == DynasetData::Mode::Add) {
        const bool wasEof = Eof();
        DynasetData::Row row{data.nextBookmark++, storeRow(data, std::move(values), identity)};
        data.lastModified = row.bookmark;
        data.rows.push_back(row);
        // Appended rows go at the end. When the set stood at EOF, current follows the new end, so
        // the set stays at EOF.
        if (wasEof)
            data.current = qsizetype(data.rows.size());
    } else {
        // Only the row's cell pointer changes, so its bookmark stays valid. The old cells remain
        // in the store.
        data.rows[data.current].cells = storeRow(data, std::move(values), identity);
        data.lastModified = data.rows[data.current].bookmark;
    }
    data.mode = DynasetData::Mode::None;
}

void Dynaset::DbDelete()
{
    DynasetData& data = *m_data;
    if (!data.updatable)
        m_core->raiseLayer(LayerError::NotUpdatable, QStringLiteral("The result set is not updatable"));
    if (Eof() || Bof())
        m_core->raiseLayer(LayerError::NoCurrentRow, QStringLiteral("No current row"));
    // Edit mode is left before the write, so a failed delete still drops pending assignments.
    data.mode = DynasetData::Mode::None;
    EngineConnection& engine = m_core->engine();
    const EngineResult result = m_core->runInternal(
        writeTextsOf(data, engine).remove, {{QStringLiteral("ORA_ROWID"), identityOf(data, data.current)}}, true);
    if (result.changes == 0)
        m_core->raiseLayer(LayerError::RowChanged, QStringLiteral("The row has been deleted by another user"));
    // After the erase, current points at the next row, or at EOF if the last row was deleted.
    data.rows.erase(data.rows.begin() + data.current);
}

Dynaset::BookmarkValue Dynaset::Bookmark() const
{
    if (Eof() || Bof())
        m_core->raiseLayer(LayerError::NoCurrentRow, QStringLiteral("No current row"));
    return m_data->rows[m_data->current].bookmark;
}

void Dynaset::setBookmark(BookmarkValue bookmark)
{
    // The binary search relies on `rows` being in bookmark order. A deleted row's bookmark is not
    // found and raises BadBookmark.
    const auto found = std::lower_bound(m_data->rows.begin(), m_data->rows.end(), bookmark,
                                        [](const DynasetData::Row& row, qint64 wanted) { return row.bookmark < wanted; });
    if (found != m_data->rows.end() && found->bookmark == bookmark) {
        m_data->mode = DynasetData::Mode::None;
        m_data->current = qsizetype(found - m_data->rows.begin());
        return;
    }
    m_core->raiseLayer(LayerError::BadBookmark, QStringLiteral("Invalid bookmark"));
}

Dynaset::BookmarkValue Dynaset::LastModified() const
{
    // Stays 0 until the first successful DbUpdate, since bookmarks start at 1.
    return m_data->lastModified;
}

} // namespace kalmor::db
