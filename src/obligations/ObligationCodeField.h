#pragma once
// The obligation code field of the obligations block: the code ("&Sigla:") with the
// pick-list button beside it, the title of the obligation the code names ("Titulo:") and
// the hidden store lblOBRFIS_ID that keeps that obligation's ID.
//
// Codes are typed in upper case. Ctrl+L in the field, or the button beside it, opens the
// pick list of obligations (KALMOR_FKL_OBRFIS_ID). Leaving the field checks the code
// (KALMOR_FKV_OBRFIS_ID): an exact code is taken, a prefix of exactly one code is
// completed, a prefix of several codes offers them in the pick list; the title is shown
// and the ID kept. A change of focus that only comes from another window or a menu, or
// from the pick list itself, checks nothing.
//
// Whether a change of the code counts as an entry is the block's business (it knows the
// record state): it reports one with markEdited, and checkIfEdited checks a code edited
// since the last check before a save that does not come through leaving the field.

#include <QObject>
#include <QString>

class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace kalmor {

class ObligationCodeField : public QObject {
    Q_OBJECT
public:
    // Makes the prompts, the code field, its button and the title inside block, and the
    // ID store among window's hidden stores.
    ObligationCodeField(QWidget* block, QWidget* window);

    // The code field: the block gives it the focus and checks it before a save.
    QLineEdit* codeEdit() const { return txtSIGLA; }
    QLineEdit* titleEdit() const { return txtTITULO; }

    // The obligation's ID as the last check or the record left it, as text.
    QString obligationId() const;
    // Shows a record's obligation, as read from the database.
    void setObligation(const QString& id, const QString& code, const QString& title);
    void clear();
    // The code field and its button take entries (or not).
    void setEntryEnabled(bool enabled);

    // The user's edit of the code since the last check (see the header).
    void markEdited() { m_checked = false; }
    void checkIfEdited();

    // Places the controls in the block's coordinates.
    void layoutControls();

    bool KALMOR_FKL_OBRFIS_ID(const QString& criterion, const QString& bindValues);
    bool KALMOR_FKV_OBRFIS_ID();

    void txtSIGLA_GotFocus();
    void txtSIGLA_LostFocus();
    // A typed character: keyAscii 12 (Ctrl+L) opens the pick list and is discarded (0 on
    // return); any other code comes back in upper case.
    void txtSIGLA_KeyPress(int& keyAscii);
    void cmdWSIGLA_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool txtSIGLAKeyEvent(QKeyEvent* event);

    QLabel* lblPSIGLA;
    QLineEdit* txtSIGLA;
    QToolButton* cmdWSIGLA;
    QLabel* lblPTITULO;
    QLineEdit* txtTITULO;
    QLabel* lblOBRFIS_ID;

    // False from the user's last edit of the code until the code has been checked.
    bool m_checked = true;
    bool m_pickListOpen = false;
    // Set while a changed key or composed text is sent to the field in place of the typed one.
    bool m_retypingKey = false;
};

} // namespace kalmor
