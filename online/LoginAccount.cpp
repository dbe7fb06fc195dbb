#include "LoginAccount.h"

#include "ProgramLog.h"

#include <QDebug>
#include <QJsonObject>
#include <QNetworkReply>

#include <algorithm>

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

// Whether the reply carried Authorization more than once, in any case of the
// name. Qt joins the values of a header that came more than once with ", "
// before anyone sees them; a token never holds a comma, so one is the sign,
// and none of the values can be told to be the login's.
bool hasSeveralTokenHeaders(const QNetworkReply* reply)
{
    int count = 0;
    for (const auto& header : reply->rawHeaderPairs()) {
        if (header.first.compare("Authorization", Qt::CaseInsensitive) != 0)
            continue;
        if (++count > 1 || header.second.contains(','))
            return true;
    }
    return false;
}
} // namespace

bool LoginAccount::isTokenText(const QByteArray& token)
{
    return std::all_of(token.cbegin(), token.cend(),
                       [](char c) {
                           const auto byte = static_cast<unsigned char>(c);
                           return byte > 0x20 && byte < 0x7f;
                       });
}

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
        const QByteArray header = loginTokenHeader(reply);
        if (hasSeveralTokenHeaders(reply) || header.size() > kMaxTokenBytes ||
            !isTokenText(header)) {
            qWarning() << "LoginAccount: the reply's token is refused (several Authorization"
                          " headers, longer than" << kMaxTokenBytes
                       << "bytes, or a character that is not visible ASCII); nothing stored";
            emit sigLoginRet(-1, networkFailureText());
            return;
        }
        const QString token = QString::fromUtf8(header);
        if (token.size() >= kMinTokenLength) {
            // A login that could not be kept is no login: the user is told,
            // and reads as logged out as before.
            if (!m_tokenStore.SetAccount(token, email, text)) {
                qWarning() << "LoginAccount: the account could not be stored";
                emit sigLoginRet(kLoginDefaultCode, QString::fromLatin1(networkErrorText()));
                return;
            }
        } else {
            qCDebug(programLog)
                << "LoginAccount: the reply carries no usable token; nothing stored";
        }
    }
    emit sigLoginRet(result.code, text);
}
