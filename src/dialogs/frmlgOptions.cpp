/*
 * Edits the form runtime's library options in a fixed-size dialog. The constructor builds three
 * check boxes, a group of three hint-delay radio buttons and OK and Cancel buttons, then calls
 * Form_Load. Form_Load sets the captions and widens the window through fitToCaptions to fit the
 * longest caption. Each showing reloads the widgets from lgOptions(). Radio clicks write the
 * chosen delay into the hidden lblHintTimerDelay, which holds the pending value until OK. OK
 * copies everything into lgOptions(), applies the delay through lgSetHintTimerDelay, writes all
 * four values with lgIniSetFlag and lgIniSetText, then accepts. Cancel, Escape and the close
 * button reject without writing.
 */
#include "dialogs/frmlgOptions.h"

#include "lg/HandlerGuard.h"
#include "lg/LibraryOptions.h"
#include "lg/RureIni.h"
#include "lg/WindowPlacement.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace kalmor {

namespace {

// Module name passed with each routine name to lgHandle.
constexpr const char* kModule = "LGOPTION.FRM";

// Layout in twips: 5205 x 2910, three check boxes on top, the hint frame below on the
// left and the two buttons beside it.
constexpr int kWidth = 5205;
constexpr int kHeight = 2910;
// Delays in milliseconds written into lblHintTimerDelay by the short and long option buttons.
constexpr int kShortDelay = 250;
constexpr int kLongDelay = 2000;
// Halfway between the two delays offered: any other delay selects the nearer button.
constexpr int kShortOrLong = 1125;

using Twips::place;

} // namespace

frmlgOptions::frmlgOptions(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      chkAutoCommit(new QCheckBox(this)),
      chkCoordOnActivate(new QCheckBox(this)),
      chkCloseDetailsOnDisable(new QCheckBox(this)),
      fraHT(new QGroupBox(this)),
      optHTShort(new QRadioButton(fraHT)),
      optHTLong(new QRadioButton(fraHT)),
      optHTOff(new QRadioButton(fraHT)),
      lblHintTimerDelay(new QLabel(this)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmlgOptions"));
    chkAutoCommit->setObjectName(QStringLiteral("chkAutoCommit"));
    chkCoordOnActivate->setObjectName(QStringLiteral("chkCoordOnActivate"));
    chkCloseDetailsOnDisable->setObjectName(QStringLiteral("chkCloseDetailsOnDisable"));
    fraHT->setObjectName(QStringLiteral("fraHT"));
    optHTShort->setObjectName(QStringLiteral("optHTShort"));
    optHTLong->setObjectName(QStringLiteral("optHTLong"));
    optHTOff->setObjectName(QStringLiteral("optHTOff"));
    lblHintTimerDelay->setObjectName(QStringLiteral("lblHintTimerDelay"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setWindowTitle(QStringLiteral("Options"));

    QFont bold = QApplication::font();
    bold.setBold(true);
    setFont(bold);
    // kWidth - 240 leaves a 120-twip margin on both sides. fitToCaptions later widens these boxes
    // when the window grows.
    place(chkAutoCommit, 120, 120, kWidth - 240, 285);
    place(chkCoordOnActivate, 120, 450, kWidth - 240, 285);
    place(chkCloseDetailsOnDisable, 120, 780, kWidth - 240, 285);
    place(fraHT, 120, 1170, 3180, 1575);
    // These coordinates are relative to fraHT, the buttons' parent.
    place(optHTShort, 180, 330, 2880, 285);
    place(optHTLong, 180, 720, 2880, 285);
    place(optHTOff, 180, 1110, 2880, 285);
    // Hidden store of the pending delay as decimal text, read back by cmdOK_Click.
    lblHintTimerDelay->hide();

    cmdOK->setDefault(true);
    // Connected to clicked rather than toggled, so the setChecked calls in Form_Activate do not
    // overwrite the label. A stored delay of 500 selects Espera curta but stays 500 unless the
    // user clicks a button.
    connect(optHTShort, &QRadioButton::clicked, this, &frmlgOptions::optHTShort_Click);
    connect(optHTLong, &QRadioButton::clicked, this, &frmlgOptions::optHTLong_Click);
    connect(optHTOff, &QRadioButton::clicked, this, &frmlgOptions::optHTOff_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmlgOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmlgOptions::cmdCancel_Click);

    setTabOrder(chkAutoCommit, chkCoordOnActivate);
    setTabOrder(chkCoordOnActivate, chkCloseDetailsOnDisable);
    setTabOrder(chkCloseDetailsOnDisable, optHTShort);
    setTabOrder(optHTShort, optHTLong);
    setTabOrder(optHTLong, optHTOff);
    setTabOrder(optHTOff, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // The buttons get their position only inside Form_Load, through fitToCaptions.
    Form_Load();
}

void frmlgOptions::Form_Load()
{
    lgHandle(kModule, "Form_Load", [&] {
        chkAutoCommit->setText(QStringLiteral("&Automaticamente 'Commit' alterações pendentes"));
        chkCoordOnActivate->setText(QStringLiteral("&Apenas coordene formularios de detalhe quando ativados"));
        chkCloseDetailsOnDisable->setText(QStringLiteral("&Feche formulários de detalhe desabilitados"));
        fraHT->setTitle(QStringLiteral("Texto de ajuda"));
        optHTShort->setText(QStringLiteral("Espera &curta"));
        optHTLong->setText(QStringLiteral("Espera &longa"));
        optHTOff->setText(QStringLiteral("&Desligado"));
        cmdOK->setText(QStringLiteral("OK"));
        cmdCancel->setText(QStringLiteral("Cancela"));
        setWindowTitle(QStringLiteral("Opções"));
        // Must follow the setText calls, because the check boxes' sizeHint depends on their
        // captions.
        fitToCaptions();
        lgCentreForm(this, this);
    });
}

// The window is as designed, but never narrower than its longest caption needs: the
// system's font may be wider than the one it was designed with.
void frmlgOptions::fitToCaptions()
{
    int width = kWidth;
    for (QCheckBox* box : {chkAutoCommit, chkCoordOnActivate, chkCloseDetailsOnDisable})
        width = std::max(width, Twips::fromPixelsX(box->sizeHint().width()) + 240);
    setFixedSize(Twips::toPixels(QSize(width, kHeight)));
    for (QCheckBox* box : {chkAutoCommit, chkCoordOnActivate, chkCloseDetailsOnDisable})
        box->resize(Twips::toPixelsX(width - 240), box->height());
    // The buttons stay 1425 twips from the right edge; at the design width 5205 - 1425 puts them
    // at 3780.
    const int buttonsLeft = width - 1425;
    place(cmdOK, buttonsLeft, 1290, 1215, 375);
    place(cmdCancel, buttonsLeft, 1800, 1215, 375);
}

void frmlgOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

const char* frmlgOptions::hintDelayButtonName(int milliseconds)
{
    // Zero selects Desligado, 1 to 1124 selects the short button and 1125 or more the long one. A
    // negative delay also lands on the short button, since it is below 1125.
    if (milliseconds == 0)
        return "optHTOff";
    return milliseconds < kShortOrLong ? "optHTShort" : "optHTLong";
}

void frmlgOptions::Form_Activate()
{
    lgHandle(kModule, "Form_Activate", [&] {
        // Reading memory on every showing discards whatever was changed in a cancelled showing.
        const LibraryOptions& options = lgOptions();
        chkAutoCommit->setChecked(options.AutoCommit != 0);
        chkCoordOnActivate->setChecked(options.CoordOnActivate != 0);
        chkCloseDetailsOnDisable->setChecked(options.CloseDetailsOnDisable != 0);
        // The stored delay is copied as is, so OK without a click writes back the same value.
        lblHintTimerDelay->setText(QString::number(options.HintTimerDelay));
        const QString button = QLatin1String(hintDelayButtonName(options.HintTimerDelay));
        // The button is found by comparing object names with the name from hintDelayButtonName.
        for (QRadioButton* option : {optHTShort, optHTLong, optHTOff})
            if (option->objectName() == button)
                option->setChecked(true);
    });
}

void frmlgOptions::optHTShort_Click()
{
    lgHandle(kModule, "optHTShort_Click", [&] { lblHintTimerDelay->setText(QString::number(kShortDelay)); });
}

void frmlgOptions::optHTLong_Click()
{
    lgHandle(kModule, "optHTLong_Click", [&] { lblHintTimerDelay->setText(QString::number(kLongDelay)); });
}

void frmlgOptions::optHTOff_Click()
{
    lgHandle(kModule, "optHTOff_Click", [&] { lblHintTimerDelay->setText(QStringLiteral("0")); });
}

void frmlgOptions::cmdOK_Click()
{
    lgHandle(kModule, "cmdOK_Click", [&] {
        // Memory is updated before the profile writes, so the new options take effect even if a
        // write fails.
        LibraryOptions& options = lgOptions();
        options.AutoCommit = chkAutoCommit->isChecked() ? 1 : 0;
        options.CoordOnActivate = chkCoordOnActivate->isChecked() ? 1 : 0;
        options.CloseDetailsOnDisable = chkCloseDetailsOnDisable->isChecked() ? 1 : 0;
        // The label always holds a number written by this class, so toInt reads the chosen delay.
        lgSetHintTimerDelay(lblHintTimerDelay->text().toInt());
        lgIniSetFlag(QString(), QStringLiteral("AutoCommit"), options.AutoCommit != 0);
        lgIniSetFlag(QString(), QStringLiteral("CoordOnActivate"), options.CoordOnActivate != 0);
        lgIniSetFlag(QString(), QStringLiteral("CloseDetailsOnDisable"), options.CloseDetailsOnDisable != 0);
        lgIniSetText(QString(), QStringLiteral("HintTimerDelay"), lblHintTimerDelay->text());
        accept();
    });
}

void frmlgOptions::cmdCancel_Click()
{
    // QDialog::reject is called directly; calling this->reject would loop back here.
    lgHandle(kModule, "cmdCancel_Click", [&] { QDialog::reject(); });
}

// Escape and the window's close button act as the cancel button.
void frmlgOptions::reject()
{
    cmdCancel_Click();
}

} // namespace kalmor
