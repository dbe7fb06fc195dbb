#pragma once
// One simulated device presented to the kernel as a HID device through
// /dev/uhid (linux/uhid.h): one open of /dev/uhid per device, created with
// the device's ids, product string and report descriptor (UhidDescriptor).
// What the kernel hands on from a hidraw node (output reports, GET_REPORT
// and SET_REPORT of input and feature reports) goes to the simulated device
// as the simulated bus would hand it, with the collection whose report ids
// of that kind hold the report's id; the answers go back as they are. The
// interrupt-in reports the device queues (a boot loader's acknowledgements)
// are sent as input reports, without the report id byte when the device's
// reports carry none, as a real device sends them. A request the device
// stalls (SimFault's stalls, the "stalled" field) is answered only after the
// stall's time, so that the kernel waits as for a real device that does not
// answer, and gives up at its own time-out (5 s); the program serves its
// other requests meanwhile.
#include "SimHidDevice.h"

#include <QString>
#include <memory>
#include <vector>

struct uhid_event;

class UhidDevice
{
public:
    // Opens /dev/uhid (or the given node) and creates the device; on failure
    // isOpen() is false and error() says why.
    explicit UhidDevice(std::shared_ptr<SimHidDevice> device,
                        const QString& uhidPath = QStringLiteral("/dev/uhid"));
    ~UhidDevice(); // destroys the kernel's device
    UhidDevice(const UhidDevice&) = delete;
    UhidDevice& operator=(const UhidDevice&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    QString error() const { return m_error; }
    int fd() const { return m_fd; }
    const std::shared_ptr<SimHidDevice>& device() const { return m_device; }
    int plugCount() const { return m_plugCount; }

    // Handles every event waiting on the node and sends what the device
    // queued on its interrupt pipe; false once the node failed.
    bool service();

    // The collection of the device a request with this report id and kind
    // (UHID_INPUT_REPORT, ...) goes to, -1 for none; a vendor collection is
    // preferred where several hold the id. Where the device numbers no
    // report of that kind, the first byte is data (the KX860 family's
    // unnumbered layout writes [0xBA, target, ...]), and the unnumbered
    // collection takes it.
    static int collectionFor(const SimHidDevice& device, int reportType, int reportId);

private:
    bool handleEvent(const uhid_event& event);
    void answerGetReport(const uhid_event& event);
    void answerSetReport(const uhid_event& event);
    void sendQueuedInput();
    bool writeEvent(const void* event, size_t size);
    // Sends the reply now, or after the stall the request just met.
    void reply(const uhid_event& event);
    void sendDueReplies();

    std::shared_ptr<SimHidDevice> m_device;
    int m_plugCount = 0;
    int m_fd = -1;
    QString m_error;
    struct DelayedReply;
    std::vector<std::unique_ptr<DelayedReply>> m_delayed;
};
