#pragma once
// The one error value of the database objects layer.
//
// A failing call of the layer sets the LastServerErr/LastServerErrText/LastServerErrPos
// properties of the object it was made on and then throws kalmor::VbError with number 440
// (VbErr::Automation). Two kinds:
//
// - server error: `number` is the Oracle error number (1, 942, 2291, 20001, ...) and
//   `text` one or more "ORA-NNNNN: message" lines separated by "\n". The engine's own words
//   follow on a last line beginning with the engine's name ("SQLite: ..."), so nothing the
//   engine said is lost. The VbError's description is the same text.
// - failure of the layer itself (no server error): LastServerErr stays 0 and the VbError's
//   description begins with an "OIP-NNNNN: " code (see LayerError below).
//
// `position` is the 0-based character offset of the error in the statement as the
// program wrote it (never in the rewritten text the engine saw); 0 when not known.

#include <QString>

namespace kalmor::db {

struct ServerError {
    int number = 0;
    QString text;
    int position = 0;

    bool isError() const { return number != 0; }

    // "ORA-NNNNN: message" with the number written in five digits.
    static ServerError oracle(int number, const QString& message, int position = 0);
    // The same with the message of the number in the table of Oracle messages (OracleMessages.h).
    static ServerError oracle(int number, int position = 0);
    // Appends "\n" + line to the text (another ORA- line or the engine's own words).
    ServerError& addLine(const QString& line);
};

// Codes of the layer's own failures (description "OIP-NNNNN: text"). LastServerErr is 0.
namespace LayerError {
inline constexpr int NoCurrentRow = 4100;       // EOF/BOF: no current row
inline constexpr int FieldNotFound = 4101;      // no field with that name or position
inline constexpr int ParameterNotFound = 4102;  // no parameter with that name
inline constexpr int ParameterExists = 4103;    // Parameters.Add of a name already there
inline constexpr int BadBindValue = 4104;       // a value that cannot be bound
inline constexpr int NotUpdatable = 4105;       // read-only or multi-table result set
inline constexpr int NotEditing = 4106;         // field assignment / DbUpdate without DbEdit/DbAddNew
inline constexpr int RowChanged = 4107;         // the row was deleted or changed meanwhile
inline constexpr int DatabaseClosed = 4108;     // the database object was released
inline constexpr int TransactionOpen = 4109;    // DbBeginTrans while one is open
inline constexpr int NoTransaction = 4110;      // commit/rollback without a transaction
inline constexpr int BadOption = 4111;          // unknown option or address form
inline constexpr int BadBookmark = 4112;        // bookmark of no row of this set
}

// The description of a layer failure: "OIP-0NNNN: text".
QString layerErrorText(int code, const QString& text);

} // namespace kalmor::db
