/*
 * Cancels the session's end when the window refuses it, asking the window at each commit request
 * and telling it whether the session allows interaction.
 */
#include "SessionEnd.h"

#include "MainWindow.h"

#include <QGuiApplication>
#include <QSessionManager>

void SessionEnd::install(QGuiApplication& app, MainWindow& window)
{
    QGuiApplication::setFallbackSessionManagementEnabled(false);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager& manager) {
                         if (window.refusesSessionEnd(manager.allowsInteraction()))
                             manager.cancel();
                     });
}
