#include "RequestPolicy.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
const char* const kTooLargeProperty = "qzr07TooLarge";

void cutOff(QNetworkReply* reply)
{
    reply->setProperty(kTooLargeProperty, true);
    reply->abort();
}
} // namespace

void applyRequestPolicy(QNetworkRequest* request, int transferTimeoutMs)
{
    request->setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::ManualRedirectPolicy);
    request->setTransferTimeout(transferTimeoutMs);
}

void limitReplySize(QNetworkReply* reply, qint64 maxBytes)
{
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
        bool known = false;
        const qint64 announced =
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > maxBytes)
            cutOff(reply);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64) {
                         if (received > maxBytes && !replyWasTooLarge(reply))
                             cutOff(reply);
                     });
}

bool replyWasTooLarge(const QNetworkReply* reply)
{
    return reply->property(kTooLargeProperty).toBool();
}

int httpStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool replySucceeded(const QNetworkReply* reply)
{
    return reply->error() == QNetworkReply::NoError && !replyWasTooLarge(reply) &&
           httpStatus(reply) == 200;
}
