#pragma once
// Record states of the obligations block and which of its controls each state enables.

#include <QString>

namespace kalmor {

enum class RecordState {
    Disabled,  // no establishment chosen: nothing in the block can be used
    NoRecord,  // an establishment, but no current record: the fields take a new entry
    DBRecord,  // the selected list row as read from the database: it can only be deleted
    NewRecord, // "&Incluir" was pressed and a new record is being typed
};

// "Disabled", "NoRecord", "DBRecord" or "NewRecord".
QString recordStateName(RecordState state);

// The enabled state of the block's controls right after entering a state. The save and
// undo buttons change afterwards with the changed flag (the first edit turns both on).
struct BlockControls {
    bool insert = false;
    bool remove = false;
    bool save = false;
    bool undo = false;
    bool code = false; // the code field and its pick-list button
};
BlockControls blockControlsFor(RecordState state);

} // namespace kalmor
