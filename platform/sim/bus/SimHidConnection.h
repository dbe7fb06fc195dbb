#pragma once
// An open collection of a simulated device. It keeps the device alive but
// fails every transfer once the device has been unplugged, as a handle to a
// removed device does, also after the device has been plugged in again.
#include "HidConnection.h"
#include "SimHidDevice.h"

#include <memory>

class SimHidConnection : public HidConnection
{
public:
    SimHidConnection(std::shared_ptr<SimHidDevice> device, int collection);

    HidError writeOutputReport(const BYTE* report, int length) override;
    HidError getInputReport(BYTE* buffer, int length, int* received) override;
    HidError readInputReport(BYTE* buffer, int length, int timeoutMs, int* received) override;
    HidError setFeatureReport(const BYTE* report, int length) override;
    HidError getFeatureReport(BYTE* buffer, int length, int* received) override;

private:
    // The device has been plugged in again since the connection was made.
    bool isStale() const;

    std::shared_ptr<SimHidDevice> m_device;
    int m_collection;
    int m_plugCount;
};
