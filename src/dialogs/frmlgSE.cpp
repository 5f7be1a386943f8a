/*
 * Shows a server error with its location, error number and text, laid out in twips on a window of
 * fixed outer size. The constructor builds the labels and a read-only statement box that is
 * collapsed at first, and a hidden zsPos line edit holding a 1-based error position. Each showing
 * offers cmdSQL only when the box holds a statement. cmdSQL toggles the box, growing or shrinking
 * the window and moving the buttons by the same amount through m_heightTwips, m_buttonTopTwips and
 * applyGeometry. On expanding it selects the token at zsPos, translating the server's character
 * position into a position in the box.
 */
#include "dialogs/frmlgSE.h"

#include "lg/FixedOuterSize.h"
#include "lg/HandlerGuard.h"
#include "lg/HiddenStores.h"
#include "lg/WindowPlacement.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

namespace kalmor {

namespace {

// Module name passed with each routine name to lgHandle.
constexpr const char* kModule = "LGSE.FRM";

// Layout in twips. The window is 6585 x 2760 at design, frame included; the statement box
// is 6255 x 2535 and opens below the error texts, pushing the buttons down.
constexpr int kWidth = 6585;
constexpr int kHeight = 2760;
constexpr int kMargin = 120;
constexpr int kPromptWidth = 1455;
constexpr int kValueLeft = 1680;
constexpr int kValueWidth = 4695;
constexpr int kRowHeight = 255;
constexpr int kButtonTop = 1860;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;
constexpr int kStatementLabelTop = 1800;
constexpr int kStatementTop = 2040;
constexpr int kStatementWidth = 6255;
constexpr int kStatementHeight = 2535;
// Added to kStatementHeight, this gives the 2775-twip step cmdSQL_Click uses to grow or shrink the
// window.
constexpr int kToggleGap = 240;

using Twips::place;

// Letters, digits and the characters that Oracle names may contain.
bool isNameCharacter(QChar c)
{
    // Only ASCII letters count, so an accented letter ends a name. The double quote is included,
    // so a quoted identifier stays in one run.
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '"'
        || u == '$' || u == '.' || u == '_';
}

// A line break counts as a blank too: pointing at one places the caret.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The text box keeps a carriage return and line feed pair as one line break, while the
// server counts both characters: turn a position in the statement into one in the box.
int documentPosition(const QString& statement, int index)
{
    // For "a\r\nb" and index 3 (the b), the pair at 1 is counted, giving 2, which is where b sits
    // in the box's "a\nb". Only pairs ending before index are subtracted.
    int position = index;
    for (int i = 0; i + 1 < index && i + 1 < statement.size(); ++i)
        if (statement[i] == u'\r' && statement[i + 1] == u'\n')
            --position;
    return position;
}

// How the box gives back a statement it was given.
QString shownAs(QString statement)
{
    // Pairs must go first, or "\r\n" would become two line breaks.
    statement.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    statement.replace(u'\r', u'\n');
    return statement;
}

} // namespace

frmlgSE::frmlgSE(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint),
      lblLoc(new QLabel(this)),
      lblLocation(new QLabel(this)),
      lblErrNumber(new QLabel(this)),
      lblErrNum(new QLabel(this)),
      lblErrTxt(new QLabel(this)),
      lblErrText(new QLabel(this)),
      cmdOK(new QPushButton(this)),
      cmdSQL(new QPushButton(this)),
      lblSQLStmt(new QLabel(this)),
      txtSql(new QPlainTextEdit(this)),
      zsPos(new QLineEdit(lgStoreHolder(this))),
      m_outerSize(new FixedOuterSize(this)),
      m_heightTwips(kHeight),
      m_buttonTopTwips(kButtonTop)
{
    setObjectName(QStringLiteral("frmlgSE"));
    lblLoc->setObjectName(QStringLiteral("lblLoc"));
    lblLocation->setObjectName(QStringLiteral("lblLocation"));
    lblErrNumber->setObjectName(QStringLiteral("lblErrNumber"));
    lblErrNum->setObjectName(QStringLiteral("lblErrNum"));
    lblErrTxt->setObjectName(QStringLiteral("lblErrTxt"));
    lblErrText->setObjectName(QStringLiteral("lblErrText"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdSQL->setObjectName(QStringLiteral("cmdSQL"));
    lblSQLStmt->setObjectName(QStringLiteral("lblSQLStmt"));
    txtSql->setObjectName(QStringLiteral("txtSql"));
    zsPos->setObjectName(QStringLiteral("zsPos"));

    QFont bold = QApplication::font();
    bold.setBold(true);
    setFont(bold);

    place(lblLoc, kMargin, 120, kPromptWidth, kRowHeight);
    place(lblLocation, kValueLeft, 120, kValueWidth, kRowHeight);
    place(lblErrNumber, kMargin, 420, kPromptWidth, kRowHeight);
    place(lblErrNum, kValueLeft, 420, kValueWidth, kRowHeight);
    place(lblErrTxt, kMargin, 720, kPromptWidth, kRowHeight);
    place(lblErrText, kValueLeft, 720, kValueWidth, 975);
    place(lblSQLStmt, kMargin, kStatementLabelTop, kPromptWidth, kRowHeight);
    place(txtSql, kMargin, kStatementTop, kStatementWidth, kStatementHeight);
    lblErrText->setWordWrap(true);
    lblErrText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Server messages and names are shown as they come, never read as markup.
    for (QLabel* value : {lblLocation, lblErrNum, lblErrText}) {
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    // The statement can be read, scrolled and selected, never edited; Escape and Enter
    // still reach the window.
    txtSql->setReadOnly(true);
    // Keyboard selection keeps the read-only text selectable with the arrow keys.
    txtSql->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtSql->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSql->setTabChangesFocus(true);
    lblSQLStmt->setBuddy(txtSql);
    // Hidden at start, matching m_heightTwips = kHeight and m_buttonTopTwips = kButtonTop, the
    // collapsed layout.
    lblSQLStmt->hide();
    txtSql->hide();
    zsPos->hide();

    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmlgSE::cmdOK_Click);
    connect(cmdSQL, &QPushButton::clicked, this, &frmlgSE::cmdSQL_Click);

    Form_Load();
}

void frmlgSE::Form_Load()
{
    lgHandle(kModule, "Form_Load", [&] {
        lblLoc->setText(QStringLiteral("Localização:"));
        lblErrNumber->setText(QStringLiteral("Número de erro:"));
        lblErrTxt->setText(QStringLiteral("Texto de Erro:"));
        lblSQLStmt->setText(QStringLiteral("Comando SQL:"));
        txtSql->setAccessibleName(QStringLiteral("Comando SQL"));
        cmdOK->setText(QStringLiteral("OK"));
        cmdSQL->setText(QStringLiteral("SQL >>"));
        setWindowTitle(QStringLiteral("Erro do servidor"));
        // The geometry is applied before centring, so lgCentreForm works on the final size.
        applyGeometry();
        lgCentreForm(this, this);
    });
}

void frmlgSE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmlgSE::Form_Activate()
{
    // Checked on every showing, so a window reused without a statement hides the toggle.
    lgHandle(kModule, "Form_Activate",
             [&] { cmdSQL->setVisible(!txtSql->toPlainText().isEmpty()); });
}

void frmlgSE::applyGeometry()
{
    // Only the height varies; the width stays at the design value.
    m_outerSize->setTwips(QSize(kWidth, m_heightTwips));
    place(cmdOK, kMargin, m_buttonTopTwips, kButtonWidth, kButtonHeight);
    place(cmdSQL, kMargin + kButtonWidth + kMargin, m_buttonTopTwips, kButtonWidth, kButtonHeight);
}

void frmlgSE::cmdSQL_Click()
{
    lgHandle(kModule, "cmdSQL_Click", [&] {
        // Collapsed at 2760 twips with the buttons at 1860, expanding gives 5535 and 4635. The
        // buttons then sit below the statement box, which ends at 2040 + 2535 = 4575.
        const int d = kStatementHeight + kToggleGap;
        // The box's visibility decides the direction, so the stored height always alternates
        // between the two layouts.
        if (txtSql->isVisible()) {
            m_heightTwips -= d;
            m_buttonTopTwips -= d;
            applyGeometry();
            cmdSQL->setText(QStringLiteral("SQL >>"));
            lblSQLStmt->hide();
            txtSql->hide();
            return;
        }
        m_heightTwips += d;
        m_buttonTopTwips += d;
        applyGeometry();
        cmdSQL->setText(QStringLiteral("SQL <<"));
        lblSQLStmt->show();
        txtSql->show();
        // Called after show(), because the selection relies on giving the now visible box the
        // focus.
        markErrorPosition();
    });
}

void frmlgSE::setSqlText(const QString& statement)
{
    // The raw copy keeps the carriage returns that setPlainText folds into single line breaks,
    // which documentPosition needs to count.
    m_statement = statement;
    txtSql->setPlainText(statement);
}

void frmlgSE::markErrorPosition()
{
    bool isNumber = false;
    const int position = zsPos->text().trimmed().toInt(&isNumber);
    // Empty, non-numeric, zero or negative positions leave the box unselected.
    if (!isNumber || position <= 0)
        return;
    // The statement as the server saw it, when it was given through setSqlText and the
    // box still shows it; otherwise what the box holds.
    QString statement = txtSql->toPlainText();
    // If the box was filled some other way, its own text is used; it has no carriage returns, so
    // documentPosition leaves the offsets unchanged.
    if (!m_statement.isEmpty() && shownAs(m_statement) == statement)
        statement = m_statement;
    const ErrorMark mark = errorMark(statement, position);
    txtSql->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = txtSql->textCursor();
    cursor.setPosition(documentPosition(statement, mark.start));
    cursor.setPosition(documentPosition(statement, mark.start + mark.length), QTextCursor::KeepAnchor);
    txtSql->setTextCursor(cursor);
}

frmlgSE::ErrorMark frmlgSE::errorMark(const QString& statement, int position)
{
    ErrorMark mark;
    // The position is 1-based: in "SELECT FOO FROM T", position 8 gives index 7, the F, and the
    // run of name characters makes start 7 and length 3.
    const qsizetype index = qsizetype(position) - 1;
    if (index < 0)
        return mark;
    // A position past the end only sets start to the statement length, putting the caret after the
    // last character.
    if (index >= statement.size()) {
        mark.start = int(statement.size());
        return mark;
    }
    mark.start = int(index);
    const QChar first = statement[index];
    // A blank only sets start, so the caret is placed without a selection.
    if (isBlank(first))
        return mark;
    if (!isNameCharacter(first)) {
        // Any other character, such as a comma, is selected alone.
        mark.length = 1;
        return mark;
    }
    qsizetype end = index;
    while (end < statement.size() && isNameCharacter(statement[end]))
        ++end;
    mark.length = int(end - index);
    return mark;
}

void frmlgSE::cmdOK_Click()
{
    // Accepting ends a modal run with the Accepted result.
    lgHandle(kModule, "cmdOK_Click", [&] { accept(); });
}

} // namespace kalmor
