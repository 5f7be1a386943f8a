#pragma once
// The calls through which a window offers a pick list from a database table:
//
//   qint16 slot = 0;
//   ldLovPrepare("KALMOR/Z4/EST", "Estabelecimentos de uma Empresa", 0,
//                "COR_ESTABELECIMENTO EST,COR_PESSOA PFJ", "PFJ.PFJ_CODIGO = EST.EST_CODIGO", slot);
//   ldLovAddColumn(slot, 1, "EST.EST_CODIGO", 20, "Código Interno");
//   ldLovAddColumn(slot, 2, "PFJ.MNEMONICO", 60, "Nome");
//   if (ldLovShow(slot, criterion, QString()))
//       code = ldLovGetValue(slot, 1);
//
// The list window itself lives in a higher layer: this library only knows it through
// LovWindow, and the program installs the factory that makes the real window at start-up
// (setLovWindowFactory). Every preparation unloads the previous window first, so at most
// one window exists at a time and it sits in slot 0.
//
// The routines have no error handling of their own: a failure propagates to the caller,
// whose report names it.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QWidget;

namespace kalmor {

// What the calls need of a list-of-values window: its hidden stores, its column array,
// the hidden activation button and a modal show. Names follow the window's own controls.
class LovWindow {
public:
    virtual ~LovWindow() = default;

    // The top-level widget (placed by ldLovRestorePos). Its dynamic property "Tag" is the
    // list's key.
    virtual QWidget* widget() = 0;

    virtual void setTag(const QString& tag) = 0;
    virtual void setZsSQLFrom(const QString& text) = 0;
    virtual void setZsSQLDesignWhere(const QString& text) = 0;
    virtual void setZsMaxRows(const QString& text) = 0;
    virtual void setZsTitle(const QString& text) = 0;
    virtual void setZsSLItems(const QString& text) = 0;
    virtual void setZsSQLRunTimeWhere(const QString& text) = 0;
    virtual void setZsBindVals(const QString& text) = 0;
    virtual QString zsAction() const = 0;

    // Loads element n (from 1) of the column array when needed and sets its caption.
    virtual void setZsSLI(int n, const QString& caption) = 0;
    // The tag of element n: the chosen row's value of column n; empty when not loaded.
    virtual QString zsSLITag(int n) const = 0;

    // Presses the hidden activation button: the window reads its rows at once.
    virtual void pressActivate() = 0;
    // The activation button's tag: "True" when rows can be offered, "False" otherwise.
    virtual QString activateTag() const = 0;

    // Shows the window modally; returns when it has hidden itself.
    virtual void showModal() = 0;
};

using LovWindowFactory = std::function<std::unique_ptr<LovWindow>()>;

// Installs the factory the calls use to create a window (the program's start-up does it
// once). Without one, ldLovPrepare fails with error 429 (object cannot be created).
void setLovWindowFactory(LovWindowFactory factory);

// Unloads every loaded window, then prepares a fresh one in the next slot (always 0):
// stores its FROM clause, design condition, title, row limit (a value below 1 becomes
// 1000), tag and column count "0", and places it with ldLovRestorePos.
void ldLovPrepare(const QString& tag, const QString& title, qint16 maxRows, const QString& sqlFrom,
                  const QString& sqlDesignWhere, qint16& slot);

// Defines column n (1, 2, ... in order): caption heading\width\expression, or
// heading\\expression for width 0 (read and returned, not displayed); the column count
// becomes n.
void ldLovAddColumn(qint16 slot, int n, const QString& expression, qint16 width,
                    const QString& heading);

// Hands the run-time condition and the bind values text to the window and activates it.
// When nothing matched (the window has told the user) it returns false without showing
// the window; otherwise it shows the window modally and answers whether a row was chosen.
bool ldLovShow(qint16 slot, const QString& runTimeWhere, const QString& bindValues);

// Column n of the chosen row, as text.
QString ldLovGetValue(qint16 slot, int n);

// Unloads every window and frees every slot.
void ldLovUnloadAll();

// Puts a window at the position saved under its "Tag" property followed by "LovPos" in
// RURE.INI ("left,top,width,height" in twips). No saved position, or one that is not four
// whole numbers with a positive width and height, centres the window instead.
void ldLovRestorePos(QWidget* window);

// The window in a slot, or nullptr (for tests and diagnostics).
LovWindow* ldLovWindow(qint16 slot);

} // namespace kalmor
