/*
 * Builds a reply that carries its error from the start and emits its final signals without any
 * network traffic.
 */
#include "RefusedReply.h"

#include <QTimer>

RefusedReply::RefusedReply(QNetworkAccessManager::Operation operation,
                           const QNetworkRequest& request, QObject* parent)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    setError(QNetworkReply::ProtocolUnknownError, QStringLiteral("address not allowed"));
    open(QIODevice::ReadOnly);
    // Deferred, so that the creator can still connect to finished.
    QTimer::singleShot(0, this, &RefusedReply::finishRefused);
}

void RefusedReply::finishRefused()
{
    setFinished(true);
    emit errorOccurred(error());
    emit finished();
}
