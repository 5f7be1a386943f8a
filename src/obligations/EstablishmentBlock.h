#pragma once
// The establishment block of the main window (the frame "fraEST"): the establishment being
// worked on, by its code and name, and "&Pesquisar", which chooses it through a criterion
// and the pick list of the establishments the suite user was granted.
//
// The block only shows and chooses; what a new choice means for the obligations listed
// under it is the window's business (frmKALMOR::cmdESTQuery_Click).

#include <QGroupBox>

#include <optional>

class QLabel;
class QPushButton;

namespace kalmor {

class EstablishmentBlock : public QGroupBox {
    Q_OBJECT
public:
    explicit EstablishmentBlock(QWidget* parent);

    struct Establishment {
        QString code;
        QString name;
    };

    // Asks for a criterion on the code and offers the granted establishments that match
    // it. The one the user picked; nothing when the user cancelled either window.
    std::optional<Establishment> pick() const;
    void setEstablishment(const Establishment& establishment);
    void clear();
    // The code shown ("" when none).
    QString code() const;

    // "&Pesquisar": the window reacts to it and presses it at its first activation.
    QPushButton* queryButton() const { return cmdESTQuery; }

    // Places the controls inside the frame.
    void layoutControls();
    // Hints of the block's controls, shown in the window's hint panel.
    void attachHints(QLabel* hintPanel);

private:
    QLabel* lblPEST_CODIGO;
    QLabel* pnlEST_CODIGO;
    QLabel* lblPMNEMONICO;
    QLabel* pnlMNEMONICO;
    QPushButton* cmdESTQuery;
};

} // namespace kalmor
