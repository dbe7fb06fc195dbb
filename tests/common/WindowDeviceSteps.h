#pragma once
// Steps of the window tests that drive the window's device threads: one poll
// of the presence poller, and waiting until the device thread has done what
// it was asked and its answers (and what they asked of it in turn) have
// arrived.
#include "CheckDevice.h"
#include "DCDataHandle.h"
#include "MainWindow.h"
#include "ThreadCalls.h"

#include <QCoreApplication>

inline void pollOnce(MainWindow& window)
{
    CheckDevice* poller = window.presencePoller();
    ThreadCalls::runBlocking(poller, [poller] { poller->tick(); });
    QCoreApplication::processEvents();
}

inline void settleDeviceThread(MainWindow& window)
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        ThreadCalls::runBlocking(window.deviceController(), [] {});
        QCoreApplication::processEvents();
    }
}
