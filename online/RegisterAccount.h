#pragma once
#include "TLAccountManage.h"

// Registers a new account. The registration has a shorter network-error text of
// its own.
// The body holds credentials: it is never written to the log.
class RegisterAccount : public TLAccountManage
{
    Q_OBJECT
public:
    explicit RegisterAccount(QObject* parent = nullptr);

    Q_INVOKABLE void TlPostRegisiterJson(const QString& nickName, const QString& email,
                                         const QString& password, const QString& rePassword);

    static const char* registerNetworkErrorText() { return "Network Error"; }

signals:
    void sigRegisterRet(int code, const QString& msg);

protected:
    void slots_onSigFinished(QNetworkReply* reply) override;
};
