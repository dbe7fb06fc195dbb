#include "CheckDevice.h"

#include "HidSystem.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QTimerEvent>

namespace {
// The boot loader reports the product id of its model as its version number.
const QHash<int, int>& bootLoaderModels()
{
    static const QHash<int, int> models = {{0x4118, 6}, {0x4122, 3},  {0x4123, 2}, {0x4124, 5},
                                           {0x4126, 4}, {0x4161, 13}, {0x4162, 18}};
    return models;
}

// A receiver's id, and the id of its mouse on the cable.
const QHash<int, int>& receiverMouseIds()
{
    static const QHash<int, int> ids = {{0x1804, 0x4130}, {0x180a, 0x4137}, {0x180b, 0x4138},
                                        {0x180c, 0x4139}, {0x180d, 0x413a}, {0x180f, 0x413b},
                                        {0x4133, 0x4132}};
    return ids;
}

const QList<int> kStartKnownIds = {CheckDevice::kUpdateModeId, CheckDevice::kBootLoaderId, 0x4130,
                                   0x1804};
} // namespace

CheckDevice::CheckDevice(QObject* parent) : QObject(parent), m_knownIds(kStartKnownIds)
{
    qDebug() << "startTheTimer";
    m_timerId = startTimer(kPollMs, Qt::CoarseTimer);
}

void CheckDevice::startTheTimer()
{
    qDebug() << "startTheTimer";
    m_timerId = startTimer(kPollMs, Qt::CoarseTimer);
}

void CheckDevice::stopTheTimer()
{
    qDebug() << "stopTheTimer";
    killTimer(m_timerId);
}

int CheckDevice::BootloaderVersionToMouseType(USHORT version)
{
    return bootLoaderModels().value(version, 0);
}

int CheckDevice::updateModeDescriptorToMouseType(const QString& productString)
{
    if (productString.contains(QLatin1String("KX860EU")))
        return 14;
    if (productString.contains(QLatin1String("KX560")))
        return 12;
    return 0;
}

bool CheckDevice::ScanHidDevices()
{
    m_presentIds.clear();
    // The layer lists every top-level collection; a device counts once.
    QSet<QString> seenDevices;
    for (const HidDeviceInfo& info : HidSystem::enumerate()) {
        if (seenDevices.contains(hidPathNode(info.path)))
            continue;
        seenDevices.insert(hidPathNode(info.path));
        if (!HidSystem::open(info.path, HidAccess::Probe)) {
            qDebug() << "CheckDevice FindHIDDevice INVALID_HANDLE_VALUE";
            continue;
        }
        if (info.vendorId == m_vendorId)
            m_presentIds << info.productId;
        if (info.productId == kUpdateModeId) {
            qDebug() << "turnDescriptorToMouseType" << info.productString;
            emit sigBlootDescriptor(updateModeDescriptorToMouseType(info.productString));
        }
        if (info.vendorId == kBootLoaderVendorId && info.productId == kBootLoaderId) {
            m_presentIds << kBootLoaderId;
            emit sigBlootDescriptor(BootloaderVersionToMouseType(info.versionNumber));
        }
    }
    return true;
}

bool CheckDevice::chooseCurrentId()
{
    for (int preferred : {int(kUpdateModeId), int(kBootLoaderId)}) {
        if (m_presentIds.contains(preferred)) {
            m_currentId = preferred;
            return true;
        }
    }
    for (int id : m_knownIds) {
        if (m_presentIds.contains(id)) {
            m_currentId = id;
            return true;
        }
    }
    return false;
}

void CheckDevice::tick()
{
    if (!ScanHidDevices())
        return;
    const bool foundNow = chooseCurrentId();
    if (foundNow == m_lastFound) {
        // A switch to another device is reported as a loss first; the next
        // tick reports the new one.
        if (m_reportedId != m_currentId) {
            m_lastFound = false;
            emit sigFound(false, uint(m_reportedId), uint(m_vendorId));
        }
        return;
    }
    // A loss reports the device that went away: the current id only
    // changes on a find.
    m_lastFound = foundNow;
    m_reportedId = m_currentId;
    emit sigFound(foundNow, uint(m_reportedId), uint(m_vendorId));
    if (foundNow)
        PromoteFoundPid(m_currentId);
}

void CheckDevice::PromoteFoundPid(int pid)
{
    const int original = m_knownIds.indexOf(pid);
    if (original < 0)
        return;
    int position = 1;
    if (receiverMouseIds().contains(pid)) {
        const int mouseAt = m_knownIds.indexOf(receiverMouseIds().value(pid));
        if (mouseAt >= 0)
            m_knownIds.swapItemsAt(mouseAt, position);
        position = 2;
    }
    m_knownIds.swapItemsAt(original, position);
}

void CheckDevice::timerEvent(QTimerEvent* event)
{
    tick();
    QObject::timerEvent(event);
}
