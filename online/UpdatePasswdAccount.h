#pragma once
#include "TLAccountManage.h"

// Changes the password of the logged-in user: "password" carries the current
// password, "rePassword" the new one.
// The body holds credentials: it is never written to the log.
class UpdatePasswdAccount : public TLAccountManage
{
    Q_OBJECT
public:
    explicit UpdatePasswdAccount(QObject* parent = nullptr);

    Q_INVOKABLE void TlUpdatePasswdJson(const QString& email, const QString& passwd,
                                        const QString& rePasswd);

signals:
    void sigUpdatePwdRet(int rCode, const QString& rMsg);

protected:
    void slots_onSigFinished(QNetworkReply* reply) override;
};
