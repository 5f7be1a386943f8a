#include "dialogs/frmlgAskQry.h"

#include "lg/FieldChecks.h"
#include "lg/HandlerGuard.h"
#include "lg/HiddenStores.h"
#include "lg/Messages.h"
#include "lg/WindowPlacement.h"
#include "platform/Twips.h"
#include "util/ProgramEnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>

namespace kalmor {

namespace {

// The handlers of this window report under this module name.
constexpr const char* kModule = "LGABOUT.FRM";

constexpr int kWidth = 5400;
constexpr int kHeight = 1350;

using Twips::place;

// Upper case while zsUpper reads true, for every way text arrives: keys, composed accents
// from the input method, and paste. The length never changes, so the caret stays put.
class UpperCaseEntry : public QValidator {
public:
    explicit UpperCaseEntry(const frmlgAskQry* window) : QValidator(nullptr), m_window(window) {}

    State validate(QString& input, int&) const override
    {
        if (m_window->upperCaseForced())
            input = lgConvertCase(input, CaseMode::Upper);
        return Acceptable;
    }

private:
    const frmlgAskQry* m_window;
};

QPointer<frmlgAskQry>& sharedWindow()
{
    static QPointer<frmlgAskQry> window;
    return window;
}

QString& lastCriterionLabel()
{
    static QString label;
    return label;
}

} // namespace

frmlgAskQry::frmlgAskQry(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      txtEntry(new QLineEdit(this)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      zsAction(lgHiddenLabel(this, QStringLiteral("zsAction"), QStringLiteral("False"))),
      zsWhere(lgHiddenLabel(this, QStringLiteral("zsWhere"), QString())),
      zsUpper(lgHiddenLabel(this, QStringLiteral("zsUpper"), QStringLiteral("0")))
{
    setObjectName(QStringLiteral("frmlgAskQry"));
    txtEntry->setObjectName(QStringLiteral("txtEntry"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    QFont bold = QApplication::font();
    bold.setBold(true);
    setFont(bold);

    setFixedSize(Twips::toPixels(QSize(kWidth, kHeight)));
    place(txtEntry, 120, 120, 5055, 315);
    place(cmdOK, 2880, 600, 1095, 375);
    place(cmdCancel, 4080, 600, 1095, 375);

    // A white entry box whatever the style's base colour.
    QPalette palette = txtEntry->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    txtEntry->setPalette(palette);
    auto* upper = new UpperCaseEntry(this);
    upper->setParent(txtEntry);
    txtEntry->setValidator(upper);
    cmdOK->setDefault(true);

    connect(cmdOK, &QPushButton::clicked, this, &frmlgAskQry::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmlgAskQry::cmdCancel_Click);

    Form_Load();
}

void frmlgAskQry::Form_Load()
{
    lgHandle(kModule, "Form_Load", [&] {
        cmdOK->setText(QStringLiteral("OK"));
        cmdCancel->setText(QStringLiteral("Cancela"));
        setWindowTitle(QStringLiteral("Entre o critério de pesquisa"));
        txtEntry->setAccessibleName(QStringLiteral("Critério de pesquisa"));
        lgCentreForm(this, this);
    });
}

bool frmlgAskQry::upperCaseForced() const
{
    const QString flag = zsUpper->text().trimmed();
    if (flag.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool number = false;
    const double value = flag.toDouble(&number);
    return number && value != 0.0;
}

void frmlgAskQry::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmlgAskQry::Form_Activate()
{
    lgHandle(kModule, "Form_Activate", [&] {
        if (upperCaseForced())
            txtEntry->setText(lgConvertCase(txtEntry->text(), CaseMode::Upper));
        txtEntry->setFocus();
        txtEntry->selectAll();
        zsAction->setText(QStringLiteral("False"));
    });
}

void frmlgAskQry::cmdOK_Click()
{
    lgHandle(kModule, "cmdOK_Click", [&] {
        const QString entry = txtEntry->text();
        // Control characters pasted with a text (a tab, a line break, a zero) belong to no
        // code or name, and a zero would cut the statement short at the engine. They are
        // taken out, and the user sees the criterion that will be searched before it is.
        QString clean = entry;
        clean.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
        if (clean != entry) {
            txtEntry->setText(clean);
            lgMessage(QStringLiteral("O critério continha caracteres de controle (tabulação, quebra de linha "
                                     "ou outros), que foram retirados. Confira o critério e confirme."),
                      MessageKind::Warning);
            txtEntry->setFocus();
            txtEntry->selectAll();
            return;
        }
        zsWhere->setText(entry.contains(u'%') ? entry : entry + u'%');
        zsAction->setText(QStringLiteral("-1"));
        hide();
    });
}

void frmlgAskQry::cmdCancel_Click()
{
    lgHandle(kModule, "cmdCancel_Click", [&] {
        zsAction->setText(QStringLiteral("False"));
        hide();
    });
}

void frmlgAskQry::reject() { cmdCancel_Click(); }

void frmlgAskQry::closeEvent(QCloseEvent* event)
{
    // The title bar's close hides the window like Cancel; it stays loaded for the next ask.
    event->ignore();
    cmdCancel_Click();
}

frmlgAskQry* frmlgAskQry::shared() { return sharedWindow(); }

void frmlgAskQry::unloadShared()
{
    delete sharedWindow().data();
    sharedWindow() = nullptr;
    lastCriterionLabel().clear();
}

QString sqlQuoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

qint16 lgAskCriterion(const QString& column, const QString& label, int maxLength, bool upperCase,
                      QString& condition)
{
    condition.clear();
    // Never deleted at exit: the window may outlive the application object.
    if (!sharedWindow())
        sharedWindow() = new frmlgAskQry;
    frmlgAskQry& window = *sharedWindow();

    window.setWindowTitle(label.isEmpty()
                              ? QStringLiteral("Entre o critério de pesquisa")
                              : lgSubstitute(QStringLiteral("Entre o critério de pesquisa para <p>"), label));
    // A length of 0 or less sets no limit.
    window.txtEntry->setMaxLength(maxLength > 0 ? maxLength : 32767);
    window.zsUpper->setText(upperCase ? QStringLiteral("-1") : QStringLiteral("0"));
    if (label != lastCriterionLabel())
        window.txtEntry->clear();
    lastCriterionLabel() = label;

    runModal(window);

    const qint16 result = window.zsAction->text().toInt() == -1 ? qint16(-1) : qint16(0);
    if (result == -1 && !window.zsWhere->text().isEmpty())
        condition = column + QStringLiteral(" LIKE ") + sqlQuoted(window.zsWhere->text());
    return result;
}

} // namespace kalmor
