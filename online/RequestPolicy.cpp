/*
 * Prepares a request with the shared settings and then watches its reply while it runs. guardReply
 * ties a header check, a progress check and a deadline to the reply; the first to trip stores its
 * reason in a dynamic property and aborts. replyCutOff reads that property back, and
 * replySucceeded weighs it together with the error and the status.
 */
#include "RequestPolicy.h"

#include <QDebug>
#include <QHttpPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
const char* const kCutOffProperty = "qzr07CutOff";
// What the reply may hold beyond its limit before the next check sees it.
constexpr qint64 kReadSlackBytes = 64 * 1024;

void cutOff(QNetworkReply* reply, ReplyCutOff why)
{
    // The first reason stands, and a reply that has finished keeps its own outcome.
    if (replyCutOff(reply) != ReplyCutOff::None || reply->isFinished())
        return;
    // Stored before abort, which can emit finished at once: its handlers must already find the
    // reason.
    reply->setProperty(kCutOffProperty, int(why));
    reply->abort();
}

bool isIdentityEncoding(const QByteArray& value)
{
    // " Identity " passes as "identity"; a missing header gives an empty value and passes too.
    const QByteArray encoding = value.trimmed().toLower();
    return encoding.isEmpty() || encoding == "identity";
}

void checkHeaders(QNetworkReply* reply, qint64 maxBytes)
{
    if (!isIdentityEncoding(reply->rawHeader("Content-Encoding"))) {
        cutOff(reply, ReplyCutOff::Encoded);
        return;
    }
    bool known = false;
    // Without a usable length, known stays false and the progress check has to catch an oversized
    // body.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced > maxBytes)
        cutOff(reply, ReplyCutOff::TooLarge);
}

bool headerValueMaySend(const QByteArray& name, const QByteArray& value)
{
    if (isSendableHeaderValue(value))
        return true;
    qWarning().noquote() << "the header" << QString::fromLatin1(name)
                         << "is not sent: its value holds a line break or a NUL";
    return false;
}
} // namespace

void applyRequestPolicy(QNetworkRequest* request, int transferTimeoutMs)
{
    request->setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::ManualRedirectPolicy);
    request->setTransferTimeout(transferTimeoutMs);
    // A request that names its encoding itself gets the body as it came.
    setHeaderValue(request, "Accept-Encoding", "identity");
}

bool isSendableHeaderValue(const QByteArray& value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

void setHeaderValue(QNetworkRequest* request, const QByteArray& name, const QByteArray& value)
{
    if (headerValueMaySend(name, value))
        request->setRawHeader(name, value);
}

void setHeaderValue(QHttpPart* part, const QByteArray& name, const QByteArray& value)
{
    if (headerValueMaySend(name, value))
        part->setRawHeader(name, value);
}

void guardReply(QNetworkReply* reply, qint64 maxBytes, int deadlineMs)
{
    // With a buffer of exactly maxBytes, reading could pause at the limit and received > maxBytes
    // would never come true; the slack leaves room to cross it.
    reply->setReadBufferSize(maxBytes + kReadSlackBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [reply, maxBytes] { checkHeaders(reply, maxBytes); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64) {
                         if (received > maxBytes)
                             cutOff(reply, ReplyCutOff::TooLarge);
                     });
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply,
                     [reply] { cutOff(reply, ReplyCutOff::Deadline); });
    QObject::connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    deadline->start(deadlineMs);
}

ReplyCutOff replyCutOff(const QNetworkReply* reply)
{
    // A property that was never set converts to 0, which is None.
    return ReplyCutOff(reply->property(kCutOffProperty).toInt());
}

int httpStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool replySucceeded(const QNetworkReply* reply)
{
    // An unfollowed redirect fails here by its status, even if it reports no error.
    return reply->error() == QNetworkReply::NoError && replyCutOff(reply) == ReplyCutOff::None &&
           httpStatus(reply) == 200;
}
