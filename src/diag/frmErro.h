#pragma once
// The system stop window ("Parada do Sistema"): shown for a run-time failure that no
// routine expected. It opens collapsed with the stop icon and the short error text; the
// details show the full text and the location, and the clipboard button prepares the
// support report (see SupportReport.h), puts it on the clipboard, opens it in the text
// editor and leaves the body alone on the clipboard. Closing it does not end the program.
//
// Loading it closes one busy section (PopHourglass), since the failing routine usually
// opened one.

#include "util/UserInterface.h"

#include <QDialog>

class QFrame;
namespace kalmor { class FixedOuterSize; }
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kalmor {

class frmErro : public QDialog {
    Q_OBJECT
public:
    explicit frmErro(const UnexpectedErrorReport& pending, QWidget* parent = nullptr);

    // The error text cut around its first "ORA-" code: the short text is the code's line;
    // the prefix is what came before it (plus a line feed) or, without a code,
    // "Erro <number>: "; the rest follows the short text.
    struct ErrorTextParts {
        QString prefix;
        QString shortText;
        QString rest;
    };
    static ErrorTextParts splitErrorText(qint32 number, const QString& text);

    QLabel* Picture1;
    QLabel* txtSimples;
    QPushButton* cmdFecha;
    QPushButton* cmdDet;
    QPushButton* cmdClipboard;
    QFrame* Panel3D1;
    QPlainTextEdit* txtCompleto;

public slots:
    void cmdFecha_Click();
    void cmdDet_Click();
    void cmdClipboard_Click();

private:
    void Form_Load(const UnexpectedErrorReport& pending);
    // The outer height, frame included.
    void setHeightTwips(int twips);

    FixedOuterSize* m_outerSize;
    QString m_location;
};

} // namespace kalmor
