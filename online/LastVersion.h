#pragma once
#include "TLAccountManage.h"

// Asks for the newest program or firmware version and its download address.
// A download address that is not an allowed address (https, or a loopback
// host) is passed on empty: it would otherwise be opened or fetched as the
// reply says. The address is never written to the log.
class LastVersion : public TLAccountManage
{
    Q_OBJECT
public:
    explicit LastVersion(QObject* parent = nullptr);

    // versionType followed directly by "-firmware" or "-software".
    Q_INVOKABLE void TlLastFirmVersionJson(const QString& versionType);
    Q_INVOKABLE void TlLastSoftwareVersionJson(const QString& versionType);

signals:
    void sigLastVersionRet(int rCode, const QString& rMsg, const QString& version,
                           const QString& path, const QString& versionDate);

protected:
    void slots_onSigFinished(QNetworkReply* reply) override;

private:
    void askFor(const QString& versionType);
};
