/*
 * Keeps list-of-values windows in one process-wide table of parallel vectors (the window and its
 * in-use flag) plus a slot count, and creates the windows through an installed factory.
 * ldLovPrepare always clears the table first, so the new window takes slot 0. Later calls reach it
 * through windowIn, which throws subscript-out-of-range for a slot outside the count, a slot not
 * in use, or an empty one. Columns, the run-time condition and the bind values go to the window as
 * text stores, and its position comes from RURE.INI.
 */
#include "ld/LovCalls.h"

#include "lg/RureIni.h"
#include "lg/WindowPlacement.h"
#include "platform/Twips.h"
#include "util/VbError.h"

#include <QStringList>
#include <QWidget>

#include <vector>

namespace kalmor {

namespace {

// The instance table: windows, their in-use flags and the number of slots.
struct LovTable {
    std::vector<std::unique_ptr<LovWindow>> windows;
    // -1 marks a slot in use and 0 a free one.
    std::vector<qint16> inUse;
    qint16 count = 0;
    LovWindowFactory factory;
};

// Never destroyed: a window left loaded at exit must not be deleted after the
// application object is gone.
LovTable& table()
{
    static LovTable* instance = new LovTable;
    return *instance;
}

LovWindow& windowIn(qint16 slot)
{
    LovTable& t = table();
    // Each of the four conditions makes the slot unusable, and the error text names the slot
    // number.
    if (slot < 0 || slot >= t.count || !t.inUse[size_t(slot)] || !t.windows[size_t(slot)])
        throw VbError::withDetail(VbErr::SubscriptOutOfRange, QStringLiteral("lista de valores %1").arg(slot));
    return *t.windows[size_t(slot)];
}

} // namespace

void setLovWindowFactory(LovWindowFactory factory) { table().factory = std::move(factory); }

void ldLovPrepare(const QString& tag, const QString& title, qint16 maxRows, const QString& sqlFrom,
                  const QString& sqlDesignWhere, qint16& slot)
{
    // Unloading first leaves the count at 0 here, so next is always 0.
    ldLovUnloadAll();

    LovTable& t = table();
    if (!t.factory)
        throw VbError::withDetail(VbErr::CannotCreateObject, QStringLiteral("frmldLOV"));
    // The slot is reserved before the window is made; while it has no window its flag stays 0, so
    // windowIn refuses it and ldLovWindow returns nullptr.
    const qint16 next = t.count;
    t.count = qint16(next + 1);
    t.windows.resize(size_t(t.count));
    t.inUse.resize(size_t(t.count), 0);

    std::unique_ptr<LovWindow> window = t.factory();
    if (!window)
        throw VbError::withDetail(VbErr::CannotCreateObject, QStringLiteral("frmldLOV"));
    window->setZsSQLFrom(sqlFrom);
    window->setZsSQLDesignWhere(sqlDesignWhere);
    // A maxRows of 0 is stored as "1000"; a maxRows of 50 is stored as "50".
    window->setZsMaxRows(QString::number(maxRows < 1 ? 1000 : maxRows));
    window->setZsTitle(title);
    window->setZsSLItems(QStringLiteral("0"));
    window->setTag(tag);
    t.windows[size_t(next)] = std::move(window);
    t.inUse[size_t(next)] = -1;

    // Placement comes after setTag because ldLovRestorePos builds its key from the widget's "Tag"
    // property.
    ldLovRestorePos(t.windows[size_t(next)]->widget());
    slot = next;
}

void ldLovAddColumn(qint16 slot, int n, const QString& expression, qint16 width,
                    const QString& heading)
{
    LovWindow& window = windowIn(slot);
    const QString middle = width != 0 ? QString::number(width) : QString();
    // Heading "Nome", width 60 and expression "PFJ.MNEMONICO" give "Nome\60\PFJ.MNEMONICO"; width
    // 0 gives "Nome\\PFJ.MNEMONICO".
    window.setZsSLI(n, heading + u'\\' + middle + u'\\' + expression);
    // The count becomes n itself, so columns must be added in order, ending with the highest n.
    window.setZsSLItems(QString::number(n));
}

bool ldLovShow(qint16 slot, const QString& runTimeWhere, const QString& bindValues)
{
    LovWindow& window = windowIn(slot);
    window.setZsSQLRunTimeWhere(runTimeWhere);
    window.setZsBindVals(bindValues);
    window.pressActivate();
    // Case is ignored; any tag other than "True" means there are no rows, and the window is not
    // shown.
    if (window.activateTag().compare(QStringLiteral("True"), Qt::CaseInsensitive) != 0)
        return false;
    window.showModal();
    // Only an action of exactly "OK" counts as a choice.
    return window.zsAction() == QStringLiteral("OK");
}

QString ldLovGetValue(qint16 slot, int n) { return windowIn(slot).zsSLITag(n); }

void ldLovUnloadAll()
{
    LovTable& t = table();
    for (qint16 i = 0; i < t.count; ++i) {
        if (t.inUse[size_t(i)]) {
            t.inUse[size_t(i)] = 0;
            // Resetting the pointer destroys the window; the vectors are then emptied and the
            // count returns to 0.
            t.windows[size_t(i)].reset();
        }
    }
    t.windows.clear();
    t.inUse.clear();
    t.count = 0;
}

void ldLovRestorePos(QWidget* window)
{
    if (!window)
        throw VbError(VbErr::ObjectNotSet);
    // The tag "KALMOR/Z4/EST" gives the key "KALMOR/Z4/ESTLovPos" in the General section.
    const QString key = window->property("Tag").toString() + QStringLiteral("LovPos");
    const QString saved = lgIniGetText(QStringLiteral("General"), key, QString());

    // Four whole numbers split at the first three commas; anything else (a hand-edited or
    // damaged file) centres the window rather than placing it somewhere unusable.
    const QStringList parts = saved.split(u',');
    // More or fewer than three commas fail this test; so does an empty saved value.
    if (parts.size() == 4) {
        bool ok[4] = {};
        const int left = parts[0].trimmed().toInt(&ok[0]);
        const int top = parts[1].trimmed().toInt(&ok[1]);
        const int width = parts[2].trimmed().toInt(&ok[2]);
        const int height = parts[3].trimmed().toInt(&ok[3]);
        if (ok[0] && ok[1] && ok[2] && ok[3] && width > 0 && height > 0) {
            // Each value is converted from twips on its own axis before the window is moved and
            // sized.
            window->move(Twips::toPixelsX(left), Twips::toPixelsY(top));
            window->resize(Twips::toPixelsX(width), Twips::toPixelsY(height));
            return;
        }
    }
    lgCentreForm(window, window);
}

LovWindow* ldLovWindow(qint16 slot)
{
    LovTable& t = table();
    // Unlike windowIn, this returns nullptr for a bad or unused slot instead of throwing.
    if (slot < 0 || slot >= t.count || !t.inUse[size_t(slot)])
        return nullptr;
    return t.windows[size_t(slot)].get();
}

} // namespace kalmor
