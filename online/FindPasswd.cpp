/*
 * Posts the email address as JSON to the forgotten-password endpoint and passes the evaluated
 * reply's code and message on through sigFindPwdRet.
 */
#include "FindPasswd.h"

#include <QJsonObject>

FindPasswd::FindPasswd(QObject* parent) : TLAccountManage(parent) {}

void FindPasswd::TlFindPasswdJson(const QString& email)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    PostJson(FindPasswordEndpoint, body);
}

void FindPasswd::slots_onSigFinished(QNetworkReply* reply)
{
    const ServiceReply result = evaluateReply(reply, 0);
    emit sigFindPwdRet(result.code, result.msg);
}
