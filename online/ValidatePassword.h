#pragma once
#include "TLAccountManage.h"

// Second step of a forgotten password: checks the code that was mailed.
// The body holds credentials: it is never written to the log.
class ValidatePassword : public TLAccountManage
{
    Q_OBJECT
public:
    explicit ValidatePassword(QObject* parent = nullptr);

    Q_INVOKABLE void TlValidatePasswordJson(const QString& email, const QString& captcha);

signals:
    void sigValidateCodeRet(int rCode, const QString& rMsg);

protected:
    void slots_onSigFinished(QNetworkReply* reply) override;
};
