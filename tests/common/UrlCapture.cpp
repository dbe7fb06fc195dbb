/*
 * Registers one object as Qt's handler for a list of URL schemes, keeps the URLs it is handed in
 * order, and unregisters those schemes on destruction.
 */
#include "UrlCapture.h"

#include <QDesktopServices>

UrlCapture::UrlCapture(const QStringList& schemes) : m_schemes(schemes)
{
    for (const QString& scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "openUrl");
}

UrlCapture::~UrlCapture()
{
    // Removal goes by scheme alone: a handler set earlier is not put back.
    for (const QString& scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

QStringList UrlCapture::defaultSchemes()
{
    return {QStringLiteral("http"),      QStringLiteral("https"),  QStringLiteral("file"),
            QStringLiteral("ftp"),       QStringLiteral("mailto"), QStringLiteral("data"),
            QStringLiteral("javascript")};
}

void UrlCapture::openUrl(const QUrl& url)
{
    m_urls.append(url);
}
