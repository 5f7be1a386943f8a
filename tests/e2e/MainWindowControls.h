/*
 * Gathers typed pointers to the main window's controls and menu entries, each found once in the
 * constructor by its object name through namedControl. Tests then use them as plain fields.
 * Construct it only after the window has built its controls. The struct owns none of the pointers,
 * and they dangle once the window is deleted.
 */
#pragma once
// The controls of the main window "Obrigações por Estabelecimento" the end-to-end tests
// use, found by the names the program gives them.

#include "NamedControl.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace kalmor::test {

struct MainWindowControls {
    // The window is taken as a QObject, and each field asks namedControl for its own type, so
    // labels, buttons, actions and menus are all found through the same path.
    explicit MainWindowControls(const QObject* window)
        : pnlEST_CODIGO(get<QLabel>(window, "pnlEST_CODIGO")),
          pnlMNEMONICO(get<QLabel>(window, "pnlMNEMONICO")),
          cmdESTQuery(get<QPushButton>(window, "cmdESTQuery")),
          lst(get<QListWidget>(window, "lst")),
          txtSIGLA(get<QLineEdit>(window, "txtSIGLA")),
          cmdWSIGLA(get<QToolButton>(window, "cmdWSIGLA")),
          txtTITULO(get<QLineEdit>(window, "txtTITULO")),
          cmdKALMORInsert(get<QPushButton>(window, "cmdKALMORInsert")),
          cmdKALMORDelete(get<QPushButton>(window, "cmdKALMORDelete")),
          cmdKALMORSaveRecord(get<QPushButton>(window, "cmdKALMORSaveRecord")),
          cmdKALMORUndoRecord(get<QPushButton>(window, "cmdKALMORUndoRecord")),
          lblRecordIndicator(get<QLabel>(window, "lblRecordIndicator")),
          lblOBRFIS_ID(get<QLabel>(window, "lblOBRFIS_ID")),
          lblID(get<QLabel>(window, "lblID")),
          picStatusBar(get<QFrame>(window, "picStatusBar")),
          pnlUser(get<QLabel>(window, "pnlUser")),
          mnuExit(get<QAction>(window, "mnuExit")),
          mnuCut(get<QAction>(window, "mnuCut")),
          mnuCopy(get<QAction>(window, "mnuCopy")),
          mnuPaste(get<QAction>(window, "mnuPaste")),
          mnuStatusBar(get<QAction>(window, "mnuStatusBar")),
          mnuOptions(get<QAction>(window, "mnuOptions")),
          mnuNavigate(get<QMenu>(window, "mnuNavigate")),
          mnuHelp(get<QMenu>(window, "mnuHelp")),
          mnuAbout(get<QAction>(window, "mnuAbout"))
    {
    }

    QLabel* pnlEST_CODIGO;
    QLabel* pnlMNEMONICO;
    QPushButton* cmdESTQuery;
    QListWidget* lst;
    QLineEdit* txtSIGLA;
    QToolButton* cmdWSIGLA;
    QLineEdit* txtTITULO;
    QPushButton* cmdKALMORInsert;
    QPushButton* cmdKALMORDelete;
    QPushButton* cmdKALMORSaveRecord;
    QPushButton* cmdKALMORUndoRecord;
    QLabel* lblRecordIndicator;
    // lblOBRFIS_ID and lblID hold the current record's keys for checks, not text meant for the
    // user.
    QLabel* lblOBRFIS_ID; // hidden stores of the current record
    QLabel* lblID;
    QFrame* picStatusBar;
    QLabel* pnlUser;
    QAction* mnuExit;
    QAction* mnuCut;
    QAction* mnuCopy;
    QAction* mnuPaste;
    QAction* mnuStatusBar;
    QAction* mnuOptions;
    QMenu* mnuNavigate;
    QMenu* mnuHelp;
    QAction* mnuAbout;

private:
    // Converts the literal name to QLatin1String for namedControl. The template argument picks the
    // control class that is looked up.
    template <typename T>
    static T* get(const QObject* window, const char* name)
    {
        return namedControl<T>(window, QLatin1String(name));
    }
};

} // namespace kalmor::test
