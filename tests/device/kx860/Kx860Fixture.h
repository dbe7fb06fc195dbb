#pragma once
// A KX860 mouse (and, when asked, its receiver) on the simulated bus
// (SimBusFixture: virtual time, an application directory of its own), with a
// driver set up for it and told the mouse's model.
#include "SimBusFixture.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"
#include "USBDriver860.h"

#include <QtEndian>
#include <memory>

class Kx860Fixture : public SimBusFixture
{
public:
    explicit Kx860Fixture(USHORT mousePid = 0x4130, USHORT receiverPid = 0)
    {
        mouse = std::make_shared<SimKx860Mouse>(mousePid);
        mouseType = SimKx860Mouse::mouseTypeOf(mousePid);
        const QString wired = idString(mousePid);
        if (receiverPid) {
            receiver = std::make_shared<SimKx860Receiver>(receiverPid, mouse);
            SimHidBus::instance().plug(receiver);
        } else {
            SimHidBus::instance().plug(mouse);
        }
        driver = new USBDriver860;
        driver->setModel(mouseType);
        driver->setConnectionKind(receiverPid ? USBDriver860::WirelessConnection
                                              : USBDriver860::WiredConnection);
        driver->SetWiredWirelessString(wired, idString(receiverPid ? receiverPid : 0x1804));
    }

    static QString idString(USHORT pid)
    {
        return QStringLiteral("VID_3F7C&PID_%1").arg(pid, 4, 16, QLatin1Char('0'));
    }

    // Addresses of the memory commands (0xA4 or 0xA5) the mouse received.
    QList<quint32> addressesOf(BYTE code) const
    {
        QList<quint32> result;
        for (const QByteArray& c : mouse->receivedCommands()) {
            if (BYTE(c[0]) == code)
                result << qFromLittleEndian<quint32>(c.constData() + 2);
        }
        return result;
    }

    std::shared_ptr<SimKx860Mouse> mouse;
    std::shared_ptr<SimKx860Receiver> receiver;
    int mouseType = 0;
    USBDriver860* driver = nullptr; // owned by the test or by a manager
};
