#pragma once
// The device controller on a thread of its own, as the main window runs it,
// for tests that drive a page against a simulated mouse. Its warnings and
// loading-dialog signals are recorded on the test's thread (through queued
// connections); waitForTheDevice() returns once the controller has done what
// it was asked and those signals have arrived. Tests that link it link the
// device layer.
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "SimHidBus.h"
#include "ThreadCalls.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include <memory>

class ControllerOnThread : public QObject
{
public:
    static constexpr USHORT kVendor = 0x3F7C;

    ControllerOnThread() : controller(new DCDataHandle)
    {
        controller->moveToThread(&m_thread);
        connect(controller, &DCDataHandle::sig_ShowWarningDialog, this,
                [this](int type) { warnings << type; });
        connect(controller, &DCDataHandle::sig_ShowLoadingDialog, this, [this] { ++loadingShown; });
        connect(controller, &DCDataHandle::sig_EndLoadingDialog, this, [this] { ++loadingEnded; });
        m_thread.start();
    }
    ~ControllerOnThread() override
    {
        m_thread.quit();
        m_thread.wait();
        delete controller;
    }
    ControllerOnThread(const ControllerOnThread&) = delete;
    ControllerOnThread& operator=(const ControllerOnThread&) = delete;

    // Opens the plugged mouse of the product id on the device thread and
    // waits for the open to end.
    void open(USHORT productId)
    {
        const int ended = loadingEnded;
        ThreadCalls::runQueued(
            controller, [c = controller, productId] { c->slot_OpenDevice(productId, kVendor); });
        waitForTheDevice(ended);
    }

    // Until the device thread has done what it was asked and its signals
    // have arrived here: the loading dialog shown as often as it ended, and
    // ended more often than endedBefore.
    void waitForTheDevice(int endedBefore)
    {
        QCoreApplication::processEvents();
        ThreadCalls::runBlocking(controller, [] {});
        QCoreApplication::processEvents();
        QTRY_VERIFY(loadingEnded > endedBefore);
        QTRY_COMPARE(loadingEnded, loadingShown);
    }

    // Configuration 1 made equal to the mouse, so that opening it matches:
    // the mouse is opened on the test's thread, saved and unplugged again.
    template <typename Device>
    static void storeMatchingConfiguration(const std::shared_ptr<Device>& mouse, USHORT productId)
    {
        SimHidBus::instance().plug(mouse);
        {
            DCDataHandle opener;
            opener.slot_OpenDevice(productId, kVendor);
            opener.slot_SaveProfileToConfig1();
            opener.destroyUselessThings();
        }
        SimHidBus::instance().unplug(mouse);
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
    }

    DCDataHandle* const controller;
    QList<int> warnings;
    int loadingShown = 0;
    int loadingEnded = 0;

private:
    QThread m_thread;
};
