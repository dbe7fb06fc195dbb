/*
 * Posts the current and the new password as one JSON body and turns the finished reply into a
 * single signal with a code and a text.
 */
#include "UpdatePasswdAccount.h"

#include <QJsonObject>

UpdatePasswdAccount::UpdatePasswdAccount(QObject* parent) : TLAccountManage(parent) {}

void UpdatePasswdAccount::TlUpdatePasswdJson(const QString& email, const QString& passwd,
                                             const QString& rePasswd)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), passwd);
    body.insert(QStringLiteral("rePassword"), rePasswd);
    PostJson(UpdatePasswordEndpoint, body);
}

void UpdatePasswdAccount::slots_onSigFinished(QNetworkReply* reply)
{
    // A reply without a whole-number code counts as 0.
    const ServiceReply result = evaluateReply(reply, 0);
    emit sigUpdatePwdRet(result.code, result.msg);
}
