// The cloud page's transfers: the upload and the download, each a sequence of
// steps on the page's threads, and the service's answers to them.
#include "CloudSyncWidget.h"

#include "AnalyticsEventNames.h"
#include "AtomicFile.h"
#include "FileDownloader.h"
#include "FolderReplace.h"
#include "GetDownLoadFilePath.h"
#include "LinkFreePath.h"
#include "Paths.h"
#include "ProgramLog.h"
#include "SaveConfigInfo.h"
#include "UploadFile.h"
#include "WarningType.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace CloudPath {

// The order of the tests matters: the path counts only when the code is 0, so an error code with a
// path is still no archive. With code 0 and an empty path, type "macro" gives Failed, which stops
// the download, while another type gives NothingStored, which lets slot_startToDownLoadFiles
// finish with the macros alone.
Status statusOf(int code, const QString& configType, const QString& path)
{
    if (code == -1)
        return Unreachable;
    if (code != 0)
        return Failed;
    if (!path.isEmpty())
        return Received;
    return configType == QLatin1String("macro") ? Failed : NothingStored;
}

// Waiting, the value left when the quiet check times out, gives false here; Unreachable comes from
// the explicit code -1.
bool downloadOffered(Status status)
{
    return status == Received || status == Unreachable;
}

} // namespace CloudPath

namespace {

// The answer code for which the answer slots show the login warning in addition to ending the step
// as failed.
constexpr int kLoginExpired = 10011;

// These name the two archives for folderOf(). The leading slash is needed because kMacroFiles is
// appended directly to ConfigFilesDir(); kLocalFile serves as a selector and never becomes part of
// a path.
const QString kLocalFile = QStringLiteral("/LocalFile");
const QString kMacroFiles = QStringLiteral("/MacroFiles");

} // namespace

// Marks a sequence as running for its lifetime.
class CloudSyncWidget::SequenceGuard
{
public:
    // Construct it only after m_sequenceRunning was tested: the flags are plain booleans, so the
    // end of an inner guard would clear them while the outer sequence still runs.
    SequenceGuard(CloudSyncWidget* page, bool upload) : m_page(page)
    {
        m_page->m_sequenceRunning = true;
        m_page->m_uploadRunning = upload;
    }
    // Clearing here covers the early returns of a sequence as well, so a failed step cannot leave
    // later starts refused.
    ~SequenceGuard()
    {
        m_page->m_sequenceRunning = false;
        m_page->m_uploadRunning = false;
    }
    // A copy would clear the flags when it is destroyed, before the sequence has ended.
    SequenceGuard(const SequenceGuard&) = delete;
    SequenceGuard& operator=(const SequenceGuard&) = delete;

private:
    CloudSyncWidget* m_page;
};

// ---------------------------------------------------------------- steps

int CloudSyncWidget::waitFlag(int* status, int timeoutMs)
{
    // An answer that came before the wait has already set the status, and its wakeWait() found no
    // loop to quit; entering the loop now would sit until the deadline.
    if (*status != 0)
        return *status;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    // The loop lives on this stack frame, so the pointer is set just around exec() and cleared
    // before the loop is destroyed. The deadline quits the loop without touching the status, so a
    // return of 0 means that no answer came in time.
    m_waitLoop = &loop;
    loop.exec();
    m_waitLoop = nullptr;
    return *status;
}

void CloudSyncWidget::wakeWait()
{
    if (m_waitLoop)
        m_waitLoop->quit();
}

// Callers read m_step after this call, since endStep() raises it. If m_step is 4, the new step is
// 5 and its answers carry 5; when it ends the number becomes 6, and an answer still carrying 5 is
// dropped.
void CloudSyncWidget::beginStep(QObject* request)
{
    endStep();
    m_stepRequest = request;
}

void CloudSyncWidget::endStep()
{
    // From here on, answers of the step that ended are ignored.
    ++m_step;
    if (m_stepRequest) {
        // Disconnecting does not recall an answer already queued to the page, which is why the
        // handlers compare step numbers too. The request may live on a worker thread, so
        // deleteLater() leaves its destruction to that thread's event loop.
        m_stepRequest->disconnect(this);
        m_stepRequest->deleteLater();
        m_stepRequest = nullptr;
    }
}

// Waits for the upload or the record step, whichever was just begun, and ends it whatever the
// outcome. Both a refusal (2) and a timeout (0) give the failure warning here, so callers just
// return.
bool CloudSyncWidget::checkUploadState()
{
    // Cleared so that a timeout does not show the message of an earlier step. The answer is queued
    // from the worker thread and cannot have been delivered before the wait starts.
    m_lastMessage.clear();
    const int status = waitFlag(&m_uploadStatus, m_requestWaitMs);
    endStep();
    if (status == 1)
        return true;
    qCDebug(programLog) << "checkUploadState waitFlagTimeOut";
    emit sig_EndLoadingDialog();
    showWarningWithMessage(Warning::UploadFailed, m_lastMessage);
    return false;
}

// Sends the folder, waits, then records the returned path under the model key and type. The second
// step depends on the first: m_serverPath is filled by slot_upLoadResult, which reports 1 only
// with a non-empty path.
bool CloudSyncWidget::uploadAndRecord(const QString& folder, bool macroKind,
                                      const QString& modelKey, const QString& recordType)
{
    m_archiveKind = macroKind;
    m_uploadStatus = 0;
    auto* upload = new UploadFile;
    upload->moveToThread(m_uploadThread);
    beginStep(upload);
    const quint64 uploadStep = m_step;
    connect(upload, &UploadFile::sigUploadFileRet, this,
            [this, uploadStep](int code, const QString& msg, const QString& path) {
                if (uploadStep == m_step)
                    slot_upLoadResult(code, msg, path);
            });
    // The signal belongs to the page, so the connection exists just for this one emit and the call
    // reaches this step's object alone. The call is already posted to the worker thread when the
    // connection is cut, and it still runs there.
    const auto send = connect(this, &CloudSyncWidget::sig_UploadConfigFile, upload,
                              &UploadFile::UploadConfigFile);
    emit sig_UploadConfigFile(folder, macroKind);
    disconnect(send);
    if (!checkUploadState())
        return false;

    // Both steps share this status. Without the reset the 1 of the upload would make the next wait
    // return at once, before the record was answered.
    m_uploadStatus = 0;
    auto* record = new SaveConfigInfo;
    record->moveToThread(m_saveThread);
    beginStep(record);
    const quint64 recordStep = m_step;
    connect(record, &SaveConfigInfo::sigSaveConfRet, this,
            [this, recordStep](int code, const QString& msg) {
                if (recordStep == m_step)
                    slot_saveConfigResult(code, msg);
            });
    const auto save = connect(this, &CloudSyncWidget::sig_SaveConfig, record,
                              &SaveConfigInfo::TlSaveConfigInfoJson);
    emit sig_SaveConfig(m_serverPath, modelKey, recordType);
    disconnect(save);
    return checkUploadState();
}

bool CloudSyncWidget::upLoadConfigLocalFileToServer()
{
    return uploadAndRecord(currentConfigMouseLocalFilePath(m_mouseType), false,
                           MouseTypeName(m_mouseType), QStringLiteral("LocalConfig"));
}

// The success warning is shown here, so this upload has to come last, after the configuration. The
// macro archive belongs to no model, hence the empty key.
bool CloudSyncWidget::upLoadMacroFileToServer()
{
    if (!uploadAndRecord(MacroFilesDir(), true, QString(), QStringLiteral("MacroConfig")))
        return false;
    emit sig_EndLoadingDialog();
    showWarning(Warning::UploadDone);
    return true;
}

void CloudSyncWidget::slot_startToUploadConfigFiles()
{
    // The nested loop of a waiting step keeps delivering clicks, so this slot can be entered while
    // an earlier call is still inside waitFlag().
    if (m_sequenceRunning) {
        qWarning() << "CloudSyncWidget: an upload was refused while another sequence runs";
        // The former-form copies are the running upload's to remove; after
        // any other sequence they go at once.
        if (!m_uploadRunning)
            emit sig_RemoveOldFile();
        return;
    }
    SequenceGuard running(this, true);
    emit sig_ShowLoadingDialog();
    m_serverPath.clear();
    // A failed configuration upload skips the macros. If just the macros fail, the configuration
    // stays recorded and the button keeps its former state.
    if (upLoadConfigLocalFileToServer() && upLoadMacroFileToServer())
        setDownloadButtonEnabled(true);
    emit sig_RemoveOldFile();
    emit sig_EndLoadingDialog();
}

// Asks for the stored archive's address: an empty key asks for the macros, a model name for that
// model's configuration. Returns a CloudPath::Status value, with 0 (Waiting) on a timeout; on
// Received the address is in m_downloadAddress.
int CloudSyncWidget::askDownloadPath(const QString& modelKey)
{
    m_pathStatus = 0;
    auto* query = new GetDownLoadFilePath;
    query->moveToThread(m_pathThread);
    beginStep(query);
    const quint64 step = m_step;
    connect(query, &GetDownLoadFilePath::sig_DownLoadFilePathRet, this,
            [this, step](int code, const QString& type, const QString& msg, const QString& path) {
                if (step == m_step)
                    slot_getDownLoadFilePathResult(code, type, msg, path);
            });
    const auto ask = connect(this, &CloudSyncWidget::sig_GetDownLoadFilePath, query,
                             &GetDownLoadFilePath::TlDownLoadFilePathJson);
    emit sig_GetDownLoadFilePath(modelKey);
    disconnect(ask);
    m_lastMessage.clear();
    const int status = waitFlag(&m_pathStatus, m_requestWaitMs);
    endStep();
    return status;
}

bool CloudSyncWidget::getMacroDownLoadPath()
{
    if (askDownloadPath(QString()) == CloudPath::Received)
        return true;
    emit sig_EndLoadingDialog();
    showWarningWithMessage(Warning::DownloadFailed, m_lastMessage);
    return false;
}

// Hands back the status itself instead of a yes or no, because the caller treats NothingStored as
// a success and must tell it from a failure.
int CloudSyncWidget::getConfigDownLoadPath()
{
    return askDownloadPath(MouseTypeName(m_mouseType));
}

// Fetches m_downloadAddress, so a path query that returned Received must come directly before. The
// downloader is not moved to a worker thread: startDownlod runs inside the emit, and the transfer
// then proceeds while waitFlag() spins the loop.
bool CloudSyncWidget::downloadArchive(const QString& which)
{
    m_downloadStatus = 0;
    auto* downloader = new FileDownloader;
    beginStep(downloader);
    const quint64 step = m_step;
    connect(downloader, &FileDownloader::downloaded, this, [this, step] {
        if (step == m_step)
            slot_saveFile();
    });
    const auto start = connect(this, &CloudSyncWidget::sig_StartDownload, downloader,
                               &FileDownloader::startDownlod);
    emit sig_StartDownload(m_downloadAddress);
    disconnect(start);
    // A status of 1 says that the download ended, not that it succeeded: downloaded() is also
    // emitted after a failure, which leaves the data empty.
    const bool arrived = waitFlag(&m_downloadStatus, m_downloadWaitMs) == 1;
    // Taken before endStep() gives the downloader up for deletion.
    const QByteArray data = downloader->downloadedData();
    endStep();
    return arrived && saveFile(which, data);
}

bool CloudSyncWidget::downLoadMacroFile()
{
    if (downloadArchive(kMacroFiles))
        return true;
    emit sig_EndLoadingDialog();
    showWarning(Warning::DownloadFailed);
    return false;
}

bool CloudSyncWidget::downLoadConfigFile()
{
    if (downloadArchive(kLocalFile))
        return true;
    emit sig_EndLoadingDialog();
    showWarning(Warning::DownloadFailed);
    return false;
}

// Reached after both archives were put in place, or after the macros alone when no configuration
// is stored for the model.
void CloudSyncWidget::finishDownload()
{
    emit sig_LoadConfigFileAfterDownloadSucced(1);
    emit sig_LoadMacroFile();
    emit sig_EndLoadingDialog();
    showWarning(Warning::DownloadDone);
}

void CloudSyncWidget::slot_startToDownLoadFiles()
{
    if (m_sequenceRunning) {
        qWarning() << "CloudSyncWidget: a download was refused while another sequence runs";
        return;
    }
    SequenceGuard running(this, false);
    emit sig_ShowLoadingDialog();
    // The macros must be fetched and saved before the configuration path is asked for, since that
    // answer overwrites m_downloadAddress.
    if (getMacroDownLoadPath() && downLoadMacroFile()) {
        const int status = getConfigDownLoadPath();
        if (status == CloudPath::Received) {
            if (downLoadConfigFile())
                finishDownload();
        } else if (status == CloudPath::NothingStored) {
            qCDebug(programLog) << "sig_GetDownLoadFilePath waitFlagTimeOut";
            finishDownload();
        } else {
            qCDebug(programLog) << "sig_GetDownLoadFilePath waitFlagTimeOut";
            emit sig_EndLoadingDialog();
            showWarningWithMessage(Warning::DownloadFailed, m_lastMessage);
        }
    }
    emit sig_EndLoadingDialog();
}

QString CloudSyncWidget::folderOf(const QString& which) const
{
    return which == kLocalFile ? currentConfigMouseLocalFilePath(m_mouseType)
                               : ConfigFilesDir() + which;
}

// Writes the archive beside its target, so folder "X" gets "X.zip", then replaces the folder from
// it. Returns true only when the replacement took place.
bool CloudSyncWidget::saveFile(const QString& which, const QByteArray& data)
{
    const QString folder = folderOf(which);
    const QString archive = folder + QStringLiteral(".zip");
    // Tested before mkpath() and the write, so that neither creates anything at a place a link
    // leads to.
    if (!LinkFreePath::reachedWithoutLinks(QFileInfo(archive).path())) {
        qWarning() << "saveFile: the folder of" << archive
                   << "is reached through a link; nothing is written";
        return false;
    }
    // A fresh application directory has no configuration folders yet.
    QDir().mkpath(QFileInfo(archive).path());
    if (!writeFileAtomically(archive, data)) {
        qWarning() << "saveFile: the downloaded archive could not be written" << archive;
        return false;
    }
    sendOperationEvent(QStringLiteral("保存下载"), GA_SUCCESS);

    const FolderReplace::Outcome outcome = FolderReplace::replaceFromArchive(archive, folder);
    const bool replaced = outcome == FolderReplace::Outcome::Replaced;
    sendOperationResult(QStringLiteral("解压文件"), replaced);
    if (!replaced) {
        qWarning() << "saveFile: the archive was not taken; the folder stays" << folder
                   << int(outcome);
        // A refused archive is removed so that it does not stay beside the folder.
        QFile::remove(archive);
    }
    return replaced;
}

void CloudSyncWidget::refreshDownloadButton()
{
    if (m_sequenceRunning) {
        qWarning() << "CloudSyncWidget: the download check waits for the running sequence";
        return;
    }
    // The check counts as a sequence too, because it uses the same step members; an upload or
    // download started meanwhile is refused.
    SequenceGuard running(this, false);
    const auto status = CloudPath::Status(askDownloadPath(QString()));
    setDownloadButtonEnabled(CloudPath::downloadOffered(status));
}

// ---------------------------------------------------------------- answers

void CloudSyncWidget::slot_upLoadResult(int rCode, const QString& rMsg, const QString& filePath)
{
    m_lastMessage = rMsg;
    // An upload that names no stored file stored nothing that could be
    // recorded.
    const bool stored = rCode == 0 && !filePath.isEmpty();
    // A failed upload leaves the former path in place; that does no harm to the record step, which
    // is not reached then.
    if (stored)
        m_serverPath = filePath;
    m_uploadStatus = stored ? 1 : 2;
    sendOperationResult(QStringLiteral("上传配置文件"), stored);
    wakeWait();
}

void CloudSyncWidget::slot_saveConfigResult(int rCode, const QString& rMsg)
{
    m_lastMessage = rMsg;
    const QString action = QStringLiteral("上传配置文件路径");
    if (rCode == 0) {
        m_uploadStatus = 1;
        sendOperationResult(action, true);
        wakeWait();
        return;
    }
    // Set before the warning is emitted: if a receiver runs its own event loop past the deadline,
    // waitFlag() still returns this result.
    m_uploadStatus = 2;
    if (rCode == kLoginExpired) {
        sendOperationEvent(action, QStringLiteral("登录超时"));
        emit sig_EndLoadingDialog();
        showWarning(Warning::LoginExpired);
    }
    sendOperationResult(action, false);
    wakeWait();
}

void CloudSyncWidget::slot_getDownLoadFilePathResult(int rCode, const QString& rConfigType,
                                                     const QString& rMsg, const QString& path)
{
    m_lastMessage = rMsg;
    const CloudPath::Status status = CloudPath::statusOf(rCode, rConfigType, path);
    const QString action = QStringLiteral("获取下载配置文件路径");
    if (rCode == 0) {
        // May be stored empty; statusOf() then gives no Received, and the callers start no
        // download.
        m_downloadAddress = path;
        sendOperationEvent(action,
                           path.isEmpty() ? GA_FAILURE + QStringLiteral("路径为空") : GA_SUCCESS);
    } else if (rCode != -1) {
        sendOperationResult(action, false);
    }
    m_pathStatus = status;
    if (rCode == kLoginExpired) {
        emit sig_EndLoadingDialog();
        showWarning(Warning::LoginExpired);
    }
    wakeWait();
}

void CloudSyncWidget::slot_saveFile()
{
    m_downloadStatus = 1;
    wakeWait();
}
