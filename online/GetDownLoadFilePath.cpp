/*
 * Posts the question for a stored archive and turns each finished reply, failed or not, into one
 * result signal.
 */
#include "GetDownLoadFilePath.h"

#include <QJsonObject>

GetDownLoadFilePath::GetDownLoadFilePath(QObject* parent) : TLAccountManage(parent) {}

void GetDownLoadFilePath::TlDownLoadFilePathJson(const QString& mouseType)
{
    if (mouseType.isEmpty()) {
        PostJson(MacroConfigGetEndpoint, QJsonObject());
        return;
    }
    QJsonObject body;
    body.insert(QStringLiteral("configType"), mouseType);
    PostJson(ConfigGetEndpoint, body);
}

void GetDownLoadFilePath::slots_onSigFinished(QNetworkReply* reply)
{
    const ServiceReply result = evaluateReply(reply, 0);
    // A member that is absent or not a string arrives as an empty string.
    emit sig_DownLoadFilePathRet(
        result.code, result.root.value(QLatin1String("configType")).toString(), result.msg,
        result.data.value(QLatin1String("filePath")).toString());
}
