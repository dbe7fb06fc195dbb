#include "NeedDeviceDialog.h"
#include "ui_NeedDeviceDialog.h"

#include "ProgramLog.h"
#include "TextFit.h"
#include "TranslateArray.h"

#include <QKeyEvent>

NeedDeviceDialog::NeedDeviceDialog(QWidget* parent, int repairLinkDelayMs)
    : QDialog(parent), ui(new Ui::NeedDeviceDialog)
{
    ui->setupUi(this);
    // A child overlay of the window rather than a window of its own.
    setWindowFlags(Qt::FramelessWindowHint);
    ui->FirmwareRepairPushButton->hide();
    ui->WarningTextEdit->setReadOnly(true);
    m_timer.setParent(this);
    // Once: the link stays shown until the overlay is hidden again.
    m_timer.setSingleShot(true);
    m_timer.setInterval(repairLinkDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &NeedDeviceDialog::slot_TimeOut);
    m_timer.start();
    LoadDialogTexts();
}

NeedDeviceDialog::~NeedDeviceDialog()
{
    delete ui;
}

void NeedDeviceDialog::SetDialogHidden(bool hide)
{
    if (hide) {
        this->hide();
        m_timer.stop();
        ui->FirmwareRepairPushButton->hide();
        return;
    }
    show();
    m_timer.start();
}

void NeedDeviceDialog::SetWarningWidgetHidden(bool hide)
{
    ui->WarningWidget->setHidden(hide);
}

bool NeedDeviceDialog::isPanelShown() const
{
    return isVisible() && ui->WarningWidget->isVisibleTo(this);
}

namespace {
constexpr int kNoMouseTitle = 252;
constexpr int kNoMouseMessage = 253;
constexpr int kUpdateModeTitle = 493;
constexpr int kUpdateModeMessage = 494;
// The read/write notice's title and messages, on the mouse's cable and
// through its receiver (the mouse may be asleep).
constexpr int kNotRespondingTitle = 58;
constexpr int kNotRespondingMessage = 59;
constexpr int kAsleepMessage = 64;
// A mouse found whose open has not answered yet, within its usual time.
constexpr int kOpeningTitle = 563;
constexpr int kOpeningMessage = 564;
} // namespace

void NeedDeviceDialog::setFound(Found found, bool throughReceiver)
{
    m_found = found;
    m_throughReceiver = throughReceiver;
    LoadDialogTexts();
    if (found == Found::UpdateMode)
        ui->FirmwareRepairPushButton->show();
}

void NeedDeviceDialog::setUpdateModeFound(bool found)
{
    setFound(found ? Found::UpdateMode : Found::None);
}

void NeedDeviceDialog::LoadDialogTexts()
{
    int title = kNoMouseTitle;
    int message = kNoMouseMessage;
    if (m_found == Found::UpdateMode) {
        title = kUpdateModeTitle;
        message = kUpdateModeMessage;
    } else if (m_found == Found::Opening) {
        title = kOpeningTitle;
        message = kOpeningMessage;
    } else if (m_found == Found::NotResponding) {
        title = kNotRespondingTitle;
        message = m_throughReceiver ? kAsleepMessage : kNotRespondingMessage;
    }
    // The -d log names what the cover says (the VM test reads it).
    qCDebug(programLog).noquote() << "The cover says:" << translatedText(title);
    setElidedLabelText(ui->Title_Label, translatedText(title));
    ui->WarningTextEdit->setPlainText(translatedText(message));
    setElidedButtonText(ui->OkButton, translatedText(201), 1.0);
    setElidedButtonText(ui->FirmwareRepairPushButton, translatedText(202), 1.0);
}

bool NeedDeviceDialog::isRepairLinkShown() const
{
    return ui->FirmwareRepairPushButton->isVisibleTo(this);
}

void NeedDeviceDialog::slot_TimeOut()
{
    ui->FirmwareRepairPushButton->show();
}

void NeedDeviceDialog::on_OkButton_clicked()
{
    emit sig_closeWindow();
}

void NeedDeviceDialog::on_FirmwareRepairPushButton_clicked()
{
    emit sig_ShowUpdateWidget(true, true, 0, false);
}

void NeedDeviceDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
