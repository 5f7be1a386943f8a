#pragma once
// Bind parameters of a database object: one collection per database object, each
// parameter found by its name ignoring case. A parameter is written ":NAME" in statement
// text and is bound to every statement run afterwards that names it; a statement naming
// a parameter the collection lacks fails with ORA-01008 (not all variables bound).
//
// Binding rules (the Oracle semantics the program relies on):
// - a null QVariant and the empty text bind as NULL;
// - ServerType 2 (number): a text that reads as a number binds as that number; any other
//   text binds as text, so comparisons with text columns still work;
// - ServerType 12 (date): a text is read in the session's NLS_DATE_FORMAT (ORA-01861 when
//   it does not match), a QDate/QDateTime as it is;
// - ServerType 1 (text) and any other type: the value as it is (numbers as numbers,
//   QDate/QDateTime as dates, texts as texts);
// - a value of any other QVariant type fails with OIP-04104.

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace kalmor::db {

namespace ServerType {
inline constexpr int Text = 1;
inline constexpr int Number = 2;
inline constexpr int Date = 12;
}

namespace ParameterDirection {
inline constexpr int Input = 1;
}

class Parameter {
public:
    Parameter(QString name, QVariant value, int direction);

    const QString& Name() const { return m_name; }
    const QVariant& Value() const { return m_value; }
    void setValue(const QVariant& value) { m_value = value; }
    int ServerType() const { return m_serverType; }
    void setServerType(int serverType) { m_serverType = serverType; }
    int Direction() const { return m_direction; }

private:
    QString m_name;
    QVariant m_value;
    int m_serverType = ServerType::Text;
    int m_direction;
};

class ParameterCollection {
public:
    // The parameter of that name; throws VbError 440 (OIP-04102) when there is none,
    // which is how callers find out that they must Add it.
    Parameter& operator()(const QString& name);
    // nullptr when there is none.
    Parameter* find(const QString& name);
    const Parameter* find(const QString& name) const;

    // Adds an input parameter (direction 1) with server type 1 (text). Throws VbError 440
    // (OIP-04103) when the name exists already.
    Parameter& Add(const QString& name, const QVariant& value, int direction);
    void Remove(const QString& name);
    int Count() const { return int(m_items.size()); }

private:
    std::vector<std::unique_ptr<Parameter>> m_items;
};

} // namespace kalmor::db
