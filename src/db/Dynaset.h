#pragma once
// A result set ("dynaset") of a query, created by Database::DbCreateDynaset.
//
// - It stands on its first row when created; Eof() is true when it has no row, or after
//   DbMoveNext past the last row. (The member is Eof() because EOF is a C macro.)
// - Values (Field::Value): a null QVariant for NULL, qint64 or double for numbers,
//   QString for texts, QDateTime for dates. Without DynasetOption::KeepTrailingBlanks
//   trailing blanks are removed from texts.
// - Fields by position from 0 or by name ignoring case; names read in upper case (the
//   column alias, or the column name without its table prefix).
// - Updatable when it reads one table (no join, no grouping) and was not created
//   read-only: DbEdit / DbAddNew, field value assignments, DbUpdate; DbDelete. Rows are
//   found again by their identity (rowid on SQLite). A value assigned as text is
//   converted to the column's type (an empty text to NULL, a date text in the session's
//   NLS_DATE_FORMAT). Outside a session transaction each DbUpdate/DbDelete is durable on
//   return.
// - sql() / setSql() and DBRefresh(): run again (with the parameters' current values),
//   back on the first row.
// Every failure sets the database object's LastServerErr* and throws VbError 440.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace kalmor::db {

namespace detail { class DatabaseCore; struct DynasetData; }

namespace DynasetOption {
inline constexpr int Default = 0;
inline constexpr int KeepTrailingBlanks = 2;
inline constexpr int ReadOnly = 4;
inline constexpr int NoCaching = 8;   // accepted; rows are always read at creation
}

class Dynaset;

class Field {
public:
    const QString& Name() const { return m_name; }
    // The value in the current row (or the value being edited). Throws 440 (OIP-04100)
    // when there is no current row and no edit in progress.
    QVariant Value() const;
    // Assignment during DbEdit/DbAddNew; throws 440 (OIP-04106) otherwise.
    void setValue(const QVariant& value);

private:
    friend class Dynaset;
    Field(Dynaset* owner, int index, QString name)
        : m_owner(owner), m_index(index), m_name(std::move(name)) {}
    Dynaset* m_owner;
    int m_index;
    QString m_name;
    QString m_engineName;   // the column's name as the engine gave it (m_name is made from it)
};

class FieldCollection {
public:
    int Count() const { return m_count; }
    // By position from 0; throws 440 (OIP-04101) when out of range.
    Field& operator()(int index);
    // By name ignoring case; throws 440 (OIP-04101) when absent.
    Field& operator()(const QString& name);
    Field& operator[](int index) { return (*this)(index); }

private:
    friend class Dynaset;
    Dynaset* m_owner = nullptr;
    // Field objects stay valid for the set's lifetime (callers keep them across
    // DBRefresh); after a refresh with fewer columns the extra ones are out of range.
    std::vector<std::unique_ptr<Field>> m_fields;
    int m_count = 0;
};

class Dynaset {
public:
    ~Dynaset();
    Dynaset(const Dynaset&) = delete;
    Dynaset& operator=(const Dynaset&) = delete;

    bool Eof() const;
    bool Bof() const;
    // Number of rows of the set (rows added by DbAddNew included, deleted rows excluded).
    qint64 RecordCount() const;

    FieldCollection& Fields() { return m_fields; }
    Field& Fields(int index) { return m_fields(index); }
    Field& Fields(const QString& name) { return m_fields(name); }
    Field& operator[](int index) { return m_fields(index); }

    void dbMovefirst();
    void DbMoveNext();
    void DbMovePrevious();
    void DbMoveLast();

    void DbEdit();
    void DbAddNew();
    void DbUpdate();
    void DbDelete();
    // Leaves DbEdit/DbAddNew without writing.
    void cancelEdit();
    bool editing() const;

    // A bookmark names a row of this set for as long as the set lives.
    using BookmarkValue = qint64;
    BookmarkValue Bookmark() const;
    void setBookmark(BookmarkValue bookmark);
    // The row most recently written by DbUpdate.
    BookmarkValue LastModified() const;

    QString sql() const;
    void setSql(const QString& sql);
    void DBRefresh();

    int options() const;

private:
    friend class Database;
    friend class Field;
    friend class FieldCollection;
    Dynaset(std::shared_ptr<detail::DatabaseCore> core, std::unique_ptr<detail::DynasetData> data);
    void rebuildFields();

    std::shared_ptr<detail::DatabaseCore> m_core;
    std::unique_ptr<detail::DynasetData> m_data;
    FieldCollection m_fields;
};

} // namespace kalmor::db
