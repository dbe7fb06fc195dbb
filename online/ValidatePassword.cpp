/*
 * Posts the address and the mailed code as one JSON body and passes the outcome on as a single
 * signal.
 */
#include "ValidatePassword.h"

#include <QJsonObject>

ValidatePassword::ValidatePassword(QObject* parent) : TLAccountManage(parent) {}

void ValidatePassword::TlValidatePasswordJson(const QString& email, const QString& captcha)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("captcha"), captcha);
    PostJson(ValidatePasswordEndpoint, body);
}

void ValidatePassword::slots_onSigFinished(QNetworkReply* reply)
{
    // A missing or non-integer code is read as 0.
    const ServiceReply result = evaluateReply(reply, 0);
    emit sigValidateCodeRet(result.code, result.msg);
}
