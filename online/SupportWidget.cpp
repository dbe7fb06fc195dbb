/*
 * Shows the two version labels and takes a firmware update from check to stored file. A click
 * sends the model name to versionRequest on its own thread; slot_LastVersionRet compares the
 * answer with the mouse's number and keeps the offer. slot_StartUpdateFirmWare hands the offered
 * path to the downloader, whose downloaded signal leads to slot_saveFile. That slot writes the
 * files and asks for the update dialog. Warnings and dialogs are only requested by signal, so the
 * receiver decides how they look.
 */
#include "SupportWidget.h"
#include "ui_SupportWidget.h"

#include "AnalyticsEventNames.h"
#include "AppDir.h"
#include "AtomicFile.h"
#include "FileDownloader.h"
#include "LastVersion.h"
#include "MouseModels.h"
#include "NetworkLimits.h"
#include "Paths.h"
#include "ProgramLog.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "WarningType.h"
#include "WebAddress.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QThread>

namespace {

// "Caption: version", fitted so that ": version" always shows whole: a
// long caption gives way to the number.
void setSupportVersionText(QLabel* label, const QString& caption, const QString& version)
{
    const QString text = caption + QStringLiteral(": ") + version;
    // With the caption "Version" and the version "0.0.12", the kept part starts at 7 and is 8
    // characters long, colon and space included.
    setElidedLabelText(label, text, KeptPart{int(caption.size()), int(text.size() - caption.size())});
}

} // namespace

namespace FirmwareFiles {

QString fileName(int mouseType)
{
    return isTalvoMouse(mouseType) ? QStringLiteral("Nuc123.bin")
                                   : QStringLiteral("FlashPackTool.mtp");
}

QString folder(int mouseType)
{
    return AppDirPath() + QStringLiteral("/Update/Clouds/") + MouseTypeName(mouseType);
}

QString firmwarePath(int mouseType)
{
    return folder(mouseType) + QLatin1Char('/') + fileName(mouseType);
}

QString versionDatePath(int mouseType)
{
    return folder(mouseType) + QStringLiteral("/versiondate.txt");
}

} // namespace FirmwareFiles

SupportWidget::SupportWidget(QWidget* parent) : QWidget(parent), ui(new Ui::SupportWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);

    // Made without a parent, since Qt does not move an object that has one to another thread; the
    // destructor therefore has to delete it.
    versionRequest = new LastVersion;
    downloader = new FileDownloader(this);
    // Nothing larger than the mouse's flash is taken.
    downloader->setSizeLimit(NetworkLimits::kMaxFirmwareBytes);
    versionThread = new QThread(this);
    versionRequest->moveToThread(versionThread);
    versionThread->start(QThread::InheritPriority);
    // Queued both ways: the request runs on versionThread, and its answer reaches the widget on
    // the widget's own thread, where the labels and buttons may be touched.
    connect(this, &SupportWidget::sig_CheckLastFirmVersion, versionRequest,
            &LastVersion::TlLastFirmVersionJson, Qt::QueuedConnection);
    connect(versionRequest, &LastVersion::sigLastVersionRet, this,
            &SupportWidget::slot_LastVersionRet, Qt::QueuedConnection);
    connect(downloader, &FileDownloader::downloaded, this, &SupportWidget::slot_saveFile);

    initText();
    showSoftwareVersion();
    ui->TanksLabel->hide();
    ui->OfficialWebsiteButton->hide();
}

SupportWidget::~SupportWidget()
{
    // The order matters: the deletion is posted to the object's own thread, which still carries it
    // out while it ends. The wait is needed because the QThread is a child of this widget, and
    // destroying one that still runs is fatal.
    versionRequest->deleteLater();
    versionThread->quit();
    versionThread->wait();
    delete ui;
}

void SupportWidget::initText()
{
    setElidedLabelText(ui->TanksLabel, translatedText(206));
    setElidedButtonText(ui->OfficialWebsiteButton, translatedText(207), 1.0);
    setElidedLabelText(ui->Rightext, translatedText(208));
    setElidedButtonText(ui->CheckUpdateButton, translatedText(205), 1.0);
    setElidedButtonText(ui->CheckSoftwareUpdateButton, translatedText(205), 1.0);
}

void SupportWidget::showSoftwareVersion()
{
    setSupportVersionText(ui->SoftVareLabel, translatedText(203), QCoreApplication::applicationVersion());
    shareFittedSize({ui->SoftVareLabel, ui->VersionLabel});
}

void SupportWidget::setVersionNumber(int versionNumber)
{
    // Kept as a plain number, because slot_LastVersionRet compares it with the offered one.
    firmwareVersionNumber = versionNumber;
    qCDebug(programLog) << "setVersionNumber" << versionNumber;
    // 12 gives "0.0.12".
    const QString number = QStringLiteral("%1%2").arg(QStringLiteral("0.0.")).arg(versionNumber);
    setSupportVersionText(ui->VersionLabel, translatedText(204), number);
    // The two versions, one beside the other, read in one size.
    shareFittedSize({ui->SoftVareLabel, ui->VersionLabel});
}

void SupportWidget::setCheckSoftwareUpdateButtonEnabled(bool enabled)
{
    ui->CheckSoftwareUpdateButton->setEnabled(enabled);
}

void SupportWidget::on_CheckUpdateButton_clicked()
{
    sendUIEvent(translatedText(205));
    emit sig_CheckLastFirmVersion(MouseTypeName(m_mouseType));
    // Disabled until slot_LastVersionRet runs, so that a second click cannot start another check
    // while one is open.
    ui->CheckUpdateButton->setEnabled(false);
}

void SupportWidget::on_CheckSoftwareUpdateButton_clicked()
{
    emit sig_CheckSoftwareIsLastVersion();
    // Enabled again from outside, through setCheckSoftwareUpdateButtonEnabled.
    ui->CheckSoftwareUpdateButton->setEnabled(false);
}

void SupportWidget::on_OfficialWebsiteButton_clicked()
{
    sendUIEvent(translatedText(207));
    const QUrl site = makerSiteUrl();
    if (!site.isEmpty())
        QDesktopServices::openUrl(site);
}

void SupportWidget::slot_LastVersionRet(int rCode, const QString& rMsg, const QString& version,
                                        const QString& path, const QString& versionDate)
{
    ui->CheckUpdateButton->setEnabled(true);
    // Cleared ahead of the early returns below, so that a failed check or an equal version leaves
    // no older offer standing.
    downloadPath.clear();
    downloadVersionDate.clear();
    qCDebug(programLog) << "slot_LastVersionRet" << rCode << rMsg << version << versionDate
                        << firmwareVersionNumber;
    if (rCode != 0) {
        emit sig_ShowWarningWidgetWithSpecifyMessageOnSupportWidget(Warning::FirmwareCheckFailed,
                                                                    rMsg);
        return;
    }
    bool isNumber = false;
    // "12" gives 12; "1.2" or an empty text does not parse and counts as 0.
    int offered = version.toInt(&isNumber, 10);
    if (!isNumber)
        offered = 0;
    if (offered == firmwareVersionNumber) {
        emit sig_ShowWarningWidgetOnSupportWidget(Warning::FirmwareIsLatest);
        return;
    }
    // Any other number, lower ones too, is offered.
    downloadPath = path;
    downloadVersionDate = versionDate;
    // Fixed here because setMouseType may change the open model before the download ends, and the
    // bytes belong in the folder of the model they were offered for.
    m_downloadMouseType = m_mouseType;
    emit sig_ShowWarningWidgetOnSupportWidget(Warning::NewerFirmware);
}

void SupportWidget::slot_StartUpdateFirmWare()
{
    qCDebug(programLog) << "slot_StartUpdateFirmWare";
    downloader->startDownlod(downloadPath);
    emit sig_ShowWarningWidgetOnSupportWidget(Warning::DownloadRunning);
}

void SupportWidget::slot_CancelFirmwareDownload()
{
    qCDebug(programLog) << "slot_CancelFirmwareDownload";
    // The cancelled state is read back in slot_saveFile through lastDownloadCancelled.
    downloader->cancel();
}

bool SupportWidget::storeFirmware(int mouseType, const QByteArray& bytes)
{
    if (!QDir().mkpath(FirmwareFiles::folder(mouseType)))
        return false;
    // The date is written only once the image is stored, so a failed image write leaves the
    // earlier date in place as well.
    return writeFileAtomically(FirmwareFiles::firmwarePath(mouseType), bytes) &&
           writeFileAtomically(FirmwareFiles::versionDatePath(mouseType),
                               downloadVersionDate.toUtf8());
}

void SupportWidget::slot_saveFile()
{
    // The model of the offer, not m_mouseType, picks the folder and is passed to the update
    // dialog.
    const int mouseType = m_downloadMouseType;
    qCDebug(programLog) << "slot_saveFile" << FirmwareFiles::firmwarePath(mouseType);
    const QByteArray bytes = downloader->downloadedData();
    // Tested before the failure branch, so that a stop by the user raises no warning.
    if (downloader->lastDownloadCancelled()) {
        qCDebug(programLog) << "slot_saveFile: the download was cancelled";
        emit sig_closeUpdateWidget();
        return;
    }
    // A failed or refused download keeps the firmware stored before.
    if (!downloader->lastDownloadSucceeded() || bytes.size() < FirmwareFiles::kMinFirmwareBytes ||
        !storeFirmware(mouseType, bytes)) {
        // A body of 99 bytes ends here, one of 100 gets as far as storeFirmware. That call comes
        // last in the condition, so a refused download does not touch the disk.
        qCDebug(programLog) << "slot_saveFile FAILED";
        emit sig_ShowWarningWidgetOnSupportWidget(Warning::FirmwareCheckFailed);
        emit sig_closeUpdateWidget();
        return;
    }
    qCDebug(programLog) << "slot_saveFile TRUE";
    // The close goes out before the request for the update dialog.
    emit sig_closeUpdateWidget();
    emit sig_ShowUpdateWidget(false, false, mouseType, false);
}

void SupportWidget::sendUIEvent(const QString& actionText)
{
    // The action holds the translated button text, so the same button reports different actions in
    // different languages.
    emit sig_SendUIEventMessageToGA(GA_UI_EVENT, actionText + GA_BUTTON, GA_PAGE_NORMAL,
                                    translatedText(192));
}
