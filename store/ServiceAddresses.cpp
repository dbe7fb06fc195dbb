/*
 * Looks up the online addresses in one ini file, with a new OperateIni for every call, so nothing
 * is cached. All accessors go through readAddress, which makes a missing key and a blank value the
 * same empty text.
 */
#include "ServiceAddresses.h"

#include "OperateIni.h"
#include "SettingsFilePaths.h"

namespace {
// An absent key reads as the store's "NULL"; here that means "not set".
QString readAddress(const QString& key)
{
    OperateIni ini;
    ini.OpenIniFile(serviceAddressesIniPath());
    const QString value = ini.ReadIniValue(key).trimmed();
    return value == QLatin1String("NULL") ? QString() : value;
}
} // namespace

QString ServiceAddresses::filePath()
{
    return serviceAddressesIniPath();
}

QString ServiceAddresses::webService()
{
    QString address = readAddress(webServiceKey());
    // Loops because several slashes may follow: "host//" becomes "host", and a value of slashes
    // alone ends up empty.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString ServiceAddresses::site()
{
    return readAddress(siteKey());
}

QString ServiceAddresses::downloadCentre()
{
    return readAddress(downloadCentreKey());
}

QString ServiceAddresses::analyticsEndpoint()
{
    return readAddress(analyticsEndpointKey());
}

QString ServiceAddresses::analyticsTrackingId()
{
    return readAddress(analyticsTrackingIdKey());
}
