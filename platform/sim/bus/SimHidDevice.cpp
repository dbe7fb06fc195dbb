/*
 * Gives the simulated devices their common transfer path. A transfer takes the device's lock,
 * fails with DeviceGone when unplugged, and otherwise runs the virtual handler of its kind on a
 * copy of the report; the lock is then released and afterStall waits out a stall. The stall's
 * length travels from takeTransportFault to afterStall in a thread-local, so both must run on the
 * same thread. Interrupt reads differ: they poll a queue per collection until a report, a
 * time-out, a cancel or an unplugging ends them.
 */
#include "SimHidDevice.h"

#include "DeviceClock.h"
#include "HidCancel.h"
#include "SimHidBus.h"

#include <atomic>

#include <cstring>
#include <utility>

namespace {
// Cuts the report to the caller's buffer: 64 bytes into a buffer of 20 copy 20 and set *received
// to 20, and the rest is lost. Of a shorter report, the buffer's tail keeps its old bytes.
HidError copyOut(const QByteArray& report, BYTE* buffer, int length, int* received)
{
    const int n = qMin(length, int(report.size()));
    std::memcpy(buffer, report.constData(), size_t(n));
    *received = n;
    return HidError::None;
}

// Makes a deep copy, so a handler may keep or change the report without touching the caller's
// buffer.
QByteArray bytes(const BYTE* data, int length)
{
    return QByteArray(reinterpret_cast<const char*>(data), length);
}

// One setting for the whole process, atomic because transfers on other threads read it while it is
// changed.
std::atomic<bool> s_stallsBlock{true};
// Kept per thread, so that transfers running side by side do not take each other's stall.
thread_local int t_lastStallMs = 0;
// The stall the transfer under way on this thread met.
thread_local int t_pendingStallMs = 0;
// A stall is waited out in slices, so that a cancelled thread leaves it.
constexpr int kStallSliceMs = 10;
} // namespace

HidTopLevelCollection SimCollection::described() const
{
    // A length of 65 without ids gives {0}, a length of 0 without ids stays empty (no such
    // report), and ids that are given pass through unchanged.
    const auto idsOf = [](USHORT length, const QList<BYTE>& ids) {
        return length > 0 && ids.isEmpty() ? QList<BYTE>{0} : ids;
    };
    HidTopLevelCollection c;
    c.usagePage = usagePage;
    c.usage = usage;
    c.inputReportLength = inputReportLength;
    c.outputReportLength = outputReportLength;
    c.featureReportLength = featureReportLength;
    c.inputReportIds = idsOf(inputReportLength, inputReportIds);
    c.outputReportIds = idsOf(outputReportLength, outputReportIds);
    c.featureReportIds = idsOf(featureReportLength, featureReportIds);
    return c;
}

SimHidDevice::SimHidDevice(USHORT vendorId, USHORT productId, USHORT versionNumber,
                           const QString& productString, const QList<SimCollection>& collections)
    : m_vendorId(vendorId), m_productId(productId), m_versionNumber(versionNumber),
      m_productString(productString)
{
    for (const SimCollection& collection : collections)
        m_collections << collection.described();
    // One queue for each collection, so that the collection's index is also the index into
    // m_interruptIn.
    for (int i = 0; i < m_collections.size(); ++i)
        m_interruptIn << QQueue<QByteArray>();
}

SimHidDevice::SimHidDevice(USHORT vendorId, USHORT productId, USHORT versionNumber,
                           const QString& productString, const QByteArray& reportDescriptor)
    : m_vendorId(vendorId), m_productId(productId), m_versionNumber(versionNumber),
      m_productString(productString), m_reportDescriptor(reportDescriptor),
      m_collections(HidReportDescriptor::topLevelCollections(reportDescriptor))
{
    for (int i = 0; i < m_collections.size(); ++i)
        m_interruptIn << QQueue<QByteArray>();
}

SimHidDevice::~SimHidDevice() = default;

int SimHidDevice::busId() const
{
    return m_busId;
}
bool SimHidDevice::isPlugged() const
{
    return m_plugged;
}

// Only the step from unplugged to plugged counts. Plugged in, out and in again gives 2, which
// makes a connection made at 1 stale; a repeated call with true only changes the bus number and
// leaves open connections working.
void SimHidDevice::setPlugged(bool plugged, int busId)
{
    m_busId = busId;
    if (plugged && !m_plugged)
        ++m_plugCount;
    m_plugged = plugged;
}

int SimHidDevice::plugCount() const
{
    return m_plugCount;
}

QJsonObject SimHidDevice::memoryState() const
{
    return QJsonObject();
}

bool SimHidDevice::restoreMemoryState(const QJsonObject&, QString* why)
{
    if (why)
        *why = QStringLiteral("the device keeps no memory");
    return false;
}

QString SimHidDevice::kindName() const
{
    return QString();
}

USHORT SimHidDevice::namedProductId() const
{
    return m_productId;
}

QString SimHidDevice::kindKey() const
{
    const QString name = kindName();
    if (name.isEmpty())
        return QString();
    // The id is padded to four lower-case hex digits, so 0xa5 ends the key as ":00a5".
    return name + QLatin1Char(':') +
           QStringLiteral("%1").arg(namedProductId(), 4, 16, QLatin1Char('0'));
}

bool SimHidDevice::takeEntryWord(const QString&)
{
    return false;
}

QList<std::shared_ptr<SimHidDevice>> SimHidDevice::carriedDevices() const
{
    return {};
}

std::shared_ptr<SimHidDevice> SimHidDevice::standsInFor() const
{
    return nullptr;
}

bool SimHidDevice::switchPower(bool)
{
    return false;
}

bool SimHidDevice::holdPairingButtons()
{
    return false;
}

HidError SimHidDevice::output(int collection, const BYTE* report, int length)
{
    HidError result = HidError::None;
    {
        // The inner block ends the lock before afterStall, so a stalled transfer does not keep
        // other threads off the device.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_plugged)
            return HidError::DeviceGone;
        // Counted before the handler runs, so outputs that fail count too; those to an unplugged
        // device do not.
        ++m_outputs;
        result = onOutputReport(collection, bytes(report, length));
    }
    return afterStall(result);
}

HidError SimHidDevice::getInput(int collection, BYTE* buffer, int length, int* received)
{
    HidError result = HidError::None;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_plugged)
            return HidError::DeviceGone;
        ++m_inputPolls;
        // The handler sees what the caller put in the buffer, the report id first, and overwrites
        // it with the answer. Only a result of None is copied back; on failure the buffer and
        // *received stay as they were.
        QByteArray report = bytes(buffer, length);
        result = onGetInputReport(collection, report);
        if (result == HidError::None)
            result = copyOut(report, buffer, length, received);
    }
    return afterStall(result);
}

// A timeoutMs of 0 looks at the queue once, and a negative one waits until a report, an unplugging
// or a cancel. The lock is taken afresh on each round and is free during the sleep, so that
// another thread can queue a report or unplug the device meanwhile.
HidError SimHidDevice::read(int collection, BYTE* buffer, int length, int timeoutMs, int* received)
{
    const qint64 deadline = deviceNowMs() + qMax(0, timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_plugged)
                return HidError::DeviceGone;
            if (collection < 0 || collection >= m_interruptIn.size())
                return HidError::IoError;
            // Runs on every round that finds the queue empty, with the lock held: an override must
            // queue with queueInputReportLocked, as queueInputReport would lock the same
            // non-recursive mutex again.
            if (m_interruptIn[collection].isEmpty())
                onReadWaiting(collection);
            // Looked at before the deadline and the cancel, so a report that is already there is
            // delivered even then.
            if (!m_interruptIn[collection].isEmpty())
                return copyOut(m_interruptIn[collection].dequeue(), buffer, length, received);
        }
        if (timeoutMs >= 0 && deviceNowMs() >= deadline)
            return HidError::Timeout;
        if (HidCancel::isCancelled())
            return HidError::Cancelled;
        deviceSleep(1);
    }
}

HidError SimHidDevice::setFeature(int collection, const BYTE* report, int length)
{
    HidError result = HidError::None;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_plugged)
            return HidError::DeviceGone;
        result = onSetFeature(collection, bytes(report, length));
    }
    return afterStall(result);
}

HidError SimHidDevice::getFeature(int collection, BYTE* buffer, int length, int* received)
{
    HidError result = HidError::None;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_plugged)
            return HidError::DeviceGone;
        QByteArray report = bytes(buffer, length);
        result = onGetFeature(collection, report);
        if (result == HidError::None)
            result = copyOut(report, buffer, length, received);
    }
    return afterStall(result);
}

HidError SimHidDevice::afterStall(HidError result)
{
    // Reading the stall also clears it, so that the next transfer on this thread does not inherit
    // it.
    const int stallMs = std::exchange(t_pendingStallMs, 0);
    if (stallMs <= 0)
        return result;
    // Without blocking, the time is left for takeStallMs, which must be called on this same
    // thread.
    if (!s_stallsBlock.load()) {
        t_lastStallMs = stallMs;
        return HidError::Timeout;
    }
    // A stall of 25 ms sleeps 10, 10 and 5. The cancel is checked before each slice, so it is
    // noticed after one slice at most. Once the stall is over the handler's own result is dropped
    // for Timeout.
    for (int left = stallMs; left > 0; left -= kStallSliceMs) {
        if (HidCancel::isCancelled())
            return HidError::Cancelled;
        deviceSleep(qMin(left, kStallSliceMs));
    }
    return HidError::Timeout;
}

void SimHidDevice::setStallsBlock(bool block)
{
    s_stallsBlock = block;
}

int SimHidDevice::takeStallMs()
{
    return std::exchange(t_lastStallMs, 0);
}

void SimHidDevice::addFault(const SimFault& fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults << fault;
}

void SimHidDevice::clearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.clear();
}

void SimHidDevice::stall()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Added at the end of the list: a StallRead fault added earlier that also matches is taken
    // before it.
    m_faults << SimFault(SimFault::StallRead, SimFault::kAnyCommand, SimFault::kForever);
}

void SimHidDevice::queueInputReport(int collection, const QByteArray& report)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    queueInputReportLocked(collection, report);
}

// The caller holds m_mutex. A report for a collection the device does not have is dropped
// silently.
void SimHidDevice::queueInputReportLocked(int collection, const QByteArray& report)
{
    if (collection >= 0 && collection < m_interruptIn.size())
        m_interruptIn[collection].enqueue(report);
}

int SimHidDevice::outputCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outputs;
}

int SimHidDevice::inputPollCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inputPolls;
}

void SimHidDevice::resetCounters()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outputs = 0;
    m_inputPolls = 0;
}

HidError SimHidDevice::onOutputReport(int, const QByteArray&)
{
    return HidError::IoError;
}
HidError SimHidDevice::onGetInputReport(int, QByteArray&)
{
    return HidError::IoError;
}
HidError SimHidDevice::onSetFeature(int, const QByteArray&)
{
    return HidError::IoError;
}
HidError SimHidDevice::onGetFeature(int, QByteArray&)
{
    return HidError::IoError;
}
void SimHidDevice::onReadWaiting(int) {}

// Searches in the order the faults were added. A match that passes() lets through is not used, and
// the search goes on, so a later fault may still hit the same command. *found is copied after
// use() and is left alone when nothing hits.
bool SimHidDevice::takeFault(SimFault::Kind kind, int command, qint64 address, int length,
                             SimFault* found)
{
    for (SimFault& fault : m_faults) {
        if (fault.kind() == kind && fault.matches(command, address, length)) {
            if (fault.passes())
                continue;
            fault.use();
            if (found)
                *found = fault;
            return true;
        }
    }
    return false;
}

HidError SimHidDevice::takeTransportFault(SimFault::Hits hits, int command, qint64 address,
                                          int length)
{
    // A device that leaves the bus wins over a transfer that fails.
    for (const bool leaving : {true, false}) {
        // The first round tries only the kinds that give DeviceGone, the second only the other
        // errors. takeFault stands last in the condition, so that a fault is used up only when its
        // kind fits both the round and the step.
        for (const SimFault::KindInfo& kind : SimFault::kinds()) {
            SimFault found(kind.kind);
            if (kind.hits != hits || kind.transportError == HidError::None ||
                (kind.transportError == HidError::DeviceGone) != leaving ||
                !takeFault(kind.kind, command, address, length, &found))
                continue;
            if (leaving)
                unplugSelf();
            // Only noted here, since the handler that asks holds the device's lock; afterStall
            // does the waiting once it is released.
            if (found.isStall())
                t_pendingStallMs = found.stallMs();
            return kind.transportError;
        }
    }
    return HidError::None;
}

// Keeps the bus number and the plug count. As m_plugged is now false, the next plugging raises the
// count and so makes the older connections stale.
void SimHidDevice::unplugSelf()
{
    m_plugged = false;
    SimHidBus::instance().forget(this);
}
