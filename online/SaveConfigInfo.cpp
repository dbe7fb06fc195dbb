/*
 * Picks the endpoint by save type, posts a JSON record naming the stored file, and reports the
 * evaluated reply through sigSaveConfRet.
 */
#include "SaveConfigInfo.h"

#include <QDebug>
#include <QJsonObject>

SaveConfigInfo::SaveConfigInfo(QObject* parent) : TLAccountManage(parent) {}

void SaveConfigInfo::TlSaveConfigInfoJson(const QString& filePath, const QString& mouseType,
                                          const QString& type)
{
    int endpoint = 0;
    if (type == QLatin1String("LocalConfig")) {
        endpoint = ConfigSaveEndpoint;
    } else if (type == QLatin1String("MacroConfig")) {
        endpoint = MacroConfigSaveEndpoint;
    } else {
        qWarning() << "SaveConfigInfo: unknown save type, nothing sent";
        // No signal follows this return, so a caller must not wait for one.
        return;
    }
    QJsonObject body;
    body.insert(QStringLiteral("filePath"), filePath);
    // The content field goes out empty; filePath alone refers to the archive.
    body.insert(QStringLiteral("configContent"), QString());
    body.insert(QStringLiteral("configType"), mouseType);
    PostJson(endpoint, body);
}

void SaveConfigInfo::slots_onSigFinished(QNetworkReply* reply)
{
    const ServiceReply result = evaluateReply(reply, 0);
    emit sigSaveConfRet(result.code, result.msg);
}
