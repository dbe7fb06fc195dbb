/*
 * Decides from the parts of an address alone, without a network lookup, whether it may be used;
 * the string form is parsed and handed to the URL form.
 */
#include "AddressPolicy.h"

#include <QHostAddress>

namespace {
bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses literal addresses only, so any other host name gives a null address and
    // is no loopback.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace

bool isAllowedOnlineAddress(const QUrl& url)
{
    // Credentials in the address ("user:password@host") rule it out even with https.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool isAllowedOnlineAddress(const QString& address)
{
    return isAllowedOnlineAddress(QUrl(address, QUrl::TolerantMode));
}
