#pragma once
#include "TLAccountManage.h"

// First step of a forgotten password: the service mails a code to the address.
// The body holds credentials: it is never written to the log.
class FindPasswd : public TLAccountManage
{
    Q_OBJECT
public:
    explicit FindPasswd(QObject* parent = nullptr);

    Q_INVOKABLE void TlFindPasswdJson(const QString& email);

signals:
    void sigFindPwdRet(int rCode, const QString& rMsg);

protected:
    void slots_onSigFinished(QNetworkReply* reply) override;
};
