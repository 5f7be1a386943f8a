#pragma once
// The options window "Opções": the form runtime's options for the current run.
//
// Each showing starts from the options in memory (lgOptions()): the three check boxes take
// AutoCommit, CoordOnActivate and CloseDetailsOnDisable, and the hint delay selects
// "&Desligado" (0), "Espera &curta" (below 1125 ms, halfway between the two delays offered)
// or "Espera &longa". OK puts the window's values into memory at once (the hint timer's
// new delay applies from the next hint on), writes all four to RURE.INI and hides the
// window; Cancel (or Escape) only hides it, so what was changed in a cancelled showing is
// forgotten. The window is hidden, never destroyed, by both: its owner keeps it for reuse.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kalmor {

class frmlgOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmlgOptions(QWidget* parent = nullptr);

    // The option button of a delay, as the window selects it when shown.
    static const char* hintDelayButtonName(int milliseconds);

    QCheckBox* chkAutoCommit;
    QCheckBox* chkCoordOnActivate;
    QCheckBox* chkCloseDetailsOnDisable;
    QGroupBox* fraHT;
    QRadioButton* optHTShort;
    QRadioButton* optHTLong;
    QRadioButton* optHTOff;
    QLabel* lblHintTimerDelay;   // hidden: the delay chosen in the window, in decimal
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

public slots:
    void optHTShort_Click();
    void optHTLong_Click();
    void optHTOff_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void fitToCaptions();
};

} // namespace kalmor
