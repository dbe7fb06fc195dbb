#pragma once
#include "TLAccountManage.h"

#include <QHash>

// Logs a user in. The service hands the login token back in the reply header
// "Authorization" (exactly that name); only a successful login (code 0) with
// a token longer than 10 characters is stored, together with the e-mail
// address and the nickname, and stored before the result signal, so that a
// slot on the result already finds the new token. A failed login stores
// nothing and leaves an earlier login as it was. A token that cannot be
// stored and read back (more than 8 KiB), one holding anything but visible
// ASCII (a space, a control character, a byte above 127: it goes back in a
// header of every later request), or a reply with more than one
// Authorization header, fails the login with the network-error result.
class LoginAccount : public TLAccountManage
{
    Q_OBJECT
public:
    explicit LoginAccount(QObject* parent = nullptr);

    Q_INVOKABLE void TlPostLoginJson(const QString& emailAccount, const QString& passwd);

    // The shortest token that counts as a login.
    static constexpr int kMinTokenLength = 11;
    // The longest token that is taken, in bytes.
    static constexpr int kMaxTokenBytes = 8 * 1024;
    // Whether every byte of token is visible ASCII (what a header may carry
    // as a token).
    static bool isTokenText(const QByteArray& token);

signals:
    // The code, and on success the nickname, otherwise the service's message.
    void sigLoginRet(int code, const QString& text);

protected:
    void slots_onSigFinished(QNetworkReply* reply) override;

private:
    // The e-mail address of each login in flight, by its reply.
    QHash<QNetworkReply*, QString> m_emailOfReply;
    OperateToken m_tokenStore;
};
