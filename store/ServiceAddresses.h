#pragma once
#include <QString>

// The addresses of the maker's online services, read from the settings file
// ServiceAddresses.ini of the application directory (see the README). The
// program ships without them: every address is empty until the file names
// it, and then the online features stay off (requests fail at once, no
// analytics is sent, no page of the maker opens).
//
// Every accessor reads the file afresh, so an edit shows without a restart.
// Values are given as written, without surrounding blanks; whether an address
// may be used (https, or a loopback host) is for its user to check.
class ServiceAddresses
{
public:
    // Scheme and host of the account and driver web service, without a
    // trailing "/"; the endpoint paths are appended to it.
    static QString webService();
    // The maker's web site.
    static QString site();
    // The maker's download page.
    static QString downloadCentre();
    // The analytics collection endpoint (path "/collect").
    static QString analyticsEndpoint();
    // The analytics property the hits are sent to.
    static QString analyticsTrackingId();

    // The message of a request that is never sent because the web service
    // has no usable address: the windows show warning 56 (ServiceNotSetUp)
    // for it, in place of the network-error text.
    static QString notSetUpMessage() { return QStringLiteral("Online service not set up"); }

    // The settings file's full path (it need not exist).
    static QString filePath();

    // The keys of the file, group included.
    static QString webServiceKey() { return QStringLiteral("/Service/WebService"); }
    static QString siteKey() { return QStringLiteral("/Service/Site"); }
    static QString downloadCentreKey() { return QStringLiteral("/Service/DownloadCentre"); }
    static QString analyticsEndpointKey() { return QStringLiteral("/Analytics/Endpoint"); }
    static QString analyticsTrackingIdKey() { return QStringLiteral("/Analytics/TrackingId"); }
};
