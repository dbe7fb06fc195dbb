#pragma once
#include <QString>
#include <QWidget>

class FileDownloader;
class OperateToken;
class QEventLoop;
class QThread;
class UpdatePasswdAccount;

namespace Ui {
class CloudSyncWidget;
}

// What a path answer of the web service means for a download.
namespace CloudPath {
enum Status : int
{
    Waiting = 0,
    Received = 1,      // an archive is stored: its address came
    Failed = 2,        // refused, or no macro archive stored
    NothingStored = 3, // no configuration archive stored for the model
    Unreachable = 4,   // network or server failure
};
// The status of an answer (code, "configType", "filePath").
Status statusOf(int code, const QString& configType, const QString& path);
// Whether the page offers a download after the quiet check.
bool downloadOffered(Status status);
} // namespace CloudPath

// The cloud page: uploads the open model's configuration folder and the macro
// folder as two archives, records them with the web service, downloads them
// back into place, and changes the account password.
//
// Each upload or download runs as a sequence of steps; a step sends one
// request and waits for its answer in a nested event loop (so the window
// keeps painting and the answer, queued from the request's thread, arrives).
// Every step gets a request object of its own on its worker thread, and the
// answer is taken only while its own step waits: a late answer of a step that
// timed out reaches nothing. One sequence runs at a time; a start while one
// runs is refused.
class CloudSyncWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CloudSyncWidget(QWidget* parent = nullptr);
    ~CloudSyncWidget() override;

    // The model whose configuration folder is uploaded and replaced (the
    // window passes the open mouse's type).
    void setMouseType(int mouseType) { m_mouseType = mouseType; }
    int mouseType() const { return m_mouseType; }

    void setUserNameLineEdit(const QString& text);
    // The quiet macro path check: a download is offered when an archive is
    // stored or the service could not be reached.
    void refreshDownloadButton();
    void clearPasswordEdits();

    // How long a step waits for its answer (tests shorten them).
    void setWaitTimeouts(int requestMs, int downloadMs);
    static constexpr int kRequestWaitMs = 10000;
    static constexpr int kDownloadWaitMs = 20000;

    bool isSequenceRunning() const { return m_sequenceRunning; }

signals:
    void sig_ShowWarningDialogOnCloudSyncWidget(int type);
    void sig_ShowWarningDialogWithSpecifyMessageOnCloudSyncWidget(int type, QString message);
    void sig_ShowLoadingDialog();
    void sig_EndLoadingDialog();
    void sig_LoadConfigFileAfterDownloadSucced(int i);
    void sig_LoadMacroFile();
    void sig_RemoveOldFile();
    void sig_SendUIEventMessageToGA(QString category, QString action, QString Label,
                                    QString viewScreen);
    // To the step's own request object.
    void sig_UpdatePassword(QString email, QString passwd, QString rePasswd);
    void sig_UploadConfigFile(QString fileName, bool state);
    void sig_SaveConfig(QString fileName, QString mouseType, QString type);
    void sig_GetDownLoadFilePath(QString mouseType);
    void sig_StartDownload(QString path);

public slots:
    void slot_startToUploadConfigFiles();
    void slot_startToDownLoadFiles();

    // The answers, each reaching the page only during its own step.
    void slot_changePasswordResult(int rCode, const QString& rMsg);
    void slot_upLoadResult(int rCode, const QString& rMsg, const QString& filePath);
    void slot_saveConfigResult(int rCode, const QString& rMsg);
    void slot_getDownLoadFilePathResult(int rCode, const QString& rConfigType, const QString& rMsg,
                                        const QString& path);
    void slot_saveFile();

private slots:
    void on_UploadButton_clicked();
    void on_DownloadButton_clicked();
    void on_ChangePasswordButton_clicked();
    void on_UserOldPasswordLineEdit_textChanged(const QString&);
    void on_UserNewPasswordLineEdit_textChanged(const QString&);
    void on_UserAgainPasswordLineEdit_textChanged(const QString&);
    void on_UserOldPasswordLineEdit_textEdited(const QString&);
    void on_UserNewPasswordLineEdit_textEdited(const QString&);
    void on_UserAgainPasswordLineEdit_textEdited(const QString&);

private:
    class SequenceGuard;

    void setTexts();
    void checkPasswordIsDone();
    void setDownloadButtonEnabled(bool enabled);

    // Steps.
    int waitFlag(int* status, int timeoutMs);
    void wakeWait();
    void beginStep(QObject* request);
    void endStep();
    bool uploadAndRecord(const QString& folder, bool macroKind, const QString& modelKey,
                         const QString& recordType);
    bool checkUploadState();
    bool upLoadConfigLocalFileToServer();
    bool upLoadMacroFileToServer();
    int askDownloadPath(const QString& modelKey);
    bool getMacroDownLoadPath();
    bool downloadArchive(const QString& which);
    bool downLoadMacroFile();
    int getConfigDownLoadPath();
    bool downLoadConfigFile();
    bool saveFile(const QString& which, const QByteArray& data);
    QString folderOf(const QString& which) const;
    void finishDownload();

    void showWarning(int type);
    void showWarningWithMessage(int type, const QString& message);
    void sendUIEvent(const QString& action);
    void sendOperationEvent(const QString& action, const QString& result);
    void sendOperationResult(const QString& action, bool success);

    Ui::CloudSyncWidget* ui;
    QThread* m_passwordThread;
    QThread* m_uploadThread;
    QThread* m_saveThread;
    QThread* m_pathThread;
    UpdatePasswdAccount* m_passwordChanger;
    OperateToken* m_tokenStore;

    int m_mouseType = 0;
    int m_requestWaitMs = kRequestWaitMs;
    int m_downloadWaitMs = kDownloadWaitMs;

    bool m_sequenceRunning = false;
    bool m_uploadRunning = false;
    // The step that waits: its number, its request and its nested loop.
    quint64 m_step = 0;
    QObject* m_stepRequest = nullptr;
    QEventLoop* m_waitLoop = nullptr;

    QString m_serverPath;
    bool m_archiveKind = false;
    QString m_lastMessage;
    int m_uploadStatus = 0;
    int m_pathStatus = 0;
    int m_downloadStatus = 0;
    QString m_downloadAddress;
};
