#pragma once
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the place of the desktop's browser and file opener for its lifetime:
// every QDesktopServices::openUrl of the captured schemes is recorded
// instead of opened. The handlers are removed again afterwards.
class UrlCapture : public QObject
{
    Q_OBJECT
public:
    explicit UrlCapture(const QStringList& schemes = defaultSchemes());
    ~UrlCapture() override;

    static QStringList defaultSchemes();

    const QList<QUrl>& urls() const { return m_urls; }
    void clear() { m_urls.clear(); }

public slots:
    // Called by the desktop services; the name is what they look for.
    void openUrl(const QUrl& url);

private:
    QStringList m_schemes;
    QList<QUrl> m_urls;
};
