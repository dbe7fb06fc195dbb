#pragma once
#include <QString>
#include <QWidget>

class FileDownloader;
class LastVersion;
class QThread;

namespace Ui {
class SupportWidget;
}

// Where a model's downloaded firmware is kept, under the application
// directory: Update/Clouds/<model key>/ with the firmware file and its
// version date.
namespace FirmwareFiles {
// "Nuc123.bin" for the KX860 family, "FlashPackTool.mtp" for the others.
QString fileName(int mouseType);
QString folder(int mouseType);
QString firmwarePath(int mouseType);
QString versionDatePath(int mouseType);
// The smallest download that can be a firmware image.
constexpr int kMinFirmwareBytes = 100;
} // namespace FirmwareFiles

// The support page: the versions of this program and of the mouse's
// firmware, the software check (run by the window) and the firmware check,
// whose newer firmware it downloads into the model's folder before it asks
// the window to open the firmware update dialog.
class SupportWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SupportWidget(QWidget* parent = nullptr);
    ~SupportWidget() override;

    // The model the checks and the download are for (the window passes the
    // open mouse's type).
    void setMouseType(int mouseType) { m_mouseType = mouseType; }
    int mouseType() const { return m_mouseType; }

    void setCheckSoftwareUpdateButtonEnabled(bool enabled);

    // The offer of the last firmware check (empty when none stands).
    QString offeredDownload() const { return downloadPath; }

signals:
    void sig_CheckLastFirmVersion(QString versionType);
    void sig_CheckSoftwareIsLastVersion();
    void sig_ShowWarningWidgetOnSupportWidget(int type);
    void sig_ShowWarningWidgetWithSpecifyMessageOnSupportWidget(int type, QString message);
    void sig_closeUpdateWidget();
    void sig_ShowUpdateWidget(bool isChangeable, bool isLocalUpdateState, int mouseType,
                              bool isUpdateNow);
    void sig_SendUIEventMessageToGA(QString category, QString action, QString Label,
                                    QString viewScreen);

public slots:
    void setVersionNumber(int versionNumber);
    void slot_LastVersionRet(int rCode, const QString& rMsg, const QString& version,
                             const QString& path, const QString& versionDate);
    void slot_StartUpdateFirmWare();
    // The user stopped the firmware download (its busy notice's Cancel): it
    // ends without a file, a warning or the update dialog.
    void slot_CancelFirmwareDownload();
    void slot_saveFile();

private slots:
    void on_CheckUpdateButton_clicked();
    void on_CheckSoftwareUpdateButton_clicked();
    void on_OfficialWebsiteButton_clicked();

private:
    void initText();
    void showSoftwareVersion();
    void sendUIEvent(const QString& actionText);
    bool storeFirmware(int mouseType, const QByteArray& bytes);

    Ui::SupportWidget* ui;
    LastVersion* versionRequest;
    QThread* versionThread;
    FileDownloader* downloader;
    int firmwareVersionNumber = 0;
    QString downloadPath;
    QString downloadVersionDate;
    int m_mouseType = 0;
    // The model whose check offered the download in flight.
    int m_downloadMouseType = 0;
};
