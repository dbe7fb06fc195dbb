#include "LoginAccount.h"

#include <QDebug>
#include <QJsonObject>
#include <QNetworkReply>

namespace {
constexpr int kLoginDefaultCode = 10;

// The value of the first reply header named exactly "Authorization".
QByteArray loginTokenHeader(const QNetworkReply* reply)
{
    for (const auto& header : reply->rawHeaderPairs())
        if (header.first == "Authorization")
            return header.second;
    return QByteArray();
}
} // namespace

LoginAccount::LoginAccount(QObject* parent) : TLAccountManage(parent) {}

void LoginAccount::TlPostLoginJson(const QString& emailAccount, const QString& passwd)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), emailAccount);
    body.insert(QStringLiteral("password"), passwd);
    body.insert(QStringLiteral("userGroup"), userGroup());
    m_emailOfReply.insert(PostJson(LoginEndpoint, body), emailAccount);
}

void LoginAccount::slots_onSigFinished(QNetworkReply* reply)
{
    const QString email = m_emailOfReply.take(reply);
    const ServiceReply result = evaluateReply(reply, kLoginDefaultCode);
    const QString text =
        result.code == 0 ? result.data.value(QLatin1String("nickname")).toString() : result.msg;
    if (result.code == 0 && !result.failedInTransfer) {
        const QString token = QString::fromUtf8(loginTokenHeader(reply));
        if (token.size() >= kMinTokenLength) {
            // A login that could not be kept is no login: the user is told,
            // and reads as logged out as before.
            if (!m_tokenStore.SetAccount(token, email, text)) {
                qWarning() << "LoginAccount: the account could not be stored";
                emit sigLoginRet(kLoginDefaultCode, QString::fromLatin1(networkErrorText()));
                return;
            }
        } else {
            qDebug() << "LoginAccount: the reply carries no usable token; nothing stored";
        }
    }
    emit sigLoginRet(result.code, text);
}
