/*
 * Passes each transfer of an open collection on to the shared device, with the collection's index
 * added. The constructor records the device's plug count, and each transfer first compares it with
 * the present one, so a connection from an earlier plugging gets DeviceGone even though the device
 * answers again.
 */
#include "SimHidConnection.h"

SimHidConnection::SimHidConnection(std::shared_ptr<SimHidDevice> device, int collection)
    : m_device(std::move(device)), m_collection(collection), m_plugCount(m_device->plugCount())
{
}

bool SimHidConnection::isStale() const
{
    // Unplugging alone leaves the count as it is; the device itself then refuses the transfer.
    return m_device->plugCount() != m_plugCount;
}

HidError SimHidConnection::writeOutputReport(const BYTE* report, int length)
{
    if (isStale())
        return HidError::DeviceGone;
    return m_device->output(m_collection, report, length);
}

HidError SimHidConnection::getInputReport(BYTE* buffer, int length, int* received)
{
    if (isStale())
        return HidError::DeviceGone;
    return m_device->getInput(m_collection, buffer, length, received);
}

HidError SimHidConnection::readInputReport(BYTE* buffer, int length, int timeoutMs, int* received)
{
    if (isStale())
        return HidError::DeviceGone;
    return m_device->read(m_collection, buffer, length, timeoutMs, received);
}

HidError SimHidConnection::setFeatureReport(const BYTE* report, int length)
{
    if (isStale())
        return HidError::DeviceGone;
    return m_device->setFeature(m_collection, report, length);
}

HidError SimHidConnection::getFeatureReport(BYTE* buffer, int length, int* received)
{
    if (isStale())
        return HidError::DeviceGone;
    return m_device->getFeature(m_collection, buffer, length, received);
}
