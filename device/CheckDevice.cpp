#include "CheckDevice.h"

#include "HidChangeWatch.h"
#include "HidSystem.h"
#include "ProductTable.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QTimerEvent>
#include <utility>

namespace {
// The boot loader of a wired-only model reports the model's product id as its
// version number.
QHash<int, int> buildBootLoaderModels()
{
    QHash<int, int> models;
    for (const ProductRow& row : ProductTable::rows()) {
        if (row.family != DeviceFamily::Kx860)
            models.insert(row.productId, row.mouseType);
    }
    return models;
}

const QHash<int, int>& bootLoaderModels()
{
    static const QHash<int, int> models = buildBootLoaderModels();
    return models;
}

// The mouse on the cable paired with a receiver id; 0 for any other id.
int receiverMouseId(int pid)
{
    const ProductRow* row = ProductTable::find(quint16(pid));
    return row && row->wireless ? row->mouseProductId : 0;
}

// Looked for from the start, in this order: the update mode, the boot loader,
// then the product's own mouse and receiver.
QList<int> startKnownIds()
{
    const int type = ProductTable::kProductMouseType;
    return {CheckDevice::kUpdateModeId, CheckDevice::kBootLoaderId,
            ProductTable::wiredMouseOf(type)->productId, ProductTable::receiverOf(type)->productId};
}
} // namespace

CheckDevice::CheckDevice(QObject* parent) : QObject(parent), m_knownIds(startKnownIds())
{
    // The first poll comes as soon as the event loop of the poller's thread
    // runs, so that a mouse plugged in before the start is found at once; its
    // timer then gives way to the one-second one. A timer, not a call: it
    // moves with the object to its thread, fires only once that thread's loop
    // runs (after the owner has made its connections) and stopTheTimer stops it.
    qCDebug(programLog) << "startTheTimer";
    m_timerId = startTimer(0, Qt::CoarseTimer);
    m_firstPollTimerId = m_timerId;
}

void CheckDevice::startTheTimer()
{
    qCDebug(programLog) << "startTheTimer";
    // A second start replaces the running timer: two would poll twice a
    // second, and a stop would end only one of them.
    if (m_timerId != 0 && m_timerId != m_firstPollTimerId)
        killTimer(m_timerId);
    m_polling = true;
    m_resting = false;
    m_timerId = startTimer(kPollMs, Qt::CoarseTimer);
}

void CheckDevice::reportAgain()
{
    qCDebug(programLog) << "reportAgain";
    m_reportAgain = true;
    wake();
}

void CheckDevice::stopTheTimer()
{
    qCDebug(programLog) << "stopTheTimer";
    killTimer(m_timerId);
    // The start's poll too, where a start replaced it as the timer: a
    // stopped poller polls no more.
    if (m_firstPollTimerId != m_timerId)
        killTimer(m_firstPollTimerId);
    m_firstPollTimerId = 0;
    m_timerId = 0;
    m_polling = false;
    m_resting = false;
}

void CheckDevice::watchTheDevices()
{
    if (m_watch)
        return;
    // Before the poll that may let the polls rest: a change from here on
    // wakes them.
    m_watch = new HidChangeWatch(this);
    connect(m_watch, &HidChangeWatch::changed, this, &CheckDevice::wake);
}

void CheckDevice::restWhileNothingChanges()
{
    if (!m_polling || m_resting || m_firstPollTimerId != 0 || !m_listingRepeated || m_reportAgain ||
        m_pollReported || !m_bootDescriptors.isEmpty() || !m_watch || !m_watch->watching())
        return;
    qCDebug(programLog) << "the presence polls rest until the devices change";
    killTimer(m_timerId);
    m_timerId = 0;
    m_resting = true;
}

void CheckDevice::wake()
{
    if (!m_resting)
        return;
    qCDebug(programLog) << "the devices changed: the presence polls start again";
    m_resting = false;
    m_timerId = startTimer(kPollMs, Qt::CoarseTimer);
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
    quint64 listing = 0;
    const QList<HidDeviceInfo> devices = HidSystem::enumerate(&listing);
    m_listingRepeated = listing != 0 && listing == m_scannedListing;
    if (m_listingRepeated) {
        for (int mouseType : std::as_const(m_bootDescriptors))
            emit sigBlootDescriptor(mouseType);
        return true;
    }
    m_scannedListing = listing;
    m_presentIds.clear();
    m_presentNodes.clear();
    m_bootDescriptors.clear();
    // The layer lists every top-level collection; a device counts once.
    QSet<QString> seenDevices;
    for (const HidDeviceInfo& info : devices) {
        if (seenDevices.contains(hidPathNode(info.path)))
            continue;
        seenDevices.insert(hidPathNode(info.path));
        const QString node = hidPathNode(info.path) + QLatin1Char('|') + info.instance;
        // The list already holds the ids and the product string, so the scan
        // opens nothing: one listing of the bus is the whole poll.
        if (info.vendorId == m_vendorId) {
            m_presentIds << info.productId;
            m_presentNodes[info.productId].insert(node);
        }
        if (info.productId == kUpdateModeId) {
            qCDebug(programLog) << "turnDescriptorToMouseType" << info.productString;
            m_bootDescriptors << updateModeDescriptorToMouseType(info.productString);
            emit sigBlootDescriptor(m_bootDescriptors.last());
        }
        if (info.vendorId == kBootLoaderVendorId && info.productId == kBootLoaderId) {
            m_presentIds << kBootLoaderId;
            m_presentNodes[kBootLoaderId].insert(node);
            m_bootDescriptors << BootloaderVersionToMouseType(info.versionNumber);
            emit sigBlootDescriptor(m_bootDescriptors.last());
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

bool CheckDevice::reportedDeviceStayed()
{
    const QSet<QString> nodes = m_presentNodes.value(m_currentId);
    for (const QString& node : std::as_const(m_reportedNodes)) {
        if (!nodes.contains(node))
            return false;
    }
    m_reportedNodes = nodes;
    return true;
}

void CheckDevice::endStartPoll()
{
    if (m_firstPollTimerId == 0)
        return;
    killTimer(m_firstPollTimerId);
    // Unless startTheTimer already replaced it, the one-second timer follows.
    if (m_timerId == m_firstPollTimerId)
        m_timerId = startTimer(kPollMs, Qt::CoarseTimer);
    m_firstPollTimerId = 0;
}

void CheckDevice::tick()
{
    // The first poll is the start's, whether its timer or the owner made it
    // (the window polls once before the poller moves to its thread): the
    // one-second interval follows it, with no second poll at once.
    endStartPoll();
    m_pollReported = false;
    if (!ScanHidDevices())
        return;
    const bool foundNow = chooseCurrentId();
    const bool reportAgain = std::exchange(m_reportAgain, false);
    // A switch to another device, or the same one plugged out and in again
    // since the last poll, is reported as a loss first; the next tick
    // reports the new one. So is a switch the owner asked to hear again
    // (a mouse left in its boot loader by a failed update): the window
    // still shows the device it was last told of. The same device plugged
    // anew is reported found again at once, as asked.
    if (foundNow && m_lastFound &&
        (m_reportedId != m_currentId || (!reportAgain && !reportedDeviceStayed()))) {
        m_lastFound = false;
        m_pollReported = true;
        emit sigFound(false, uint(m_reportedId), uint(m_vendorId));
        return;
    }
    if (foundNow == m_lastFound && !reportAgain)
        return;
    // A loss reports the device that went away: the current id only
    // changes on a find.
    m_lastFound = foundNow;
    m_reportedId = m_currentId;
    m_reportedNodes = foundNow ? m_presentNodes.value(m_currentId) : QSet<QString>();
    m_pollReported = true;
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
    if (const int mouse = receiverMouseId(pid)) {
        const int mouseAt = m_knownIds.indexOf(mouse);
        if (mouseAt >= 0)
            m_knownIds.swapItemsAt(mouseAt, position);
        position = 2;
    }
    m_knownIds.swapItemsAt(original, position);
}

void CheckDevice::timerEvent(QTimerEvent* event)
{
    watchTheDevices();
    tick();
    restWhileNothingChanges();
    QObject::timerEvent(event);
}
