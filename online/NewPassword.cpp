/*
 * Posts email, captcha and password as one JSON object and turns the evaluated reply into a
 * sigAlterPwdRet signal.
 */
#include "NewPassword.h"

#include <QJsonObject>

NewPassword::NewPassword(QObject* parent) : TLAccountManage(parent) {}

void NewPassword::TlNewPasswordJson(const QString& email, const QString& captcha,
                                    const QString& password)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("captcha"), captcha);
    body.insert(QStringLiteral("password"), password);
    PostJson(NewPasswordEndpoint, body);
}

void NewPassword::slots_onSigFinished(QNetworkReply* reply)
{
    // A JSON object without a numeric "code" yields the default 0.
    const ServiceReply result = evaluateReply(reply, 0);
    emit sigAlterPwdRet(result.code, result.msg);
}
