#include "TLAccountManage.h"

#include "AddressPolicy.h"
#include "NetworkLimits.h"
#include "NetworkManagerRelease.h"
#include "ProgramLog.h"
#include "RefusedReply.h"
#include "RequestPolicy.h"
#include "ServiceAddresses.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
const char* const kEndpointPaths[] = {
    "/v1/user/login",
    "/v1/user/register",
    "/v1/user/updatePassword",
    "/v1/user/findPassword",
    "/v1/user/validatePassword",
    "/v1/user/newPassword",
    "/v1/file/upload",
    "/v1/driver/macro/config/save",
    "/v1/driver/config2/save",
    "/v1/driver/config2/get",
    "/v1/driver/macro/config/get",
    "/v1/driver/version",
};
constexpr int kEndpointCount = int(sizeof(kEndpointPaths) / sizeof(kEndpointPaths[0]));

// Marks the reply of a request that was never sent for want of a usable
// service address.
const char* const kNotSetUpProperty = "qzr07ServiceNotSetUp";
} // namespace

TLAccountManage::TLAccountManage(QObject* parent) : QObject(parent)
{
    connect(this, &TLAccountManage::sigFinished, this, &TLAccountManage::slots_onSigFinished);
}

QNetworkAccessManager* TLAccountManage::manager()
{
    // Made with the first request, on the thread that sends it: a network
    // access manager keeps Qt's network bearer checking the interfaces every
    // 10 s, so a request object that never sends keeps none.
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        connect(m_manager, &QNetworkAccessManager::finished, this, &TLAccountManage::sigFinished);
        // ... and it goes once its replies are done with (made anew with
        // the next request).
        releaseWhenIdle(m_manager);
    }
    return m_manager;
}

QString TLAccountManage::endpointPath(int index)
{
    return index >= 0 && index < kEndpointCount ? QString::fromLatin1(kEndpointPaths[index])
                                                : QString();
}

QString TLAccountManage::EndpointUrl(int index) const
{
    return ServiceAddresses::webService() + endpointPath(index);
}

QString TLAccountManage::currentToken() const
{
    // A token store of this request only, opened now: whatever the login or
    // the logout of any other object did to the settings file shows here.
    return OperateToken().GetToken();
}

QNetworkRequest TLAccountManage::serviceRequest(int index) const
{
    QNetworkRequest request(QUrl(EndpointUrl(index), QUrl::StrictMode));
    applyRequestPolicy(&request, NetworkLimits::requestTimeoutMs());
    return request;
}

QNetworkReply* TLAccountManage::PostJson(int index, const QByteArray& body)
{
    QNetworkRequest request = serviceRequest(index);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    setHeaderValue(&request, "Authorization", currentToken().toUtf8());
    qCDebug(programLog).noquote() << metaObject()->className() << "posts to" << endpointPath(index);
    if (!isAllowedOnlineAddress(request.url()))
        return refuse(QNetworkAccessManager::PostOperation, request);
    return watch(manager()->post(request, body));
}

QNetworkReply* TLAccountManage::PostJson(int index, const QJsonObject& body)
{
    return PostJson(index, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QNetworkReply* TLAccountManage::UploadLocalFileZip(QIODevice* file)
{
    return uploadZip(file, QStringLiteral("LocalFile.zip"));
}

QNetworkReply* TLAccountManage::UploadMacroFilesZip(QIODevice* file)
{
    return uploadZip(file, QStringLiteral("MacroFiles.zip"));
}

QNetworkReply* TLAccountManage::uploadZip(QIODevice* file, const QString& fileName)
{
    const QNetworkRequest request = serviceRequest(UploadEndpoint);
    qCDebug(programLog).noquote() << metaObject()->className() << "uploads" << fileName;
    if (!isAllowedOnlineAddress(request.url()))
        return refuse(QNetworkAccessManager::PostOperation, request);

    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    setHeaderValue(&part, "Authorization", currentToken().toUtf8());
    setHeaderValue(
        &part, "Content-Disposition",
        QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName).toUtf8());
    part.setBodyDevice(file);
    multiPart->append(part);
    QNetworkReply* reply = manager()->post(request, multiPart);
    multiPart->setParent(reply);
    return watch(reply);
}

QNetworkReply* TLAccountManage::watch(QNetworkReply* reply)
{
    guardReply(reply, NetworkLimits::kMaxServiceReplyBytes, NetworkLimits::requestTimeoutMs());
    return reply;
}

QNetworkReply* TLAccountManage::refuse(QNetworkAccessManager::Operation operation,
                                       const QNetworkRequest& request)
{
    // No address is the program's default (nothing to warn of); an address
    // that is set but may not be used is a setting to mend.
    if (ServiceAddresses::webService().isEmpty())
        qCDebug(programLog).noquote()
            << metaObject()->className() << "sends nothing: the web service address is not set";
    else
        qWarning().noquote() << metaObject()->className()
                             << "sends nothing: the web service address is not allowed";
    auto* reply = new RefusedReply(operation, request, this);
    reply->setProperty(kNotSetUpProperty, true);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { emit sigFinished(reply); });
    return reply;
}

QString TLAccountManage::translated(const char* text) const
{
    return QCoreApplication::translate(metaObject()->className(), text);
}

TLAccountManage::ServiceReply TLAccountManage::evaluateReply(QNetworkReply* reply, int defaultCode,
                                                             const char* networkText)
{
    ServiceReply result;
    reply->deleteLater();
    if (reply->property(kNotSetUpProperty).toBool()) {
        // Nothing was sent: the windows say that the service is not set up,
        // not that the network failed.
        result.msg = ServiceAddresses::notSetUpMessage();
        return result;
    }
    if (!replySucceeded(reply)) {
        result.msg = translated(networkText);
        qCDebug(programLog).noquote()
            << metaObject()->className() << "failed in transfer:" << reply->error() << "status"
            << httpStatus(reply) << "cut off" << int(replyCutOff(reply));
        return result;
    }
    result.failedInTransfer = false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        result.msg = translated(serverErrorText());
        qCDebug(programLog).noquote() << metaObject()->className() << "reply is not a JSON object";
        return result;
    }
    result.root = document.object();
    const QJsonValue code = result.root.value(QLatin1String("code"));
    result.code = code.isDouble() ? code.toInt(defaultCode) : defaultCode;
    result.msg = result.root.value(QLatin1String("msg")).toString();
    result.data = result.root.value(QLatin1String("data")).toObject();
    qCDebug(programLog).noquote() << metaObject()->className() << "result code" << result.code;
    return result;
}
