#pragma once
// Keeps the kernel's HID devices equal to the simulated bus: a uhid device
// (UhidDevice) for every simulated device plugged in, made when it is
// plugged and destroyed when it leaves, again when it is plugged anew (a
// handle opened before stays dead, as on the bus). A KX860-family mouse that
// switches to its boot loader leaves the bus and the boot loader arrives,
// so the kernel sees the mouse go and the boot loader come, as a real
// device re-enumerates.
#include "UhidDevice.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class UhidMirror
{
public:
    using Report = std::function<void(const QString& line)>;

    // `report` receives one line for every device made, destroyed or failed.
    explicit UhidMirror(const QString& uhidPath, Report report);
    ~UhidMirror(); // destroys every device

    // Makes and destroys devices until they match the bus; false when a
    // device could not be made (the others are made).
    bool sync();
    // Waits up to timeoutMs for the kernel's requests, answers them, then syncs.
    bool serviceOnce(int timeoutMs);
    int deviceCount() const { return int(m_nodes.size()); }

private:
    QString describe(const SimHidDevice& device) const;

    QString m_uhidPath;
    Report m_report;
    std::vector<std::unique_ptr<UhidDevice>> m_nodes;
};
