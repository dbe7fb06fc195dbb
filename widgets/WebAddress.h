#pragma once
// The web pages the program opens in the user's browser. Only http and https
// addresses with a host are opened: an address from a reply or a settings
// file never starts a local file or another program.
#include <QString>
#include <QUrl>

// The address as a web page to open, or an empty URL when it is none
// (empty, not http or https, or without a host). Parsed tolerantly.
QUrl webPageUrl(const QString& address);

// The maker's web site; empty when it is not set or not a web address.
QUrl makerSiteUrl();

// The maker's download page: its own setting, or else the maker's site
// followed by "/downloadcenter"; empty when neither is set.
QUrl downloadCentreUrl();
