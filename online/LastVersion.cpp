/*
 * Asks the version service about firmware or software and reports the answer in one signal. Both
 * questions share askFor and differ only in the suffix of the type, so the reply handler serves
 * both.
 */
#include "LastVersion.h"

#include "AddressPolicy.h"
#include "OutsideText.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QJsonObject>

LastVersion::LastVersion(QObject* parent) : TLAccountManage(parent) {}

void LastVersion::TlLastFirmVersionJson(const QString& versionType)
{
    askFor(versionType + QStringLiteral("-firmware"));
}

void LastVersion::TlLastSoftwareVersionJson(const QString& versionType)
{
    askFor(versionType + QStringLiteral("-software"));
}

void LastVersion::askFor(const QString& versionType)
{
    QJsonObject body;
    body.insert(QStringLiteral("versionType"), versionType);
    PostJson(VersionEndpoint, body);
}

void LastVersion::slots_onSigFinished(QNetworkReply* reply)
{
    const ServiceReply result = evaluateReply(reply, 0);
    const QString version = result.data.value(QLatin1String("version")).toString();
    const QString versionDate = result.data.value(QLatin1String("versionDate")).toString();
    QString path = result.data.value(QLatin1String("downloadUrl")).toString();
    // An empty address is let through first, so a reply without one causes no warning.
    if (!path.isEmpty() && !isAllowedOnlineAddress(path)) {
        qWarning() << "LastVersion: the download address is not allowed and is dropped";
        // Only the address is cleared; code, version and date are still reported.
        path.clear();
    }
    // Version and date are text from the reply, so they are escaped before they reach the log.
    qCDebug(programLog).noquote() << "LastVersion: code" << result.code << "version"
                                  << OutsideText::escapedForLog(version) << "date"
                                  << OutsideText::escapedForLog(versionDate);
    emit sigLastVersionRet(result.code, result.msg, version, path, versionDate);
}
