#pragma once
#include "TLAccountManage.h"

// Last step of a forgotten password: sets the new password with the checked code.
// The body holds credentials: it is never written to the log.
class NewPassword : public TLAccountManage
{
    Q_OBJECT
public:
    explicit NewPassword(QObject* parent = nullptr);

    Q_INVOKABLE void TlNewPasswordJson(const QString& email, const QString& captcha,
                                       const QString& password);

signals:
    void sigAlterPwdRet(int rCode, const QString& rMsg);

protected:
    void slots_onSigFinished(QNetworkReply* reply) override;
};
