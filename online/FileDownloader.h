#pragma once
#include "NetworkLimits.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

// Fetches one file (a stored cloud archive, a firmware file) from an address
// the web service handed out, with a plain GET, and keeps its body in memory
// until its owner saves it. It sends no token.
//
// A download counts only when the address is allowed (https, or a loopback
// host), the reply has status 200 without error (redirects are not followed)
// and the body is within the size limit; anything else leaves the data empty.
// Either way downloaded() is emitted once per download, and the data of the
// previous download is cleared when the next one ends. The address is never
// written to the log: it works without a token.
class FileDownloader : public QObject
{
    Q_OBJECT
public:
    explicit FileDownloader(QObject* parent = nullptr);

    // The largest body that counts (default: an archive's limit; the firmware
    // download sets NetworkLimits::kMaxFirmwareBytes).
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    qint64 sizeLimit() const { return m_sizeLimit; }

    Q_INVOKABLE void startDownlod(const QString& url);
    // Stops the download in flight, if any: it ends at once as a failure
    // that lastDownloadCancelled() tells apart (downloaded() is emitted).
    void cancel();
    QByteArray downloadedData() const { return m_downloadedData; }
    // Whether the last download that ended counted.
    bool lastDownloadSucceeded() const { return m_lastSucceeded; }
    // Whether the last download that ended was stopped by cancel().
    bool lastDownloadCancelled() const { return m_lastCancelled; }

signals:
    void downloaded();

public slots:
    void fileDownloaded(QNetworkReply* pReply);

private:
    void endRefused();
    // The network access manager, made with the first download (one that
    // exists keeps Qt's network bearer checking the interfaces every 10 s).
    QNetworkAccessManager* manager();

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_inFlight;
    bool m_cancelRequested = false;
    bool m_lastCancelled = false;
    QByteArray m_downloadedData;
    qint64 m_sizeLimit = NetworkLimits::kMaxArchiveBytes;
    bool m_lastSucceeded = false;
};
