/*
 * Zips a folder, streams the archive to the service and reports the stored path. The hash ties
 * each reply to its open file, so whichever upload finishes first closes only its own archive.
 */
#include "UploadFile.h"

#include "FolderArchive.h"

#include <QDebug>
#include <QFile>
#include <QNetworkReply>

UploadFile::UploadFile(QObject* parent) : TLAccountManage(parent) {}

UploadFile::~UploadFile()
{
    // An upload still in flight ends here, unanswered: its reply goes first,
    // so that nothing streams from the archive once it is closed.
    for (auto it = m_archiveOfReply.begin(); it != m_archiveOfReply.end(); ++it) {
        // Deleting a running reply aborts it; cut off first, it cannot call back into this object
        // during the loop.
        it.key()->disconnect(this);
        delete it.key();
        delete it.value();
    }
}

void UploadFile::UploadConfigFile(const QString& fileName, bool state)
{
    const QString archivePath = fileName + QStringLiteral(".zip");
    if (!FolderArchive::compressFolder(fileName, archivePath)) {
        qWarning() << "compressDir file failed";
        return;
    }
    auto* archive = new QFile(archivePath);
    if (!archive->open(QIODevice::ReadOnly)) {
        qWarning() << "compressDir file failed: the archive cannot be opened";
        delete archive;
        return;
    }
    QNetworkReply* reply = state ? UploadMacroFilesZip(archive) : UploadLocalFileZip(archive);
    m_archiveOfReply.insert(reply, archive);
}

void UploadFile::slots_onSigFinished(QNetworkReply* reply)
{
    const ServiceReply result = evaluateReply(reply, 0);
    const QString path = result.data.value(QLatin1String("filePath")).toString();
    // take() also drops the entry, so uploadsInFlight() has already gone down when the signal is
    // sent.
    if (QFile* archive = m_archiveOfReply.take(reply)) {
        archive->close();
        delete archive;
    }
    emit sigUploadFileRet(result.code, result.msg, path);
}
