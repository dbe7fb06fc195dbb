/*
 * Posts the registration fields as one JSON object and passes the evaluated reply on through
 * sigRegisterRet.
 */
#include "RegisterAccount.h"

#include <QJsonObject>

RegisterAccount::RegisterAccount(QObject* parent) : TLAccountManage(parent) {}

void RegisterAccount::TlPostRegisiterJson(const QString& nickName, const QString& email,
                                          const QString& password, const QString& rePassword)
{
    QJsonObject body;
    body.insert(QStringLiteral("nickname"), nickName);
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    // Both passwords go out as given; they are not compared here.
    body.insert(QStringLiteral("rePassword"), rePassword);
    body.insert(QStringLiteral("userGroup"), userGroup());
    PostJson(RegisterEndpoint, body);
}

void RegisterAccount::slots_onSigFinished(QNetworkReply* reply)
{
    // The default 0 stands in for a missing or non-numeric "code".
    const ServiceReply result = evaluateReply(reply, 0, registerNetworkErrorText());
    emit sigRegisterRet(result.code, result.msg);
}
