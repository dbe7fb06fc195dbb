/*
 * Turns address text into URLs for the browser; each non-empty result has passed the checks in
 * webPageUrl.
 */
#include "WebAddress.h"

#include "ServiceAddresses.h"

namespace {
const QString kDownloadCentrePath = QStringLiteral("/downloadcenter");
}

QUrl webPageUrl(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // Text without a scheme, such as "host/page", parses as a bare path and is refused.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

QUrl makerSiteUrl()
{
    return webPageUrl(ServiceAddresses::site());
}

QUrl downloadCentreUrl()
{
    const QUrl own = webPageUrl(ServiceAddresses::downloadCentre());
    // A setting that is present but refused falls back to the site too.
    if (!own.isEmpty())
        return own;
    QString site = ServiceAddresses::site().trimmed();
    // "host//" becomes "host", so one slash joins it to the path.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    if (site.isEmpty())
        return QUrl();
    return webPageUrl(site + kDownloadCentrePath);
}
