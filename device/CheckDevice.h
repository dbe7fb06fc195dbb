#pragma once
// Notices the mouse, its receiver and its boot loader arriving and leaving.
// At its start and then once a second it lists the present HID devices, picks the one device id
// that matters and signals when the found state or the found device changes.
// Lives on a thread of its own; every member is touched only there (its
// owner may poll once before moving it there, as the window does at start;
// that poll counts as the start's, and the next comes a second later).
// Where the HID layer tells when devices come and go (HidChangeWatch), the
// polls rest after a poll that found the same listing as the one before and
// reported nothing, while nothing waits to be reported; the next change, or
// a request to report again, starts them anew, the first a second later. An
// idle program's thread then sleeps until something is plugged in or out.
#include "ProductTable.h"
#include "WinTypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

class HidChangeWatch;

class CheckDevice : public QObject
{
    Q_OBJECT
public:
    explicit CheckDevice(QObject* parent = nullptr);

    // One poll: what the timer does every second (tests call it directly).
    void tick();
    // The ids worth reporting, in their present order of preference.
    QList<int> knownIds() const { return m_knownIds; }
    // Whether the polls rest until the devices change (tests).
    bool isResting() const { return m_resting; }

    static int BootloaderVersionToMouseType(USHORT version);
    // Mouse type of a device in firmware-update mode, from its product string.
    static int updateModeDescriptorToMouseType(const QString& productString);

    static constexpr int kVendorId = ProductTable::kVendorId;
    static constexpr int kUpdateModeId = ProductTable::kUpdateModeProductId;
    static constexpr int kBootLoaderId = 0x1022;
    static constexpr int kBootLoaderVendorId = 0x0603;
    static constexpr int kPollMs = 1000;

public slots:
    void startTheTimer();
    void stopTheTimer();
    // The next poll reports what it finds, found or not, even where that is
    // what was reported last: the owner no longer holds the device it was
    // told of (a firmware update that failed may have switched the mouse
    // into its boot loader and back, and the connection opened before is
    // gone).
    void reportAgain();

signals:
    void sigFound(bool found, uint pid, uint vid);
    void sigBlootDescriptor(int mouseType);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // The start's poll has been made: the one-second timer takes over.
    void endStartPoll();
    // The watch of the devices, made on this thread at the first timed poll.
    void watchTheDevices();
    // After a timed poll: the polls stop while they could only find again
    // what they found.
    void restWhileNothingChanges();
    // A change, or a report asked for: the one-second polls start again.
    void wake();
    bool ScanHidDevices();
    void PromoteFoundPid(int pid);
    bool chooseCurrentId();
    // The device reported found is still the one plugged in when it was
    // reported; a node it gained since (another of its interfaces listed
    // late) becomes part of it.
    bool reportedDeviceStayed();

    int m_vendorId = kVendorId;
    // The HID layer's number of the listing last scanned: the same list
    // again (the devices did not change) gives the same ids, so the scan is
    // not made again; the boot descriptors it found are reported again.
    quint64 m_scannedListing = 0;
    // The last scan's listing was the one before it again, and the last
    // poll reported nothing: the polls may rest after a poll with both.
    bool m_listingRepeated = false;
    bool m_pollReported = false;
    QList<int> m_bootDescriptors;
    bool m_lastFound = false;
    bool m_reportAgain = false;
    QList<int> m_presentIds;
    // Per present id, its nodes with their instance ("node|instance"), of
    // the last scan; and those of the device last reported found. A node of
    // the reported device that is gone, or that now belongs to another
    // plugging of it, means the device was plugged out and in between two
    // polls: the connection its owner opened is dead.
    QHash<int, QSet<QString>> m_presentNodes;
    QSet<QString> m_reportedNodes;
    QList<int> m_knownIds;
    int m_currentId = 0;
    int m_reportedId = 0;
    int m_timerId = 0;
    // The start's immediate poll while it is pending; 0 once it ran or was stopped.
    int m_firstPollTimerId = 0;
    // The polls have been started (by the start, or startTheTimer since the
    // last stopTheTimer).
    bool m_polling = true;
    bool m_resting = false;
    HidChangeWatch* m_watch = nullptr;
};
