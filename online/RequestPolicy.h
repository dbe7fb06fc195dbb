#pragma once
#include <QtGlobal>

class QByteArray;
class QHttpPart;
class QNetworkReply;
class QNetworkRequest;

// What every request of the online services shares: redirects are never
// followed (a redirect answer is a failure of its own), a transfer time-out
// ends a request that stalls, and the body is asked for as it is
// ("Accept-Encoding: identity"), so nothing is inflated behind the size
// limits. TLS certificate checks stay as Qt makes them; nothing here or
// elsewhere ignores a TLS error.
void applyRequestPolicy(QNetworkRequest* request, int transferTimeoutMs);

// Whether a value may go out as a header value: one holding CR, LF or NUL
// would end its header, or the whole head, where the value should go on,
// and let what follows pass for headers of its own.
bool isSendableHeaderValue(const QByteArray& value);
// How every header of the online requests is set, whatever its value's
// source: a value that may not be sent is not set at all (the warning
// names the header, never its value).
void setHeaderValue(QNetworkRequest* request, const QByteArray& name, const QByteArray& value);
void setHeaderValue(QHttpPart* part, const QByteArray& name, const QByteArray& value);

// Why guardReply cut a reply off.
enum class ReplyCutOff
{
    None,
    TooLarge, // it announced or delivered more than its limit
    Encoded,  // it came with a Content-Encoding other than identity
    Deadline, // it was still running when its deadline passed
};

// Watches a reply from its start: it is aborted as soon as it announces or
// has received more than maxBytes (counted on the wire, as they arrive), as
// soon as its headers name any Content-Encoding but identity, and once
// deadlineMs have passed since it was sent, however its bytes trickle in.
// The reply buffers no more than maxBytes and a little at any time.
void guardReply(QNetworkReply* reply, qint64 maxBytes, int deadlineMs);
ReplyCutOff replyCutOff(const QNetworkReply* reply);
inline bool replyWasTooLarge(const QNetworkReply* reply)
{
    return replyCutOff(reply) == ReplyCutOff::TooLarge;
}

// The reply's HTTP status, 0 when it has none.
int httpStatus(const QNetworkReply* reply);

// True for a reply that arrived whole, without error, within its guard and
// with status 200: the only kind whose body counts.
bool replySucceeded(const QNetworkReply* reply);
