#pragma once
// Talks to a simulated KX860-family device (a mouse or its receiver) the way
// the KX860 driver does, for the tests of the simulated devices.
#include "HidLink.h"

#include <QByteArray>
#include <QtEndian>
#include <memory>

// One 32-byte output report, then input reports.
class Kx860Wire
{
public:
    explicit Kx860Wire(USHORT pid)
        : m_handle(HidLink::OpenHidDevice(
              0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_%1").arg(pid, 4, 16, QLatin1Char('0'))))
    {
    }
    bool isOpen() const { return bool(m_handle); }

    bool send(BYTE target, const QByteArray& command)
    {
        QByteArray report(32, 0);
        report[0] = char(0xBA);
        report[1] = char(target);
        report.replace(2, command.size(), command);
        return m_handle->writeOutputReport(reinterpret_cast<const BYTE*>(report.constData()), 32);
    }
    // The next input report; empty when the read fails.
    QByteArray poll()
    {
        BYTE buffer[32] = {0xBA};
        if (!HidLink::GetInputReport(m_handle.get(), buffer, 32))
            return QByteArray();
        return QByteArray(reinterpret_cast<char*>(buffer), 32);
    }
    // Sends and polls until the answer is no longer "busy".
    QByteArray exchange(BYTE target, const QByteArray& command, int* polls = nullptr)
    {
        if (!send(target, command))
            return QByteArray();
        QByteArray r;
        int n = 0;
        do {
            r = poll();
            ++n;
        } while (!r.isEmpty() && BYTE(r[0]) == 2 && n < 50);
        if (polls)
            *polls = n;
        return r;
    }

    // A memory read (0xA4) and write (0xA5) command.
    static QByteArray readCommand(quint32 address, int n)
    {
        QByteArray c(6, 0);
        c[0] = char(0xA4);
        c[1] = char(n);
        qToLittleEndian<quint32>(address, c.data() + 2);
        return c;
    }

    static QByteArray writeCommand(quint32 address, const QByteArray& data)
    {
        QByteArray c = readCommand(address, data.size());
        c[0] = char(0xA5);
        return c + data;
    }

private:
    std::unique_ptr<HidHandle> m_handle;
};
