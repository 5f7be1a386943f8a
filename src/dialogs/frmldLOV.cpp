/*
 * Implements the pick-list window. The constructor builds the controls, fonts and tab order, and
 * Form_Load then records the anchors and captions. The caller fills the hidden stores and clicks
 * cmdActivate, whose handler builds the select list and heading with buildSelectList and runs
 * listStatement through GetListFromDB. GetListFromDB reads every row into m_rows and shows them
 * through LovListModel as row numbers. The find box then drives a prefix search, or, after
 * Filtrar, a wildcard refill by FillList. OK copies the chosen row's columns into the zsSLI tags;
 * Cancel, Escape and closing set CANCEL; hiding or deactivating saves the window's position.
 */
#include "dialogs/frmldLOV.h"

#include "db/Database.h"
#include "db/Dynaset.h"
#include "ld/OraObjects.h"
#include "ld/SqlErrors.h"
#include "lg/FieldChecks.h"
#include "lg/HandlerGuard.h"
#include "lg/HiddenStores.h"
#include "lg/Messages.h"
#include "lg/RureIni.h"
#include "platform/FreedMemory.h"
#include "platform/Twips.h"
#include "util/Hourglass.h"
#include "util/ProgramEnd.h"
#include "util/WildcardMatch.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace kalmor {

namespace {

// Padded columns line up only when every character is as wide as every other.
bool charactersEquallyWide(const QFont& font)
{
    const QFontMetrics metrics(font);
    // A font passes only if the narrow 'i' and '.' are exactly as wide as the wide 'W' and 'M'.
    return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'))
        && metrics.horizontalAdvance(QLatin1Char('.')) == metrics.horizontalAdvance(QLatin1Char('M'));
}

// The system's fixed-pitch font; where that resolves to a proportional family (a machine
// whose font configuration lacks its usual fixed font), the first installed family whose
// characters are all equally wide.
QFont fixedPitchFont()
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The style hint lets the font matcher fall back to a typewriter-like family when the system
    // family is missing.
    fixed.setStyleHint(QFont::TypeWriter);
    if (charactersEquallyWide(fixed))
        return fixed;
    for (const QString& family : QFontDatabase::families()) {
        // The database's fixed-pitch flag is only a first screen; each candidate is measured again
        // below.
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        // Copying the system font keeps its size and other attributes, so only the family changes.
        QFont candidate = fixed;
        candidate.setFamily(family);
        if (charactersEquallyWide(candidate))
            return candidate;
    }
    // When no installed family passes, the system font is used as it is.
    return fixed;
}

// Module name given to every handler call, so reported errors name this window.
constexpr const char* kModule = "LDLOV.FRM";

// Design measures in twips: the window is 9795 x 3405; everything below the heading sits
// in pnlContainer.
constexpr int kWidth = 9795;
constexpr int kHeight = 3405;
constexpr int kHeadingLeft = 60;
constexpr int kHeadingTop = 60;
constexpr int kHeadingWidth = 8055;
constexpr int kHeadingHeight = 225;
constexpr int kListLeft = 60;
constexpr int kListWidth = 8055;
constexpr int kListHeight = 2355;
// The button column starts at 8235, which is 120 twips right of the list's right edge (60 + 8055 =
// 8115).
constexpr int kButtonLeft = 8235;
constexpr int kButtonWidth = 1440;
constexpr int kButtonHeight = 375;
// Inside pnlContainer the list ends at 2355, so the find row begins 75 twips below it.
constexpr int kFindTop = 2430;
constexpr int kFindLabelWidth = 1095;
constexpr int kFindBoxLeft = 1215;
constexpr int kFindBoxWidth = 6900;
constexpr int kFindBoxHeight = 315;

// Written to cmdActivate's tag; the caller shows the window only when it reads kTrue.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

using Twips::place;

// A tag never set reads back as an empty string, because an unset dynamic property is an invalid
// QVariant.
QString tagOf(const QObject* object) { return object->property("Tag").toString(); }
void setTagOf(QObject* object, const QString& tag) { object->setProperty("Tag", tag); }

// The first field's value as the list shows it: null as an empty line, a date as
// DD-MM-YYYY.
QString listedText(const QVariant& value)
{
    // Used both for the listed column and for every returned column, so OK hands back text in the
    // same form the list shows.
    return lgFormatValue(value, QString()).toString();
}

} // namespace

// The rows shown: a list of row numbers (from 1) into the window's fetched texts, so that
// filtering and refilling never copy the texts.
class LovListModel : public QAbstractListModel {
public:
    // The model only points at the window's LovRows and does not own it.
    LovListModel(const LovRows* texts, QObject* parent)
        : QAbstractListModel(parent), m_texts(texts) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A flat list: only the invisible root has children.
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_rows.size())
            return {};
        const int row = m_rows[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            // Row numbers count from 1. For example, row 3 shows text(2), and a number outside the
            // fetched rows shows an empty line.
            return row >= 1 && row <= m_texts->count() ? m_texts->text(row - 1).toString() : QString();
        case Qt::UserRole:
            // Exposes the fetched row number of an entry, as opposed to its position in the
            // filtered list.
            return row;
        default:
            return {};
        }
    }

    void setRows(std::vector<int> rows)
    {
        // One reset per fill, rather than per-row inserts; the view drops its selection on a
        // reset.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    // No bounds check: index must lie in 0..rowCount()-1.
    int rowAt(int index) const { return m_rows[size_t(index)]; }

private:
    const LovRows* m_texts;
    std::vector<int> m_rows;
};

namespace {

// The list box: characters typed in it are handed to the window (which moves them to the
// find box), and taking the focus never picks an entry by itself, so that the first Down
// key selects the first entry.
class LovListView : public QListView {
public:
    LovListView(QWidget* parent, std::function<void(const QString&)> typed)
        : QListView(parent), m_typed(std::move(typed)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text();
        // With Ctrl, Alt or Meta held, a key is a command and keeps its normal list handling.
        const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!command && !text.isEmpty()) {
            const QChar c = text.at(0);
            // Enter, Escape and Tab belong to the window's buttons and focus chain.
            const bool printable = c.unicode() >= 0x20 && c.unicode() != 0x7f;
            // Backspace is also handed over, which moves the focus to the find box.
            if (printable || c == u'\b') {
                m_typed(text);
                event->accept();
                return;
            }
        }
        // Arrows, Home, End and page keys carry no printable text and navigate the list as usual.
        QListView::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QListView::focusInEvent(event);
        // With no current index, the first Down key lands on entry 0. An existing selection keeps
        // its current index.
        if (selectionModel() && !selectionModel()->hasSelection())
            selectionModel()->clearCurrentIndex();
    }

private:
    std::function<void(const QString&)> m_typed;
};

} // namespace

// The flags give a title bar with only the system menu and close button: no minimise, maximise or
// help button.
frmldLOV::frmldLOV(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      lblHeading(new QLabel(this)),
      pnlContainer(new QWidget(this)),
      lstLOV(nullptr),
      cmdOK(new QPushButton(pnlContainer)),
      cmdCancel(new QPushButton(pnlContainer)),
      lblFind(new QLabel(pnlContainer)),
      txtFind(new QLineEdit(pnlContainer)),
      cmdFilter(new QPushButton(pnlContainer)),
      cmdActivate(new QPushButton(this)),
      zsTitle(lgHiddenLabel(this, QStringLiteral("zsTitle"))),
      zsSQLFrom(lgHiddenLabel(this, QStringLiteral("zsSQLFrom"))),
      zsSQLDesignWhere(lgHiddenLabel(this, QStringLiteral("zsSQLDesignWhere"))),
      zsMaxRows(lgHiddenLabel(this, QStringLiteral("zsMaxRows"))),
      zsSLItems(lgHiddenLabel(this, QStringLiteral("zsSLItems"))),
      zsSQLRunTimeWhere(lgHiddenLabel(this, QStringLiteral("zsSQLRunTimeWhere"))),
      zsBindVals(lgHiddenLabel(this, QStringLiteral("zsBindVals"))),
      zsActionLabel(lgHiddenLabel(this, QStringLiteral("zsAction"))),
      m_model(new LovListModel(&m_rows, this))
{
    // The list view is created here because its callback captures this and calls a member; the
    // initialiser list leaves it null.
    lstLOV = new LovListView(pnlContainer, [this](const QString& typed) { lstLOV_KeyPress(typed); });
    // Slot 0 of zsSLI is a null placeholder, so zsSLI[n] is column n from 1.
    zsSLI.append(nullptr);

    setObjectName(QStringLiteral("frmldLOV"));
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    pnlContainer->setObjectName(QStringLiteral("pnlContainer"));
    lstLOV->setObjectName(QStringLiteral("lstLOV"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    lblFind->setObjectName(QStringLiteral("lblFind"));
    txtFind->setObjectName(QStringLiteral("txtFind"));
    cmdFilter->setObjectName(QStringLiteral("cmdFilter"));
    cmdActivate->setObjectName(QStringLiteral("cmdActivate"));
    // cmdActivate is never shown: the caller presses it through pressActivate.
    cmdActivate->hide();
    // Without autoDefault, Enter can never trigger the activation.
    cmdActivate->setAutoDefault(false);

    QFont bold = QApplication::font();
    bold.setBold(true);
    // The whole window is bold. The heading is bold fixed-pitch and the list plain fixed-pitch, so
    // padded columns line up under the heading.
    setFont(bold);
    QFont fixed = fixedPitchFont();
    fixed.setBold(true);
    lblHeading->setFont(fixed);
    lblHeading->setTextFormat(Qt::PlainText);
    fixed.setBold(false);
    lstLOV->setFont(fixed);

    // A hundred thousand rows: one model reset per fill, rows of one height, laid out in
    // batches so the window opens at once.
    lstLOV->setModel(m_model);
    lstLOV->setSelectionMode(QAbstractItemView::SingleSelection);
    lstLOV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstLOV->setUniformItemSizes(true);
    lstLOV->setLayoutMode(QListView::Batched);
    lstLOV->setBatchSize(500);
    // Long lines are cut off rather than shortened with an ellipsis, so listed text is never
    // altered.
    lstLOV->setTextElideMode(Qt::ElideNone);
    lstLOV->setAccessibleName(QStringLiteral("Lista de valores"));

    // The window starts at its design size, converted from twips.
    resize(Twips::toPixels(QSize(kWidth, kHeight)));
    place(lblHeading, kHeadingLeft, kHeadingTop, kHeadingWidth, kHeadingHeight);
    // The container's top is 60 + 225 = 285 twips, just under the heading.
    const int containerTop = Twips::toPixelsY(kHeadingTop + kHeadingHeight);
    // The container fills the rest of the window's width and height.
    pnlContainer->setGeometry(0, containerTop, width(), height() - containerTop);
    place(lstLOV, kListLeft, 0, kListWidth, kListHeight);
    place(cmdOK, kButtonLeft, 0, kButtonWidth, kButtonHeight);
    // Cancel sits at 480, leaving 105 twips below OK's 375-twip height.
    place(cmdCancel, kButtonLeft, 480, kButtonWidth, kButtonHeight);
    // The label sits 45 twips lower than the box so its text lines up with the box's text.
    place(lblFind, kListLeft, kFindTop + 45, kFindLabelWidth, 255);
    place(txtFind, kFindBoxLeft, kFindTop, kFindBoxWidth, kFindBoxHeight);
    // Filtrar starts 30 twips above the find box so the two line up on the same row.
    place(cmdFilter, kButtonLeft, kFindTop - 30, kButtonWidth, kButtonHeight);
    // The "&" mnemonic in the label's caption moves the focus to the find box.
    lblFind->setBuddy(txtFind);
    txtFind->setAccessibleName(QStringLiteral("Procurar"));
    setTabOrder(lstLOV, txtFind);
    setTabOrder(txtFind, cmdFilter);
    setTabOrder(cmdFilter, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    cmdOK->setDefault(true);
    // Filtrar stays disabled until the find text is a wildcard pattern (enterFilterMode).
    cmdFilter->setEnabled(false);
    // QLineEdit has no lost-focus signal, so focus-out is caught in eventFilter.
    txtFind->installEventFilter(this);

    connect(cmdActivate, &QPushButton::clicked, this, &frmldLOV::cmdActivate_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmldLOV::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmldLOV::cmdCancel_Click);
    connect(cmdFilter, &QPushButton::clicked, this, &frmldLOV::cmdFilter_Click);
    connect(txtFind, &QLineEdit::textChanged, this, &frmldLOV::txtFind_Change);
    connect(lstLOV, &QListView::doubleClicked, this, &frmldLOV::lstLOV_DblClick);

    // Form_Load runs last, so the anchors record the final geometry.
    Form_Load();
}

frmldLOV::~frmldLOV() = default;

LovWindowFactory frmldLOV::factory()
{
    // Each call makes a new window without a parent, owned by the returned pointer.
    return [] { return std::unique_ptr<LovWindow>(new frmldLOV); };
}

void frmldLOV::Form_Load()
{
    lgHandle(kModule, "Form_Load", [&] {
        // The anchors are scaled from this size when the window is resized (Form_Resize).
        m_designSize = size();
        m_anchors.clear();
        // Each flag set tells lgAnchorResize how that control follows a change in the window's
        // size.
        lgAnchorAdd(m_anchors, pnlContainer, AnchorWidth | AnchorHeight);
        lgAnchorAdd(m_anchors, lstLOV, AnchorWidth | AnchorHeight);
        lgAnchorAdd(m_anchors, lblHeading, AnchorWidth);
        lgAnchorAdd(m_anchors, cmdOK, AnchorLeft);
        lgAnchorAdd(m_anchors, cmdCancel, AnchorLeft);
        lgAnchorAdd(m_anchors, cmdFilter, AnchorLeft | AnchorTop);
        lgAnchorAdd(m_anchors, lblFind, AnchorTop);
        lgAnchorAdd(m_anchors, txtFind, AnchorWidth | AnchorTop);

        // The tag holds both captions separated by '.': the find label shows "&Procurar:", and
        // filter mode shows "&Filtro:".
        setTagOf(lblFind, QStringLiteral("&Procurar:.&Filtro:"));
        lblFind->setText(tagOf(lblFind).section(u'.', 0, 0));
        cmdFilter->setText(QStringLiteral("Filtrar"));
        cmdOK->setText(QStringLiteral("OK"));
        cmdCancel->setText(QStringLiteral("Cancela"));
        setWindowTitle(QStringLiteral("Lista de valores"));
    });
}

// ---- the stores -------------------------------------------------------------------

void frmldLOV::setTag(const QString& tag) { setTagOf(this, tag); }
void frmldLOV::setZsSQLFrom(const QString& text) { zsSQLFrom->setText(text); }
void frmldLOV::setZsSQLDesignWhere(const QString& text) { zsSQLDesignWhere->setText(text); }
void frmldLOV::setZsMaxRows(const QString& text) { zsMaxRows->setText(text); }
void frmldLOV::setZsTitle(const QString& text) { zsTitle->setText(text); }
void frmldLOV::setZsSLItems(const QString& text) { zsSLItems->setText(text); }
void frmldLOV::setZsSQLRunTimeWhere(const QString& text) { zsSQLRunTimeWhere->setText(text); }
void frmldLOV::setZsBindVals(const QString& text) { zsBindVals->setText(text); }
QString frmldLOV::zsAction() const { return zsActionLabel->text(); }

void frmldLOV::setZsSLI(int n, const QString& caption)
{
    // Index 0 is reserved, so any n below 1 is an error.
    if (n < 1)
        throw VbError::withDetail(VbErr::SubscriptOutOfRange, QStringLiteral("zsSLI %1").arg(n));
    // Grows on demand, naming each new label by its index. For example, with only slot 0 present,
    // n = 3 creates zsSLI(1), zsSLI(2) and zsSLI(3).
    while (zsSLI.size() <= n)
        zsSLI.append(lgHiddenLabel(this, QStringLiteral("zsSLI(%1)").arg(zsSLI.size())));
    zsSLI[n]->setText(caption);
}

QString frmldLOV::zsSLITag(int n) const
{
    // An index out of range reads as an empty string rather than raising an error.
    return n >= 1 && n < zsSLI.size() ? tagOf(zsSLI[n]) : QString();
}

void frmldLOV::pressActivate() { cmdActivate->click(); }
QString frmldLOV::activateTag() const { return tagOf(cmdActivate); }
void frmldLOV::showModal() { runModal(*this); }

QStringList frmldLOV::columnCaptions() const
{
    QStringList captions;
    // columns[0] is zsSLI(1)'s caption, which buildSelectList reads as column 1.
    for (int j = 1; j < zsSLI.size(); ++j)
        captions.append(zsSLI[j]->text());
    return captions;
}

// ---- the statement ---------------------------------------------------------------

frmldLOV::SelectList frmldLOV::buildSelectList(const QStringList& columns, int items)
{
    // Worked example: "Code\6\C" and "Name\10\N" with items 2 give the heading "Code" padded to 6,
    // then 3 blanks, then "Name". The select list is "RPAD(C, 6) || '   ' || N S0, C S1, N S2".
    SelectList out;
    QString display;
    int displayed = 0;
    for (int j = 1; j <= items; ++j) {
        // Stops at the first missing or empty caption, even when items asks for more.
        if (j > columns.size() || columns[j - 1].isEmpty())
            break;
        const QString& caption = columns[j - 1];
        const QString heading = caption.section(u'\\', 0, 0);
        const QString width = caption.section(u'\\', 1, 1);
        // Everything from the third field on is taken, so the expression may itself contain
        // backslashes.
        const QString expression = caption.section(u'\\', 2);

        // Every column is selected and aliased S<j>, whether or not it is displayed.
        out.selectList += (j == 1 ? QString() : QStringLiteral(", ")) + expression
                          + QStringLiteral(" S") + QString::number(j);

        if (width.isEmpty())
            continue;
        // Displayed columns after the first are separated by three blanks, both in the heading and
        // in the listed text.
        if (++displayed > 1) {
            out.heading += QStringLiteral("   ");
            display += QStringLiteral(" || '   ' || ");
        }
        // Column number items is neither padded nor RPADed, because nothing follows it.
        if (j == items) {
            out.heading += heading;
            display += expression;
        } else {
            out.heading += lgFixedWidth(heading, width.toInt(), QStringLiteral("L"));
            display += QStringLiteral("RPAD(") + expression + QStringLiteral(", ") + width
                       + QStringLiteral(")");
        }
    }
    // With fewer than two displayed columns there is no S0, and the list shows S1, the first
    // selected column.
    if (displayed >= 2) {
        out.selectList = display + QStringLiteral(" S0, ") + out.selectList;
        out.severalColumns = true;
    }
    return out;
}

QString frmldLOV::listStatement() const
{
    QString sql = QStringLiteral("SELECT ") + m_selectList + QStringLiteral(" FROM ") + zsSQLFrom->text();
    const QString runTime = zsSQLRunTimeWhere->text();
    const QString design = zsSQLDesignWhere->text();
    // When both conditions are given they are joined with AND, the run-time condition first.
    if (!runTime.isEmpty() && !design.isEmpty())
        sql += QStringLiteral(" WHERE ") + runTime + QStringLiteral(" AND ") + design;
    else if (!runTime.isEmpty())
        sql += QStringLiteral(" WHERE ") + runTime;
    else if (!design.isEmpty())
        sql += QStringLiteral(" WHERE ") + design;
    // Sorting by the first selected column (S0 or S1), which is the listed text; FindPrefix relies
    // on this order.
    return sql + QStringLiteral(" ORDER BY ") + QStringLiteral("1");
}

// ---- activation and fetch ----------------------------------------------------------

void frmldLOV::cmdActivate_Click()
{
    const bool ok = lgHandle(kModule, "cmdActivate_Click", [&] {
        // The tag is set first and turned back to False on any failure or empty result.
        setTagOf(cmdActivate, kTrue);

        // A zsSLItems value that is not a number reads as 0, giving an empty select list.
        const SelectList built = buildSelectList(columnCaptions(), zsSLItems->text().toInt());
        m_selectList = built.selectList;
        m_heading = built.heading;
        m_severalColumns = built.severalColumns;
        lblHeading->setText(m_heading);
        // With no heading, the container moves up to the heading's top.
        const int top = lblHeading->y() + (m_heading.isEmpty() ? 0 : lblHeading->height());
        pnlContainer->move(pnlContainer->x(), top);

        setWindowTitle(zsTitle->text().isEmpty() ? QStringLiteral("Lista de valores") : zsTitle->text());

        const bool fetched = GetListFromDB();
        // The message is shown only when the fetch succeeded with nothing found; the handler
        // reports failures.
        if (fetched && m_rowCount == 0)
            lgMessage(QStringLiteral("Não existem registros que satisfaçam este critério de busca"),
                      MessageKind::Information);
        if (!fetched || listCount() == 0) {
            zsActionLabel->setText(QStringLiteral("NOROWS"));
            setTagOf(cmdActivate, kFalse);
        }
    });
    // A failure already reported must not leave a window to be opened on nothing.
    if (!ok) {
        zsActionLabel->setText(QStringLiteral("NOROWS"));
        setTagOf(cmdActivate, kFalse);
    }
}

bool frmldLOV::GetListFromDB()
{
    QString sql;
    // sql is declared outside the lambda and handed to the handler, so it holds the statement once
    // the lambda has built it.
    const bool ok = ldHandleSqlOr(kModule, "GetListFromDB", sql, false, [&] {
        // Reset before the fetch, so every path starts from zero rows.
        m_rowCount = 0;
        BusyScope busy;
        sql = listStatement();
        db::Database& database = ldDatabase();
        // Clears the last server error before the new statement runs.
        database.LastServerErrReset();
        // The model is emptied before the store, so the view never reads the texts of a store
        // being cleared.
        showRows({});
        m_rows.clear();
        // KeepTrailingBlanks keeps each value exactly as the server returns it, padding included.
        std::unique_ptr<db::Dynaset> dynaset = database.DbCreateDynaset(
            sql, db::DynasetOption::ReadOnly | db::DynasetOption::KeepTrailingBlanks);
        // OK hands back the columns of the chosen row as text: with several displayed
        // columns every one after the listed text, otherwise all of them, the first being
        // the listed text itself. Either way the first column is the listed text, so only
        // the others are kept beside it, and the result set goes once the rows are read.
        const int fields = dynaset->Fields().Count();
        // The number of columns kept per row beside the listed text. For example, S0, S1 and S2
        // give 3 fields and 2 extra columns.
        m_rows.clear(fields - 1);
        db::Field& listed = dynaset->Fields(0);

        const QString question = QStringLiteral("<p> registros lidos; Continua lendo?");
        while (!dynaset->Eof()) {
            ++m_rowCount;
            // Every 100th row the running count is put into the question, and the reading
            // continues only on a yes.
            if (m_rowCount % 100 == 0
                && !lgAskYesNo(lgSubstitute(question, QString::number(m_rowCount)), true)) {
                // The row just counted is not listed; the count stays the number of rows
                // listed, so that a filter never brings it back.
                --m_rowCount;
                break;
            }
            // The extra columns attach to the row just appended, so appendRow must come first.
            m_rows.appendRow(listedText(listed.Value()));
            for (int field = 1; field < fields; ++field)
                m_rows.appendColumn(listedText(dynaset->Fields(field).Value()));
            dynaset->DbMoveNext();
        }
        // The result set is released before the store is finished.
        dynaset.reset();
        m_rows.finish();
        returnFreedMemory();
        // An empty pattern shows every row read, unfiltered.
        FillList(QString());
        return true;
    });
    if (!ok) {
        // Nothing half-read is offered after a failure.
        m_rowCount = 0;
        // Same order as above: the model is emptied before the store is cleared.
        showRows({});
        m_rows.clear();
    }
    return ok;
}

// ---- the list -----------------------------------------------------------------------

int frmldLOV::listCount() const { return m_model->rowCount(); }
// The text of the visible entry at index, which is the position in the possibly filtered list.
QString frmldLOV::listText(int index) const { return m_model->data(m_model->index(index), Qt::DisplayRole).toString(); }
// No bounds check: passes straight to LovListModel::rowAt.
int frmldLOV::listItemData(int index) const { return m_model->rowAt(index); }

int frmldLOV::selectedIndex() const
{
    const QModelIndexList selected = lstLOV->selectionModel()->selectedIndexes();
    // The list allows a single selection, so the first index is the only one.
    return selected.isEmpty() ? -1 : selected.first().row();
}

void frmldLOV::selectEntry(int index, bool makeTop)
{
    const QModelIndex entry = m_model->index(index);
    // ClearAndSelect makes the entry both the current entry and the only selected one.
    lstLOV->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    if (makeTop)
        lstLOV->scrollTo(entry, QAbstractItemView::PositionAtTop);
}

void frmldLOV::clearSelection() { lstLOV->selectionModel()->clear(); }

void frmldLOV::showRows(std::vector<int> rows)
{
    m_model->setRows(std::move(rows));
    // A model reset can leave a stale selection model; clearing it makes selectedIndex return -1.
    clearSelection();
}

void frmldLOV::FillList(const QString& pattern)
{
    // leaveFilterMode reads this flag to refill only when a filter was actually applied.
    m_filtered = !pattern.isEmpty();
    BusyScope busy;
    std::vector<int> rows;
    // Reserves for every row, which is what the unfiltered case needs.
    rows.reserve(size_t(m_rowCount));
    if (pattern.isEmpty()) {
        for (int row = 1; row <= m_rowCount; ++row)
            rows.push_back(row);
    } else {
        for (int row = 1; row <= m_rowCount; ++row)
            if (wildcardMatch(pattern, m_rows.upper(row - 1)))
                rows.push_back(row);
    }
    showRows(std::move(rows));
}

int frmldLOV::NormaliseFind(QString& text)
{
    // Examples: " ab% " becomes "ab*", class 2; "ab" is class 1; "" and "**" are class 0.
    text = text.trimmed();
    text.replace(u'%', u'*');
    text.replace(u'_', u'?');
    // Only stars (or nothing) left means nothing to look for.
    if (text.isEmpty() || text.count(u'*') == text.size())
        return 0;
    if (text.contains(u'?') || text.contains(u'*'))
        return 2;
    return 1;
}

void frmldLOV::FindPrefix(const QString& text)
{
    // Upper-cased to compare with the stored upper-case texts.
    const QString wanted = text.toUpper();
    const int n = int(wanted.size());
    const int count = listCount();
    int start = selectedIndex();
    // Comparisons by character code, as the list is sorted.
    if (start < 0 || QStringView(wanted).compare(m_rows.upper(listItemData(start) - 1)) < 0)
        start = 0;
    for (int i = start; i < count; ++i) {
        const QStringView entry = m_rows.upper(listItemData(i) - 1);
        // A prefix match compares the first n characters only.
        if (entry.left(n) == wanted) {
            selectEntry(i, true);
            return;
        }
        // The list is sorted, so once an entry sorts after the wanted text, no later entry can
        // match; the selection stays as it was.
        if (entry.compare(wanted) > 0)
            return;
    }
}

void frmldLOV::enterFilterMode()
{
    // Enter now filters instead of confirming.
    cmdFilter->setEnabled(true);
    // section(1) gives the second caption, "&Filtro:".
    lblFind->setText(tagOf(lblFind).section(u'.', 1));
    cmdFilter->setDefault(true);
}

void frmldLOV::leaveFilterMode()
{
    // The label and button change back only when filter mode is actually on.
    if (cmdFilter->isEnabled()) {
        cmdFilter->setEnabled(false);
        lblFind->setText(tagOf(lblFind).section(u'.', 0, 0));
    }
    // Restores every row if a filter had narrowed the list.
    if (m_filtered)
        FillList(QString());
    cmdOK->setDefault(true);
}

// ---- handlers ------------------------------------------------------------------------

void frmldLOV::txtFind_Change()
{
    lgHandle(kModule, "txtFind_Change", [&] {
        QString text = txtFind->text();
        // The text comes back normalised, so the prefix search sees "*" and "?" rather than "%"
        // and "_".
        switch (NormaliseFind(text)) {
        case 0:
            leaveFilterMode();
            // An emptied find box selects the first entry (when there is one) and scrolls to the
            // top.
            if (listCount() > 0)
                selectEntry(0, false);
            lstLOV->scrollToTop();
            break;
        case 1:
            leaveFilterMode();
            FindPrefix(text);
            break;
        default:
            // Nothing is filtered until Filtrar (or Enter) asks for it.
            enterFilterMode();
            break;
        }
    });
}

void frmldLOV::txtFind_LostFocus()
{
    // Leaving the find box makes OK the Enter default again, even in filter mode.
    lgHandle(kModule, "txtFind_LostFocus", [&] { cmdOK->setDefault(true); });
}

void frmldLOV::cmdFilter_Click()
{
    lgHandle(kModule, "cmdFilter_Click", [&] {
        QString text = txtFind->text();
        // Called only for its conversions; the class it returns is ignored.
        NormaliseFind(text);
        FillList(text.toUpper());
    });
}

void frmldLOV::lstLOV_KeyPress(const QString& typed)
{
    lgHandle(kModule, "lstLOV_KeyPress", [&] {
        // Every key handed over moves the focus, so later keys go straight to the find box.
        txtFind->setFocus();
        // Only the first character typed into an empty box is copied.
        if (!txtFind->text().isEmpty() || typed.isEmpty())
            return;
        const QChar upper = typed.at(0).toUpper();
        const bool letter = upper >= u'A' && upper <= u'Z';
        // Only letters and the wildcard characters are copied. Digits and Backspace move the focus
        // but add nothing.
        if (letter || QStringLiteral("%*?_").contains(upper)) {
            // Setting the text fires txtFind_Change, which searches or enters filter mode.
            txtFind->setText(typed.left(1));
            // The cursor goes after the character, so further typing appends to it.
            txtFind->setCursorPosition(1);
        }
    });
}

void frmldLOV::lstLOV_DblClick()
{
    // A double click confirms exactly as OK does.
    lgHandle(kModule, "lstLOV_DblClick", [&] { cmdOK_Click(); });
}

void frmldLOV::cmdOK_Click()
{
    lgHandle(kModule, "cmdOK_Click", [&] {
        // A single entry is taken even when nothing is selected.
        if (listCount() == 1)
            selectEntry(0, false);
        const int selected = selectedIndex();
        if (selected < 0) {
            lgMessage(QStringLiteral("Você deve selecionar um registro da lista"), MessageKind::Error);
            return;
        }
        const int row = listItemData(selected);
        // Guards against a row number outside the stored rows.
        if (row < 1 || row > m_rows.count())
            throw VbError(VbErr::ObjectNotSet);

        // Missing zsSLI labels are created on demand, and the value goes into the label's tag, not
        // its caption.
        auto copy = [&](const QString& text, int column) {
            if (column >= zsSLI.size())
                setZsSLI(column, QString());
            setTagOf(zsSLI[column], text);
        };
        // Worked example: with S0, S1 and S2, columns S1 and S2 go to zsSLI(1) and zsSLI(2).
        // Without S0, S1 goes to zsSLI(1) and S2, S3 to zsSLI(2), zsSLI(3).
        if (m_severalColumns) {
            for (int i = 0; i < m_rows.columns(); ++i)
                copy(m_rows.column(row - 1, i), i + 1);
        } else {
            copy(m_rows.text(row - 1).toString(), 1);
            for (int i = 0; i < m_rows.columns(); ++i)
                copy(m_rows.column(row - 1, i), i + 2);
        }
        zsActionLabel->setText(QStringLiteral("OK"));
        // Hiding a QDialog ends its modal run and triggers hideEvent, which saves the position.
        hide();
    });
}

void frmldLOV::cmdCancel_Click()
{
    lgHandle(kModule, "cmdCancel_Click", [&] {
        zsActionLabel->setText(QStringLiteral("CANCEL"));
        hide();
    });
}

// Escape goes through Cancel, so zsAction is set and the window hides instead of closing.
void frmldLOV::reject() { cmdCancel_Click(); }

void frmldLOV::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar keeps the window loaded: it is a Cancel.
    event->ignore();
    cmdCancel_Click();
}

// ---- window events --------------------------------------------------------------------

void frmldLOV::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing restarts the window's find state.
    Form_Activate();
}

void frmldLOV::Form_Activate()
{
    lgHandle(kModule, "Form_Activate", [&] {
        // Clearing a non-empty box fires txtFind_Change, which leaves filter mode and selects the
        // first entry.
        txtFind->clear();
        lstLOV->setFocus();
    });
}

void frmldLOV::hideEvent(QHideEvent* event)
{
    // Hiding (OK, Cancel) hands the activation back to the caller's window.
    if (!event->spontaneous())
        Form_Deactivate();
    QDialog::hideEvent(event);
}

void frmldLOV::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Losing activation while visible also saves the position.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        Form_Deactivate();
}

void frmldLOV::Form_Deactivate()
{
    lgHandle(kModule, "Form_Deactivate", [&] {
        // Nothing is saved while minimised, maximised or full screen, so only the normal geometry
        // is stored.
        if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
            return;
        // Saved as left, top, width and height in twips, for example "1200,900,9795,3405".
        const QString position = QStringList{QString::number(Twips::fromPixelsX(x())),
                                             QString::number(Twips::fromPixelsY(y())),
                                             QString::number(Twips::fromPixelsX(width())),
                                             QString::number(Twips::fromPixelsY(height()))}
                                     .join(u',');
        // The key starts with the form's tag, so each tag keeps its own position.
        lgIniSetText(QStringLiteral("General"), tagOf(this) + QStringLiteral("LovPos"), position);
    });
}

void frmldLOV::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmldLOV::Form_Resize()
{
    // Controls are moved and sized relative to the design size recorded in Form_Load.
    lgHandle(kModule, "Form_Resize", [&] { lgAnchorResize(m_anchors, m_designSize, width(), height()); });
}

bool frmldLOV::eventFilter(QObject* watched, QEvent* event)
{
    // The focus-out event is still passed on for normal handling.
    if (watched == txtFind && event->type() == QEvent::FocusOut)
        txtFind_LostFocus();
    return QDialog::eventFilter(watched, event);
}

} // namespace kalmor
