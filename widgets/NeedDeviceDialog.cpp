#include "NeedDeviceDialog.h"
#include "ui_NeedDeviceDialog.h"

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
} // namespace

void NeedDeviceDialog::setUpdateModeFound(bool found)
{
    m_updateModeFound = found;
    LoadDialogTexts();
    if (found)
        ui->FirmwareRepairPushButton->show();
}

void NeedDeviceDialog::LoadDialogTexts()
{
    setElidedLabelText(ui->Title_Label,
                       translatedText(m_updateModeFound ? kUpdateModeTitle : kNoMouseTitle));
    ui->WarningTextEdit->setPlainText(
        translatedText(m_updateModeFound ? kUpdateModeMessage : kNoMouseMessage));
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
