#pragma once
// The obligations block of the main window (the frame "fraKALMOR"): the list of the
// obligations linked to the establishment shown, the current link (its code field, see
// ObligationCodeField) and the buttons that add, delete, save and undo.
//
// The block is a small state machine (RecordState): every routine that moves it goes
// through KALMOR_SetRecordState, which sets the record indicator and the enabled state of
// the block's buttons; the first edit of a record enables "&Gravar" and "&Cancelar"
// through KALMOR_SetChanged. The current link is read through two long-lived result sets
// on :N1 (the link, and its obligation's code and title). Every insertion (key from
// OBR_SEQ_GERAL) and deletion is one committed transaction; a failed one is rolled back
// and leaves the record and its buttons as they were before the click.
//
// The block lists the links of the establishment its owner names (the establishment
// source, read at each query and insertion).

#include "obligations/KeyTable.h"
#include "obligations/RecordState.h"

#include <QGroupBox>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace kalmor {

class ObligationCodeField;

namespace db {
class Dynaset;
class Field;
}

class ObligationsBlock : public QGroupBox {
    Q_OBJECT
public:
    // establishmentCode: the code of the establishment whose links the block shows.
    ObligationsBlock(std::function<QString()> establishmentCode, QWidget* parent);
    ~ObligationsBlock() override;

    // Places the controls inside the frame.
    void layoutControls();
    // Hints of the block's controls, shown in the window's hint panel.
    void attachHints(QLabel* hintPanel);
    // Where the focus goes when a control under it is disabled and neither the list nor
    // the code field can take it.
    void setFocusFallback(QWidget* control) { m_focusFallback = control; }
    // Puts the user in the list, or in the code field when there is nothing to list.
    void focusForWork();
    // The Tab order: after previous, the list, the record's fields and its buttons.
    void setReadingOrderAfter(QWidget* previous);

    ObligationCodeField& codeField() const { return *m_code; }

    RecordState recordState() const { return m_recordState; }
    bool changed() const { return m_changed; }
    qint16 currentPosition() const { return m_currentPosition; }
    // The ID of the list row at index, through its item data and the key table.
    qint32 rowId(int index) const;

    void KALMOR_SetRecordState(RecordState state);
    void KALMOR_SetChanged(bool flag);
    void KALMOR_ClearRecord();
    void KALMOR_ClearBlock(bool disable);
    bool KALMOR_AskSavePending();
    void KALMOR_ApplyPermissions();
    void KALMOR_Coordinate();
    void KALMOR_Query();
    qint16 KALMOR_AddKey(qint32 id);
    bool KALMOR_CreDysBase();
    bool KALMOR_CreDysLookup();
    bool KALMOR_RecordFetch(bool refreshBase);
    void KALMOR_ShowRecord();
    void KALMOR_SelectListRow(bool fetch);
    bool KALMOR_Insert();
    bool KALMOR_ClientDerivation(const QString& operation);
    bool KALMOR_Validate();
    void KALMOR_DeleteRow();

    void cmdKALMORInsert_Click();
    void cmdKALMORDelete_Click();
    void cmdKALMORSaveRecord_Click();
    void cmdKALMORUndoRecord_Click();
    void lst_Click();
    void txtSIGLA_Change();

private:
    void keepFocusUsable();
    void reportWriteFailure(const char* routine);

    QListWidget* lst;
    ObligationCodeField* m_code;
    QPushButton* cmdKALMORInsert;
    QPushButton* cmdKALMORDelete;
    QPushButton* cmdKALMORSaveRecord;
    QPushButton* cmdKALMORUndoRecord;
    QLabel* lblRecordIndicator;
    QLabel* lblEST_CODIGO1; // hidden stores of the current record, as text
    QLabel* lblID;
    QWidget* m_focusFallback = nullptr;

    std::function<QString()> m_establishmentCode;
    RecordState m_recordState = RecordState::Disabled;
    bool m_changed = false;
    bool m_changeTracking = true;
    qint16 m_currentPosition = 0;
    KeyTable m_keys;
    std::unique_ptr<db::Dynaset> m_dysBase;
    std::unique_ptr<db::Dynaset> m_dysLookup;
    std::vector<db::Field*> m_baseFields;
    std::vector<db::Field*> m_lookupFields;
};

} // namespace kalmor
