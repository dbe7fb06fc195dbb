/*
 * Fetches one address into memory and reports the end through downloaded(), whether it worked or
 * not. A permitted request goes through the lazily made manager, whose finished signal leads to
 * fileDownloaded(); a refused address ends in endRefused() instead. Both set the result fields
 * before emitting, so a receiver can read them at once.
 */
#include "FileDownloader.h"

#include "AddressPolicy.h"
#include "LogHandler.h"
#include "NetworkManagerRelease.h"
#include "ProgramLog.h"
#include "RequestPolicy.h"

#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

FileDownloader::FileDownloader(QObject* parent) : QObject(parent) {}

QNetworkAccessManager* FileDownloader::manager()
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        connect(m_manager, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);
        // Let go once its replies are done with: while it exists Qt's
        // network bearer checks the interfaces every 10 s.
        releaseWhenIdle(m_manager);
    }
    return m_manager;
}

void FileDownloader::startDownlod(const QString& url)
{
    qCDebug(programLog) << "FileDownloader::startDownlod" << QThread::currentThread();
    const QUrl address(url, QUrl::TolerantMode);
    if (!isAllowedOnlineAddress(address)) {
        qWarning() << "FileDownloader: the address is not allowed; nothing is fetched";
        // Deferred to the event loop so that downloaded() does not fire inside this call, before
        // the caller has begun to wait.
        QTimer::singleShot(0, this, &FileDownloader::endRefused);
        return;
    }
    QNetworkRequest request(address);
    applyRequestPolicy(&request, NetworkLimits::downloadTimeoutMs());
    m_cancelRequested = false;
    m_inFlight = manager()->get(request);
    guardReply(m_inFlight, m_sizeLimit, NetworkLimits::downloadTimeoutMs());
}

void FileDownloader::cancel()
{
    if (!m_inFlight || m_inFlight->isFinished())
        return;
    // Set before abort(), which emits finished() and so brings fileDownloaded() to read the flag.
    m_cancelRequested = true;
    m_inFlight->abort();
}

void FileDownloader::fileDownloaded(QNetworkReply* pReply)
{
    logInfo(QStringLiteral("fileDownloaded"));
    m_downloadedData.clear();
    // The reply is compared as well, so that a cancel marks only the download it was meant for.
    m_lastCancelled = pReply == m_inFlight && m_cancelRequested;
    m_lastSucceeded = !m_lastCancelled && replySucceeded(pReply);
    if (m_lastSucceeded) {
        m_downloadedData = pReply->readAll();
        // Checks the size actually read; one byte over the limit discards the whole body.
        if (m_downloadedData.size() > m_sizeLimit) {
            m_downloadedData.clear();
            m_lastSucceeded = false;
        }
    }
    if (!m_lastSucceeded)
        qWarning() << "FileDownloader: the download failed:" << pReply->error() << "status"
                   << httpStatus(pReply) << "cut off" << int(replyCutOff(pReply));
    pReply->deleteLater();
    emit downloaded();
}

void FileDownloader::endRefused()
{
    m_downloadedData.clear();
    m_lastSucceeded = false;
    m_lastCancelled = false;
    emit downloaded();
}
