/*
 * Shows the stop dialog for one unexpected error report. The constructor creates and places every
 * control in twips and hides the details panel and the clipboard button. It then calls Form_Load,
 * which cuts the error text with splitErrorText, fills the short label and the full details box,
 * and centres the window. The details button switches the window between two heights, using its
 * own caption as the state. The clipboard button gathers the report facts from the session, the
 * settings and the details box, then hands the report to the clipboard and the text editor.
 */
#include "diag/frmErro.h"

#include "app/SessionState.h"
#include "diag/SupportContact.h"
#include "diag/SupportReport.h"
#include "lg/FixedOuterSize.h"
#include "lg/HandlerGuard.h"
#include "platform/Clipboard.h"
#include "platform/EditorLauncher.h"
#include "platform/Places.h"
#include "platform/Twips.h"
#include "util/Clock.h"
#include "util/Hourglass.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace kalmor {

namespace {

// The module name under which lgHandle reports failures in this window's handlers.
constexpr const char* kModule = "FRMERRO.FRM";

// Measures in twips; the window's are outer measures, frame included.
constexpr int kWidth = 6030;
// Collapsed, the window shows only the icon, the short text and the buttons. Expanded, it also
// shows the details panel, which starts 1455 twips down and is 2055 tall.
constexpr int kCollapsedHeight = 1820;
constexpr int kExpandedHeight = 4035;
// The window is placed as if it were this tall, whatever its current height, so that
// opening the details grows it downwards without moving it.
constexpr int kPlacementHeight = 4335;

// The button's caption holds the open or closed state; cmdDet_Click reads it to decide which way
// to switch.
const QString kDetailsClosed = QStringLiteral("Detalhes >>");
const QString kDetailsOpen = QStringLiteral("Detalhes <<");

using Twips::place;

// The system's stop icon drawn at 2, 2 pixels into a transparent picture of the box's size.
QPixmap stopIcon(const QWidget* box)
{
    // The picture has the label's size, so the icon sits at its top-left with transparent space
    // around it.
    QPixmap picture(box->size());
    picture.fill(Qt::transparent);
    const int side = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    QPainter painter(&picture);
    box->style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, box)
        .paint(&painter, QRect(2, 2, side, side));
    return picture;
}

} // namespace

// The children are created in the initialiser list. txtCompleto lives inside Panel3D1, so hiding
// the panel also hides the details box.
frmErro::frmErro(const UnexpectedErrorReport& pending, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint),
      Picture1(new QLabel(this)),
      txtSimples(new QLabel(this)),
      cmdFecha(new QPushButton(this)),
      cmdDet(new QPushButton(this)),
      cmdClipboard(new QPushButton(this)),
      Panel3D1(new QFrame(this)),
      txtCompleto(new QPlainTextEdit(Panel3D1)),
      m_outerSize(new FixedOuterSize(this)),
      m_location(pending.location)
{
    setObjectName(QStringLiteral("frmErro"));
    Picture1->setObjectName(QStringLiteral("Picture1"));
    txtSimples->setObjectName(QStringLiteral("txtSimples"));
    cmdFecha->setObjectName(QStringLiteral("cmdFecha"));
    cmdDet->setObjectName(QStringLiteral("cmdDet"));
    cmdClipboard->setObjectName(QStringLiteral("cmdClipboard"));
    Panel3D1->setObjectName(QStringLiteral("Panel3D1"));
    txtCompleto->setObjectName(QStringLiteral("txtCompleto"));

    setWindowTitle(QStringLiteral("Parada do Sistema"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The dialog's bold font reaches every child that sets no font of its own; the two error texts
    // are then set back to the regular weight.
    setFont(bold);
    // The error texts themselves are in the regular weight.
    txtSimples->setFont(QApplication::font());
    txtCompleto->setFont(QApplication::font());

    place(Picture1, 120, 120, 615, 615);
    place(txtSimples, 840, 120, 3330, 1095);
    place(cmdFecha, 4695, 120, 1215, 375);
    place(cmdDet, 4695, 600, 1215, 375);
    place(cmdClipboard, 223, 840, 410, 410);
    place(Panel3D1, 165, 1455, 5700, 2055);
    txtSimples->setWordWrap(true);
    txtSimples->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtSimples->setTextFormat(Qt::PlainText);
    Panel3D1->setFrameShape(QFrame::Panel);
    Panel3D1->setFrameShadow(QFrame::Sunken);
    // Read after Panel3D1 is placed, so the box fills the panel inside its sunken frame.
    txtCompleto->setGeometry(Panel3D1->contentsRect());
    txtCompleto->setFrameShape(QFrame::NoFrame);
    txtCompleto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCompleto->setAccessibleName(QStringLiteral("Detalhes"));

    cmdFecha->setText(QStringLiteral("Fecha"));
    cmdFecha->setDefault(true);
    cmdDet->setText(kDetailsClosed);
    cmdClipboard->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy"),
                                           style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    cmdClipboard->setToolTip(QStringLiteral("Relatório para o suporte técnico"));
    cmdClipboard->setAccessibleName(cmdClipboard->toolTip());
    // Both stay hidden until the details are opened.
    cmdClipboard->hide();
    Panel3D1->hide();
    connect(cmdFecha, &QPushButton::clicked, this, &frmErro::cmdFecha_Click);
    connect(cmdDet, &QPushButton::clicked, this, &frmErro::cmdDet_Click);
    connect(cmdClipboard, &QPushButton::clicked, this, &frmErro::cmdClipboard_Click);

    // Called last, once every control exists and has its place.
    Form_Load(pending);
}

frmErro::ErrorTextParts frmErro::splitErrorText(qint32 number, const QString& text)
{
    // Example: "Falha\nORA-00942: x\ny" gives prefix "Falha\n\n", short text "ORA-00942: x" and
    // rest "\ny". With no code, number 5 and "Texto" give prefix "Erro 5: ", short text "Texto"
    // and an empty rest.
    ErrorTextParts parts;
    const qsizetype code = text.indexOf(QStringLiteral("ORA-"));
    if (code < 0) {
        parts.prefix = QStringLiteral("Erro %1: ").arg(number);
        parts.shortText = text;
        return parts;
    }
    // A code at the very start of the text gives a prefix of just one line feed.
    parts.prefix = text.left(code) + u'\n';
    const qsizetype lineEnd = text.indexOf(u'\n', code);
    if (lineEnd < 0) {
        // When the code is on the last line, the short text runs to the end and the rest is empty.
        parts.shortText = text.mid(code);
        return parts;
    }
    // The line feed starts the rest. A carriage return just before it stays on the short text;
    // Form_Load trims it for the label only.
    parts.shortText = text.mid(code, lineEnd - code);
    parts.rest = text.mid(lineEnd);
    return parts;
}

void frmErro::Form_Load(const UnexpectedErrorReport& pending)
{
    lgHandle(kModule, "Form_Load", [&] {
        Picture1->setPixmap(stopIcon(Picture1));
        // The window starts collapsed. Its placement below does not depend on this height.
        setHeightTwips(kCollapsedHeight);

        // At 15 twips a pixel, a 1024 by 768 screen is 15360 by 11520 twips, so the top-left lands
        // at 4665, 3592 twips. With no primary screen, the window stays where Qt puts it.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect twips = Twips::fromPixels(screen->geometry());
            move(Twips::toPixelsX((twips.width() - kWidth) / 2),
                 Twips::toPixelsY((twips.height() - kPlacementHeight) / 2));
        }

        const ErrorTextParts parts = splitErrorText(pending.errorNumber, pending.description);
        // A line that came with a carriage return shows without it.
        QString shortText = parts.shortText;
        if (shortText.endsWith(u'\r'))
            shortText.chop(1);
        txtSimples->setText(shortText);
        txtCompleto->setPlainText(
            withCrLf(parts.prefix + parts.shortText + parts.rest + QStringLiteral("\r\n") + m_location));

        PopHourglass();
    });
}

// Only the height changes; the width stays kWidth. FixedOuterSize holds the outer size fixed,
// frame included.
void frmErro::setHeightTwips(int twips) { m_outerSize->setTwips(QSize(kWidth, twips)); }

void frmErro::cmdFecha_Click()
{
    lgHandle(kModule, "cmdFecha_Click", [&] { accept(); });
}

void frmErro::cmdDet_Click()
{
    lgHandle(kModule, "cmdDet_Click", [&] {
        // The window opens when the caption is not yet "Detalhes <<", so the first press opens it.
        const bool open = cmdDet->text() != kDetailsOpen;
        cmdDet->setText(open ? kDetailsOpen : kDetailsClosed);
        setHeightTwips(open ? kExpandedHeight : kCollapsedHeight);
        // The clipboard button is shown and hidden together with the details panel.
        cmdClipboard->setVisible(open);
        Panel3D1->setVisible(open);
    });
}

void frmErro::cmdClipboard_Click()
{
    lgHandle(kModule, "cmdClipboard_Click", [&] {
        SupportReportFacts facts;
        facts.when = Clock::now();
        facts.executableName = Places::executableName();
        facts.userCode = session().SessionUser.Code;
        facts.location = m_location;
        // The details are taken from the box as shown, so they carry the prefix, the short text,
        // the rest and the location.
        facts.details = txtCompleto->toPlainText();
        // The maker's name and fax come from the same settings the about window shows.
        const SupportContact support = supportContact();
        facts.makerName = support.company;
        facts.faxNumber = support.fax;
        const SupportReport report = buildSupportReport(facts);

        // A clipboard held by another program or an editor that cannot start must not
        // stop the user: the editor receives the whole report anyway, and the body is
        // offered on the clipboard whatever happened before.
        Clipboard::setClipboardText(report.cover + report.body);
        EditorLauncher::openText(report.cover + report.body);
        Clipboard::setClipboardText(report.body);
    });
}

} // namespace kalmor
