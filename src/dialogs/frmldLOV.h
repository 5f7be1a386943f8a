#pragma once
// The program's pick list: a modal window that runs one SELECT on the shared database
// object, lists its rows as fixed-width text under a heading line, narrows them with a
// find box (prefix search) or a wildcard filter, and hands back every column of the
// chosen row.
//
// Configured and run only through the list-of-values calls (ld/LovCalls.h): the caller
// fills the hidden "zs" stores and the zsSLI column array, presses cmdActivate (which
// reads the rows at once), shows the window only when cmdActivate's tag reads "True", and
// reads zsAction ("OK", "CANCEL" or "NOROWS") and the zsSLI tags after the window has
// hidden itself. Tags are the dynamic property "Tag" of the form and of its controls.
//
// Column description (caption of zsSLI(j)): heading\width\expression; an empty width
// means the column is read and returned but not displayed.

#include "dialogs/LovRows.h"
#include "ld/LovCalls.h"
#include "lg/WindowPlacement.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace kalmor {

class LovListModel;

class frmldLOV : public QDialog, public LovWindow {
    Q_OBJECT
public:
    explicit frmldLOV(QWidget* parent = nullptr);
    ~frmldLOV() override;

    // The factory the program installs for the list-of-values calls.
    static LovWindowFactory factory();

    // The select list and the heading built from the column descriptions.
    struct SelectList {
        QString selectList;   // "E1 S1, E2 S2, ..." with the display string "... S0, " in front
        QString heading;      // the headings of the displayed columns, padded
        bool severalColumns = false;
    };
    // columns: the captions of zsSLI(1..); items: zsSLItems as a number.
    static SelectList buildSelectList(const QStringList& columns, int items);

    // Find box classes: 0 nothing to find (empty or only wildcards "*"), 1 a plain prefix,
    // 2 a wildcard pattern. text comes back trimmed with "%" as "*" and "_" as "?".
    static int NormaliseFind(QString& text);

    // The statement GetListFromDB runs (for tests and diagnostics).
    QString listStatement() const;

    // Visible controls.
    QLabel* lblHeading;
    QWidget* pnlContainer;
    QListView* lstLOV;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* lblFind;
    QLineEdit* txtFind;
    QPushButton* cmdFilter;

    // Hidden stores and the activation button.
    QPushButton* cmdActivate;
    QLabel* zsTitle;
    QLabel* zsSQLFrom;
    QLabel* zsSQLDesignWhere;
    QLabel* zsMaxRows;
    QLabel* zsSLItems;
    QLabel* zsSQLRunTimeWhere;
    QLabel* zsBindVals;
    QLabel* zsActionLabel; // objectName "zsAction"
    // zsSLI(1..n), loaded on demand; element 0 is never used.
    QList<QLabel*> zsSLI;

    // The list's entries as shown (item data: row number in the fetched set, from 1).
    int listCount() const;
    QString listText(int index) const;
    int listItemData(int index) const;
    int selectedIndex() const; // -1 when nothing is selected
    bool listFiltered() const { return m_filtered; }

    // LovWindow
    QWidget* widget() override { return this; }
    void setTag(const QString& tag) override;
    void setZsSQLFrom(const QString& text) override;
    void setZsSQLDesignWhere(const QString& text) override;
    void setZsMaxRows(const QString& text) override;
    void setZsTitle(const QString& text) override;
    void setZsSLItems(const QString& text) override;
    void setZsSQLRunTimeWhere(const QString& text) override;
    void setZsBindVals(const QString& text) override;
    QString zsAction() const override;
    void setZsSLI(int n, const QString& caption) override;
    QString zsSLITag(int n) const override;
    void pressActivate() override;
    QString activateTag() const override;
    void showModal() override;

public slots:
    void cmdActivate_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdFilter_Click();
    void txtFind_Change();
    void lstLOV_DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // Escape: handled as Cancel.
    void reject() override;

private:
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void Form_Deactivate();
    void txtFind_LostFocus();
    void lstLOV_KeyPress(const QString& typed);

    bool GetListFromDB();
    void FillList(const QString& pattern);
    void FindPrefix(const QString& text);
    void enterFilterMode();
    void leaveFilterMode();
    void selectEntry(int index, bool makeTop);
    void clearSelection();
    void showRows(std::vector<int> rows);
    QStringList columnCaptions() const;

    int m_rowCount = 0;             // rows listed by the last fetch
    LovRows m_rows;                 // row r (from 1) at r - 1: as listed, and what OK hands back
    QString m_selectList;
    QString m_heading;
    bool m_severalColumns = false;
    bool m_filtered = false;
    LovListModel* m_model;
    AnchorList m_anchors;
    QSize m_designSize;
};

} // namespace kalmor
