#pragma once
// The base of every simulated HID device on the simulated bus (SimHidBus).
// A kind of device (the KX860 mouse and its receiver here; a KX810-family
// mouse, a boot loader or a pairing receiver later) derives from it, gives
// its ids and collections to the constructor and overrides the handlers of
// the transfers it answers; the others fail. The base class serialises every
// transfer on the device's lock, counts them, keeps the faults the device is
// told to show and the queue of interrupt-in reports that interrupt reads deliver,
// and fails everything once the device is unplugged.
//
// Every buffer handed to a handler starts with the report id and has exactly
// the collection's report length (HidHandle checks it before).
#include "HidError.h"
#include "HidReportDescriptor.h"
#include "SimFault.h"
#include "WinTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QQueue>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

// A collection declared in short, for devices without a report descriptor of
// their own: lengths with the report id byte included, as the descriptor
// parser gives them. A kind of report with a length and no ids is unnumbered
// (report id 0).
struct SimCollection
{
    SimCollection() = default;
    SimCollection(USHORT usagePage, USHORT usage, USHORT inputReportLength,
                  USHORT outputReportLength, USHORT featureReportLength,
                  const QList<BYTE>& featureReportIds = {}, const QList<BYTE>& inputReportIds = {},
                  const QList<BYTE>& outputReportIds = {})
        : usagePage(usagePage), usage(usage), inputReportLength(inputReportLength),
          outputReportLength(outputReportLength), featureReportLength(featureReportLength),
          featureReportIds(featureReportIds), inputReportIds(inputReportIds),
          outputReportIds(outputReportIds)
    {
    }

    USHORT usagePage = 0;
    USHORT usage = 0;
    USHORT inputReportLength = 0; // report id included
    USHORT outputReportLength = 0;
    USHORT featureReportLength = 0;
    QList<BYTE> featureReportIds;
    QList<BYTE> inputReportIds;
    QList<BYTE> outputReportIds;

    // The collection as a report descriptor describes it.
    HidTopLevelCollection described() const;
};

class SimHidDevice
{
public:
    SimHidDevice(USHORT vendorId, USHORT productId, USHORT versionNumber,
                 const QString& productString, const QList<SimCollection>& collections);
    // A device that has a report descriptor: its collections are the ones
    // the descriptor parser finds in it, as for a device on hidraw.
    SimHidDevice(USHORT vendorId, USHORT productId, USHORT versionNumber,
                 const QString& productString, const QByteArray& reportDescriptor);
    virtual ~SimHidDevice();
    SimHidDevice(const SimHidDevice&) = delete;
    SimHidDevice& operator=(const SimHidDevice&) = delete;

    USHORT vendorId() const { return m_vendorId; }
    USHORT productId() const { return m_productId; }
    USHORT versionNumber() const { return m_versionNumber; }
    QString productString() const { return m_productString; }
    const QList<HidTopLevelCollection>& collections() const { return m_collections; }
    // Empty for a device declared with SimCollection.
    QByteArray reportDescriptor() const { return m_reportDescriptor; }

    // Set by the bus: the device's number on it, and whether it is plugged in.
    int busId() const;
    bool isPlugged() const;
    void setPlugged(bool plugged, int busId);
    // How often the device has been plugged in: a connection made before the
    // latest plugging stays dead, as a handle to a removed device does.
    int plugCount() const;

    // What the device keeps over a power cycle (its memory, firmware
    // version, pairing), as the state file stores it (SimStateFile); empty
    // for a device that keeps nothing.
    virtual QJsonObject memoryState() const;
    // Takes a stored memory back. A state this device cannot hold (another
    // size, a value out of range) changes nothing and gives false, with the
    // reason in *why.
    virtual bool restoreMemoryState(const QJsonObject& state, QString* why);

    // What the catalogue of kinds (SimDeviceCatalog) and the control file
    // ask of every device, so that a kind is a class and one catalogue row:
    //
    // The name of the device's kind ("kx860", "kx860-receiver", ...), which
    // QZR07_SIM_DEVICES, the control file and the state file know it by;
    // empty for a device of no kind (a test's own).
    virtual QString kindName() const;
    // The product id its entry names it by: its own (a boot loader's is its
    // mouse's).
    virtual USHORT namedProductId() const;
    // Both as "name:pid" (empty for a device of no kind): the key of its
    // memory in the state file.
    QString kindKey() const;
    // Takes a word of its entry ("kx860:ready"): false for a word the device
    // does not know, which refuses the entry.
    virtual bool takeEntryWord(const QString& word);
    // The devices it carries (a receiver's mouse, a boot loader's), which
    // the control file's commands on a mouse find too.
    virtual QList<std::shared_ptr<SimHidDevice>> carriedDevices() const;
    // The device it stands in for while it is on the bus (a boot loader that
    // waits for an image stands in for its mouse): the control file's
    // commands on that device then reach this one. Null for none.
    virtual std::shared_ptr<SimHidDevice> standsInFor() const;
    // The control file's "on", "off" and "pair": the power switch, and the
    // buttons held to pair; false for a device that has none.
    virtual bool switchPower(bool on);
    virtual bool holdPairingButtons();

    // Transfers, as the simulated backend hands them on.
    HidError output(int collection, const BYTE* report, int length);
    HidError getInput(int collection, BYTE* buffer, int length, int* received);
    HidError read(int collection, BYTE* buffer, int length, int timeoutMs, int* received);
    HidError setFeature(int collection, const BYTE* report, int length);
    HidError getFeature(int collection, BYTE* buffer, int length, int* received);

    void addFault(const SimFault& fault);
    void clearFaults();
    // A device that stops answering: it takes every command, and every read
    // of an answer blocks for the kernel's time
    // (SimFault::kKernelRequestTimeoutMs) and fails, until the faults are
    // cleared. (A stalled write is a fault of its own: the kernel holds a
    // SET_REPORT, but not an output report to a uhid device.)
    void stall();

    // Whether a stalled transfer blocks its caller for the stall's time
    // (true, the default, as on the simulated bus), or fails at once and
    // leaves the time to the caller (the uhid program, whose kernel waits),
    // who takes it with takeStallMs.
    static void setStallsBlock(bool block);
    // The stall of the calling thread's last transfer that failed by one,
    // in ms (0: none); taken once.
    static int takeStallMs();
    // Queues an interrupt-in report for the interrupt reads of a collection.
    void queueInputReport(int collection, const QByteArray& report);

    int outputCount() const;
    int inputPollCount() const; // control-pipe input reads (GetInputReport)
    void resetCounters();

protected:
    // Handlers, called with the device's lock held.
    virtual HidError onOutputReport(int collection, const QByteArray& report);
    virtual HidError onGetInputReport(int collection, QByteArray& report);
    virtual HidError onSetFeature(int collection, const QByteArray& report);
    virtual HidError onGetFeature(int collection, QByteArray& report);
    // Called while an interrupt read waits and the queue is empty: a device that
    // answers on the interrupt pipe may queue its answer here.
    virtual void onReadWaiting(int collection);

    // Takes the first fault of this kind that the command hits (lock held);
    // copies it to *found and uses it once.
    bool takeFault(SimFault::Kind kind, int command, qint64 address, int length,
                   SimFault* found = nullptr);
    // Takes the first fault of the transport (SimFault::kinds()) that hits
    // this step of the command, and gives what the transfer then gives
    // (the device is unplugged for DeviceGone); None when none hits.
    HidError takeTransportFault(SimFault::Hits hits, int command, qint64 address, int length);
    // Removes the device from the bus (lock held is fine).
    void unplugSelf();
    // The end of a transfer, the lock released: a stall the transfer met
    // (also that of a mouse behind a receiver) blocks here, in device
    // time, and fails it with a time-out.
    static HidError afterStall(HidError result);
    void queueInputReportLocked(int collection, const QByteArray& report);

    mutable std::mutex m_mutex;

private:
    USHORT m_vendorId;
    USHORT m_productId;
    USHORT m_versionNumber;
    QString m_productString;
    QByteArray m_reportDescriptor;
    QList<HidTopLevelCollection> m_collections;
    std::atomic<bool> m_plugged{false};
    std::atomic<int> m_busId{0};
    std::atomic<int> m_plugCount{0};
    QList<SimFault> m_faults;
    QList<QQueue<QByteArray>> m_interruptIn;
    int m_outputs = 0;
    int m_inputPolls = 0;
};
