#pragma once
// A KX810-family mouse on the simulated bus (SimBusFixture: virtual time, an
// application directory of its own); drivers and managers, told its model,
// opened on it on request. Debug lines are dropped so
// that a failure's report stays readable.
#include "Paths.h"
#include "SimBusFixture.h"
#include "SimKx810Mouse.h"
#include "USBDriver_810.h"
#include "USBDriver_KX530.h"
#include "UsbDriverManger_530.h"
#include "UsbDriverManger_810.h"

#include <QtGlobal>
#include <memory>

class QuietDebugLines
{
public:
    QuietDebugLines() : m_previous(qInstallMessageHandler(&QuietDebugLines::handle)) {}
    ~QuietDebugLines() { qInstallMessageHandler(m_previous); }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg)
            fprintf(stderr, "%s\n", qPrintable(text));
    }
    QtMessageHandler m_previous;
};

class Kx810Fixture : public SimBusFixture
{
public:
    explicit Kx810Fixture(
        USHORT pid = SimKx810Mouse::kDefaultProductId,
        const QList<SimCollection>& collections = SimKx810Mouse::standardCollections())
    {
        mouse = std::make_shared<SimKx810Mouse>(pid, collections);
        SimHidBus::instance().plug(mouse);
    }

    int type() const { return mouse->mouseType(); }

    // A driver of the mouse's family looking for its ids (not opened).
    USBDriver_810* newDriver() const
    {
        USBDriver_810* driver = type() == 13 ? new USBDriver_KX530 : new USBDriver_810;
        driver->setModel(type());
        driver->SetPidVid(mouse->productId(), SimKx810Mouse::kVendorId);
        return driver;
    }

    // The family's manager with its driver, opened as the device controller
    // opens it; the profile is read when asked.
    std::unique_ptr<UsbDriverManger_810> newManager(bool readProfile = true) const
    {
        std::unique_ptr<UsbDriverManger_810> manager(type() == 13 ? new UsbDriverManger_530
                                                                  : new UsbDriverManger_810);
        manager->setModel(type());
        manager->SetDriver(newDriver());
        manager->SetPidVid(mouse->productId(), SimKx810Mouse::kVendorId);
        // A case that put a fault on the read sees its failure in the manager.
        if (manager->OpenDevice() && readProfile && !manager->GetProfileData())
            qDebug() << "the fixture's profile read failed";
        mouse->clearReceivedCommands();
        return manager;
    }

    // The long writes (0x03, 0x04, 0x05) the mouse received, in order.
    QList<QByteArray> writesReceived(int code = -1) const
    {
        QList<QByteArray> writes;
        for (const QByteArray& c : mouse->receivedCommands()) {
            const int kind = BYTE(c[0]);
            if (kind >= 0x03 && kind <= 0x05 && (code < 0 || kind == code))
                writes << c;
        }
        return writes;
    }

    QuietDebugLines quiet;
    std::shared_ptr<SimKx810Mouse> mouse;
};
