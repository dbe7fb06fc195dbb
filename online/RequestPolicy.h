#pragma once
#include <QtGlobal>

class QNetworkReply;
class QNetworkRequest;

// What every request of the online services shares: redirects are never
// followed (a redirect answer is a failure of its own), a transfer time-out
// ends a request that stalls, and a reply body above its limit is cut off
// and counts as a failure. TLS certificate checks stay as Qt makes them;
// nothing here or elsewhere ignores a TLS error.
void applyRequestPolicy(QNetworkRequest* request, int transferTimeoutMs);

// Aborts the reply as soon as it announces or delivers more than maxBytes.
void limitReplySize(QNetworkReply* reply, qint64 maxBytes);
// True when limitReplySize cut the reply off.
bool replyWasTooLarge(const QNetworkReply* reply);

// The reply's HTTP status, 0 when it has none.
int httpStatus(const QNetworkReply* reply);

// True for a reply that arrived whole, without error and with status 200:
// the only kind whose body counts.
bool replySucceeded(const QNetworkReply* reply);
