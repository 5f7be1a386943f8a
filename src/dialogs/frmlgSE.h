#pragma once
// The server error window: where a database statement failed, the server's error number
// and message, and on request the failing statement with the offending word selected.
//
// Filled by the caller through its controls (lblLocation, lblErrNum, lblErrText, txtSql and
// the hidden store zsPos, which holds the 1-based error position in decimal), then run
// modally. Each window starts collapsed with the statement hidden; cmdSQL appears only when
// there is a statement. No result is read back.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace kalmor { class FixedOuterSize; }

namespace kalmor {

class frmlgSE : public QDialog {
    Q_OBJECT
public:
    explicit frmlgSE(QWidget* parent = nullptr);

    // The part of the statement marked for the error position: start (0-based, in
    // characters of the statement) and length. position is 1-based; the mark is empty for a
    // position at a blank or beyond the end, one character for a position at anything that
    // is not part of a name, and the whole rest of the name otherwise.
    struct ErrorMark {
        int start = 0;
        int length = 0;
    };
    static ErrorMark errorMark(const QString& statement, int position);

    // Fills txtSql with the statement, keeping its line ends so that the error position,
    // which counts a carriage return and line feed as two characters, marks the right word.
    void setSqlText(const QString& statement);

    QLabel* lblLoc;
    QLabel* lblLocation;
    QLabel* lblErrNumber;
    QLabel* lblErrNum;
    QLabel* lblErrTxt;
    QLabel* lblErrText;
    QPushButton* cmdOK;
    QPushButton* cmdSQL;
    QLabel* lblSQLStmt;
    QPlainTextEdit* txtSql;
    QLineEdit* zsPos;

public slots:
    void cmdSQL_Click();
    void cmdOK_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void markErrorPosition();
    void applyGeometry();

    // Measures that the toggle changes, kept in twips so that expanding and collapsing
    // come back to exactly the same pixels.
    QString m_statement;
    FixedOuterSize* m_outerSize;
    int m_heightTwips; // outer height, frame included
    int m_buttonTopTwips;
};

} // namespace kalmor
