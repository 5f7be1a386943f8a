#pragma once
// The query criterion window and lgAskCriterion, which opens it.
//
// Before a pick list opens, the caller asks for a search criterion on the list's key
// column: one entry field whose text becomes the condition  column LIKE 'entry'. A
// plain entry means "begins with" ("%" is added when the entry has none); the user's own
// "%" and "_" stay wildcards. The entry is written as a quoted SQL literal with every
// quote doubled, so a quote typed in it (O'BRIEN) is part of the pattern and can neither
// break the statement nor change what it does.
//
// The window lives for the rest of the run once opened, hidden between uses: asking again
// for the same label shows the previous entry selected; another label starts empty.
// lgAskCriterion lives here, beside its window, because only windows of higher layers
// ask for a criterion; nothing below this library needs it.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kalmor {

class frmlgAskQry : public QDialog {
    Q_OBJECT
public:
    explicit frmlgAskQry(QWidget* parent = nullptr);

    QLineEdit* txtEntry;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    // Hidden stores: zsAction ("-1" after OK, "False" otherwise), zsWhere (the pattern
    // built from the entry), zsUpper (input: "-1" forces upper case, "0" keeps the case).
    QLabel* zsAction;
    QLabel* zsWhere;
    QLabel* zsUpper;

    // Whether zsUpper reads true (any non-zero number, or "True").
    bool upperCaseForced() const;

    // The window lgAskCriterion uses, created on first use; nullptr before that.
    static frmlgAskQry* shared();
    // Test support: unloads the shared window and forgets the last label.
    static void unloadShared();

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

public:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
};

// Asks for a criterion on column (an SQL column expression), naming label in the caption
// ("Entre o critério de pesquisa para <label>", or without " para ..." for an empty
// label), with entries of at most maxLength characters, in upper case when upperCase.
// Returns -1 when the user pressed OK, with condition = column LIKE 'pattern' (empty when
// the pattern is); 0 otherwise, with an empty condition.
qint16 lgAskCriterion(const QString& column, const QString& label, int maxLength, bool upperCase,
                      QString& condition);

// The text as an SQL string literal: in single quotes, every quote inside doubled.
QString sqlQuoted(const QString& text);

} // namespace kalmor
