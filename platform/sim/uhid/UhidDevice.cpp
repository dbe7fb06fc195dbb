/*
 * Creates a kernel HID device from a simulated one, then carries traffic both ways over one
 * non-blocking descriptor. After the constructor has written UHID_CREATE2, the owner calls
 * service() repeatedly: it drains the kernel's events through handleEvent(), then sends the held
 * replies that are due, then the queued input. A GET_REPORT or SET_REPORT finds its collection
 * with collectionFor(), runs on the simulated device and leaves through reply(), which writes at
 * once or parks the event in m_delayed. The descriptor does not turn readable for parked replies
 * or queued input, so these move only when service() is called.
 */
#include "UhidDevice.h"

#include "DeviceClock.h"
#include "UhidDescriptor.h"

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr quint16 kBusUsb = 0x03;

// Any kind other than output and feature counts as input, here and in lengthOf(), so the two agree
// on the same value.
const QList<BYTE>& idsOf(const HidTopLevelCollection& c, int reportType)
{
    switch (reportType) {
    case UHID_OUTPUT_REPORT:
        return c.outputReportIds;
    case UHID_FEATURE_REPORT:
        return c.featureReportIds;
    default:
        return c.inputReportIds;
    }
}

int lengthOf(const HidTopLevelCollection& c, int reportType)
{
    switch (reportType) {
    case UHID_OUTPUT_REPORT:
        return c.outputReportLength;
    case UHID_FEATURE_REPORT:
        return c.featureReportLength;
    default:
        return c.inputReportLength;
    }
}

// Zeroing the whole union keeps unset fields at zero and ends the strings that are copied in
// without a terminator.
uhid_event eventOfType(quint32 type)
{
    uhid_event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    return event;
}

// The errno a failed transfer gives the host (a GET_REPORT or SET_REPORT
// reply's err): EIO, as a device that stalls the request.
int replyError(HidError error)
{
    return error == HidError::None ? 0 : EIO;
}
} // namespace

// A reply already filled in when its request was handled; dueMs is on the clock of deviceNowMs().
struct UhidDevice::DelayedReply
{
    qint64 dueMs;
    uhid_event event;
};

// Each failure leaves m_fd at -1: isOpen() tells it by that, and the destructor then neither
// writes UHID_DESTROY nor closes a second time.
UhidDevice::UhidDevice(std::shared_ptr<SimHidDevice> device, const QString& uhidPath)
    : m_device(std::move(device)), m_plugCount(m_device->plugCount())
{
    // O_NONBLOCK lets service() read until EAGAIN; a blocking read would hang there once the
    // events ran out.
    m_fd = ::open(uhidPath.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        m_error = QStringLiteral("%1: %2").arg(uhidPath, QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    const QByteArray descriptor = UhidDescriptor::forDevice(*m_device);
    uhid_event event = eventOfType(UHID_CREATE2);
    uhid_create2_req& req = event.u.create2;
    const QByteArray name = m_device->productString().toUtf8().left(sizeof req.name - 1);
    std::memcpy(req.name, name.constData(), size_t(name.size()));
    const QByteArray phys = QStringLiteral("qzr07-sim-uhid/%1").arg(m_device->busId()).toLatin1();
    std::memcpy(req.phys, phys.constData(), size_t(qMin(int(sizeof req.phys) - 1, phys.size())));
    // Refused rather than cut like the name and phys: a shortened descriptor would no longer
    // describe the device's reports.
    if (descriptor.size() > int(sizeof req.rd_data)) {
        m_error = QStringLiteral("report descriptor too long (%1 bytes)").arg(descriptor.size());
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    req.rd_size = quint16(descriptor.size());
    std::memcpy(req.rd_data, descriptor.constData(), size_t(descriptor.size()));
    req.bus = kBusUsb;
    req.vendor = m_device->vendorId();
    req.product = m_device->productId();
    req.version = m_device->versionNumber();
    if (!writeEvent(&event, sizeof event)) {
        m_error = QStringLiteral("UHID_CREATE2: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        ::close(m_fd);
        m_fd = -1;
    }
}

// Replies still parked in m_delayed are discarded unsent.
UhidDevice::~UhidDevice()
{
    if (m_fd < 0)
        return;
    const uhid_event event = eventOfType(UHID_DESTROY);
    writeEvent(&event, sizeof event);
    ::close(m_fd);
}

// One write carries one whole event, so a short write is a failure and the rest is not sent after
// it. Only the constructor looks at the result.
bool UhidDevice::writeEvent(const void* event, size_t size)
{
    for (;;) {
        const ssize_t n = ::write(m_fd, event, size);
        if (n == ssize_t(size))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

int UhidDevice::collectionFor(const SimHidDevice& device, int reportType, int reportId)
{
    const QList<HidTopLevelCollection>& collections = device.collections();
    const auto find = [&](int id) {
        int found = -1;
        for (int i = 0; i < collections.size(); ++i) {
            const HidTopLevelCollection& c = collections[i];
            if (lengthOf(c, reportType) == 0 || !idsOf(c, reportType).contains(BYTE(id)))
                continue;
            // The first match holds until a vendor page replaces it, and a later vendor match
            // replaces an earlier one. With pages 0x01, 0xFF00 and 0x0C all holding the id, found
            // goes 0, 1 and stays 1.
            if (found < 0 || c.usagePage >= 0xFF00)
                found = i;
        }
        return found;
    };
    // The exact id must be tried first, or id 0 would take numbered reports. A first byte of 0xBA
    // that no collection lists falls through to the collection listing 0.
    const int exact = find(reportId);
    return exact >= 0 ? exact : find(0);
}

bool UhidDevice::service()
{
    if (m_fd < 0)
        return false;
    for (;;) {
        uhid_event event;
        const ssize_t n = ::read(m_fd, &event, sizeof event);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        // The node has failed: due replies and queued input are not sent in this round.
        if (n <= 0)
            return false;
        if (!handleEvent(event))
            return false;
    }
    sendDueReplies();
    sendQueuedInput();
    return true;
}

bool UhidDevice::handleEvent(const uhid_event& event)
{
    switch (event.type) {
    case UHID_OUTPUT: {
        const uhid_output_req& out = event.u.output;
        // The clamp keeps the length passed on within out.data, whatever the size field says.
        const int size = qMin(int(out.size), int(UHID_DATA_MAX));
        if (size < 1)
            return true;
        const int collection = collectionFor(*m_device, UHID_OUTPUT_REPORT, out.data[0]);
        if (collection >= 0)
            m_device->output(collection, out.data, size);
        SimHidDevice::takeStallMs(); // an output report has no reply to hold
        return true;
    }
    case UHID_GET_REPORT:
        answerGetReport(event);
        return true;
    case UHID_SET_REPORT:
        answerSetReport(event);
        return true;
    default: // START, STOP, OPEN, CLOSE: nothing to answer
        return true;
    }
}

// Every request gets a reply bearing its id, by which the kernel matches the two. err starts as
// EIO and changes only once a transfer was tried, so an unknown report or an output kind is
// refused without touching the device.
void UhidDevice::answerGetReport(const uhid_event& event)
{
    const uhid_get_report_req& req = event.u.get_report;
    uhid_event reply = eventOfType(UHID_GET_REPORT_REPLY);
    uhid_get_report_reply_req& answer = reply.u.get_report_reply;
    answer.id = req.id;
    answer.err = EIO;
    const int collection = collectionFor(*m_device, req.rtype, req.rnum);
    if (collection >= 0 && req.rtype != UHID_OUTPUT_REPORT) {
        const int length = lengthOf(m_device->collections()[collection], req.rtype);
        std::vector<BYTE> buffer(size_t(qMax(1, length)), 0);
        buffer[0] = req.rnum;
        int received = 0;
        const HidError error =
            req.rtype == UHID_FEATURE_REPORT
                ? m_device->getFeature(collection, buffer.data(), length, &received)
                : m_device->getInput(collection, buffer.data(), length, &received);
        answer.err = quint16(replyError(error));
        if (error == HidError::None) {
            // Unlike sendQueuedInput(), this copies from buffer[0] on, so the id byte stays in the
            // answer.
            answer.size = quint16(qBound(0, received, int(UHID_DATA_MAX)));
            std::memcpy(answer.data, buffer.data(), answer.size);
        }
    }
    this->reply(reply);
}

// Mirrors answerGetReport(): an input kind, an empty request or an id without a collection keeps
// the EIO. An output kind reaches the same output() as a UHID_OUTPUT event, but its result is
// reported back.
void UhidDevice::answerSetReport(const uhid_event& event)
{
    const uhid_set_report_req& req = event.u.set_report;
    uhid_event reply = eventOfType(UHID_SET_REPORT_REPLY);
    uhid_set_report_reply_req& answer = reply.u.set_report_reply;
    answer.id = req.id;
    answer.err = EIO;
    const int size = qMin(int(req.size), int(UHID_DATA_MAX));
    const int collection = collectionFor(*m_device, req.rtype, req.rnum);
    if (collection >= 0 && size > 0 && req.rtype != UHID_INPUT_REPORT) {
        const HidError error = req.rtype == UHID_FEATURE_REPORT
                                   ? m_device->setFeature(collection, req.data, size)
                                   : m_device->output(collection, req.data, size);
        answer.err = quint16(replyError(error));
    }
    this->reply(reply);
}

// Call this straight after the transfer it answers: takeStallMs() is static, so the stall is not
// tied to a device or request. A stall of 300 met at 1000 gives dueMs 1300, and the first
// service() at or after that sends it.
void UhidDevice::reply(const uhid_event& event)
{
    const int stallMs = SimHidDevice::takeStallMs();
    if (stallMs <= 0) {
        writeEvent(&event, sizeof event);
        return;
    }
    m_delayed.push_back(
        std::make_unique<DelayedReply>(DelayedReply{deviceNowMs() + stallMs, event}));
}

void UhidDevice::sendDueReplies()
{
    const qint64 now = deviceNowMs();
    // Entries stand in order of request, not of dueMs, so the walk cannot stop at the first one
    // not yet due: a reply due at 5000 may precede one due at 1100.
    for (auto it = m_delayed.begin(); it != m_delayed.end();) {
        if ((*it)->dueMs > now) {
            ++it;
            continue;
        }
        // A reply the kernel no longer waits for (its time-out passed) is
        // dropped by it.
        writeEvent(&(*it)->event, sizeof(*it)->event);
        it = m_delayed.erase(it);
    }
}

void UhidDevice::sendQueuedInput()
{
    const QList<HidTopLevelCollection>& collections = m_device->collections();
    for (int i = 0; i < collections.size(); ++i) {
        const HidTopLevelCollection& c = collections[i];
        if (c.inputReportLength == 0)
            continue;
        const bool unnumbered = c.inputReportIds == QList<BYTE>{0};
        std::vector<BYTE> buffer(c.inputReportLength, 0);
        for (;;) {
            int received = 0;
            // The 0 is the time-out: the loop takes what is queued and must not wait, since all
            // nodes share the caller's thread.
            if (m_device->read(i, buffer.data(), int(buffer.size()), 0, &received) !=
                HidError::None)
                break;
            // The buffer starts with the id byte even when reports are unnumbered. 9 bytes
            // received then go out as 8 from buffer[1]; a numbered report sends all 9.
            const int skip = unnumbered ? 1 : 0;
            // Nothing is left beyond the dropped id byte; this goes on to the next queued report,
            // while a failed read ends the collection.
            if (received <= skip)
                continue;
            uhid_event event = eventOfType(UHID_INPUT2);
            event.u.input2.size = quint16(qMin(received - skip, int(UHID_DATA_MAX)));
            std::memcpy(event.u.input2.data, buffer.data() + skip, event.u.input2.size);
            writeEvent(&event, sizeof event);
        }
    }
}
