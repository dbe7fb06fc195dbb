#include "NetworkManagerRelease.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {
// The manager's replies are its children until deleted.
bool hasReplies(const QNetworkAccessManager* manager)
{
    return !manager->findChildren<QNetworkReply*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
}
} // namespace

void releaseWhenIdle(QNetworkAccessManager*& managerOfOwner)
{
    QNetworkAccessManager* const manager = managerOfOwner;
    if (!manager)
        return;
    QNetworkAccessManager** const slot = &managerOfOwner;
    // Every connection is the manager's own: nothing runs once it is gone.
    auto releaseIfIdle = [manager, slot] {
        if (*slot != manager || hasReplies(manager))
            return;
        *slot = nullptr;
        manager->deleteLater();
    };
    QObject::connect(manager, &QNetworkAccessManager::finished, manager,
                     [manager, releaseIfIdle](QNetworkReply* reply) {
                         // Checked once the reply is gone, after the turn of
                         // the loop that deleted it.
                         QObject::connect(reply, &QObject::destroyed, manager, [manager, releaseIfIdle] {
                             QTimer::singleShot(0, manager, releaseIfIdle);
                         });
                     });
}
