/*
 * Builds the establishment frame's labels, value panels and query button, places them in twips and
 * attaches their hints. It runs the pick: a criterion dialog, then a pick list of the
 * establishments granted to the session user, whose chosen code and name fill the panels. The two
 * panels also serve as accessible value labels, named after their prompts.
 */
#include "obligations/EstablishmentBlock.h"

#include "app/SessionState.h"
#include "dialogs/frmlgAskQry.h"
#include "ld/LovCalls.h"
#include "lg/Hints.h"
#include "lg/ValueLabel.h"
#include "obligations/FormControls.h"
#include "platform/Twips.h"

#include <QLabel>
#include <QPushButton>

namespace kalmor {

EstablishmentBlock::EstablishmentBlock(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("fraEST"));
    setFont(regularFont());
    lblPEST_CODIGO = makeLabel(this, "lblPEST_CODIGO");
    pnlEST_CODIGO = makePanel(this, "pnlEST_CODIGO");
    lblPMNEMONICO = makeLabel(this, "lblPMNEMONICO");
    pnlMNEMONICO = makePanel(this, "pnlMNEMONICO");
    cmdESTQuery = makeButton(this, "cmdESTQuery");

    // The captions must be set before the accessible names below, which are derived from them with
    // the mnemonic removed.
    setTitle(QStringLiteral("Estabelecimento"));
    lblPEST_CODIGO->setText(QStringLiteral("Código:"));
    lblPMNEMONICO->setText(QStringLiteral("Nome    :"));
    cmdESTQuery->setText(QStringLiteral("&Pesquisar"));

    // Names a screen reader announces: the prompt of a field, the caption of a button.
    lgNameValueLabel(pnlEST_CODIGO, withoutMnemonic(lblPEST_CODIGO->text()));
    lgNameValueLabel(pnlMNEMONICO, withoutMnemonic(lblPMNEMONICO->text()));
    cmdESTQuery->setAccessibleName(withoutMnemonic(cmdESTQuery->text()));
}

void EstablishmentBlock::layoutControls()
{
    using Twips::place;
    // Each label starts 30 twips lower than the panel beside it.
    place(lblPEST_CODIGO, 120, 330, 720, 255);
    place(pnlEST_CODIGO, 840, 300, 1920, kFieldHeight);
    place(lblPMNEMONICO, 2880, 330, 840, 255);
    place(pnlMNEMONICO, 3720, 300, 4200, kFieldHeight);
    place(cmdESTQuery, 8100, 270, kButtonWidth, kButtonHeight);
}

void EstablishmentBlock::attachHints(QLabel* hintPanel)
{
    struct Hint {
        QWidget* control;
        const char* text;
    };
    const Hint hints[] = {
        {pnlEST_CODIGO, "Código Interno"},
        {pnlMNEMONICO, "Nome pelo qual a pessoa é conhecida na empresa."},
        {cmdESTQuery, "Choose from a list of Estabelecimentos de uma Empresa"},
    };
    // Each hint also becomes its control's accessible description, so the hover hint and screen
    // readers share one text.
    for (const Hint& h : hints) {
        const QString text = QString::fromUtf8(h.text);
        lgAttachHint(hintPanel, h.control, text);
        h.control->setAccessibleDescription(text);
    }
}

std::optional<EstablishmentBlock::Establishment> EstablishmentBlock::pick() const
{
    QString criterion;
    // Any result other than -1 from the criterion dialog ends the pick with nothing.
    if (lgAskCriterion(QStringLiteral("EST.EST_CODIGO"), QStringLiteral("Código Interno"), 20, false, criterion)
        != -1)
        return std::nullopt;
    // The suite user's code goes into the statement as a literal, quoted with every quote
    // doubled, so no code can change what the statement does.
    qint16 slot = 0;
    // The condition joins the establishment, person and grant tables. It keeps only rows granted
    // to the session user and flagged 'S'.
    ldLovPrepare(QStringLiteral("KALMOR/Z4/EST"), QStringLiteral("Estabelecimentos de uma Empresa"), 0,
                 QStringLiteral("COR_ESTABELECIMENTO EST,COR_PESSOA PFJ,COR_SEG_ESTABELECIMENTO SEG"),
                 QStringLiteral("PFJ.PFJ_CODIGO = EST.EST_CODIGO") + QStringLiteral(" and SEG.EST_CODIGO = PFJ.PFJ_CODIGO ")
                     + QStringLiteral(" and SEG.USU_CODIGO = ") + sqlQuoted(session().SessionUser.Code)
                     + QStringLiteral(" and IND_ESTABELECIMENTO ='S'"),
                 slot);
    ldLovAddColumn(slot, 1, QStringLiteral("EST.EST_CODIGO"), 20, QStringLiteral("Código Interno"));
    ldLovAddColumn(slot, 2, QStringLiteral("PFJ.MNEMONICO"), 60, QStringLiteral("Nome"));
    // The criterion the user typed goes to the list; a false result, as on cancel, yields nothing.
    if (!ldLovShow(slot, criterion, QString()))
        return std::nullopt;
    // Columns 1 and 2 read back the code and the name registered above.
    return Establishment{ldLovGetValue(slot, 1), ldLovGetValue(slot, 2)};
}

void EstablishmentBlock::setEstablishment(const Establishment& establishment)
{
    pnlEST_CODIGO->setText(establishment.code);
    pnlMNEMONICO->setText(establishment.name);
}

void EstablishmentBlock::clear()
{
    pnlEST_CODIGO->clear();
    pnlMNEMONICO->clear();
}

QString EstablishmentBlock::code() const
{
    // The text is empty after clear().
    return pnlEST_CODIGO->text();
}

} // namespace kalmor
