#pragma once
// A simulated KX860-family mouse that can be switched into its boot loader:
// everything SimKx860Mouse does, and the switch report of the firmware
// update, a 32-byte report [0xBA, 0xA8, 0, ...] on the vendor collection (no
// target byte), makes the mouse leave the bus and its boot loader
// (SimKx860BootLoader, "VID_3F7C&PID_3000") arrive. After the boot loader's
// run command the mouse comes back, with the new firmware version.
//
// Faults on command 0xA8 apply to the switch report: FailWrite (the write
// fails), NoAnswer (the mouse ignores it and stays), Unplug (the mouse leaves
// and no boot loader arrives).
//
// The mouse must be owned by a std::shared_ptr for its boot loader to bring
// it back.
#include "SimKx860BootLoader.h"
#include "SimKx860Mouse.h"

#include <memory>

class SimKx860UpdatableMouse : public SimKx860Mouse,
                               public std::enable_shared_from_this<SimKx860UpdatableMouse>
{
public:
    static constexpr BYTE kSwitchCommand = 0xA8;

    explicit SimKx860UpdatableMouse(USHORT productId = kDefaultProductId,
                                    SimKx860InputLayout layout = SimKx860Layout::defaultLayout());

    // The mouse's boot loader: not on the bus until the switch report (or
    // until a test plugs it to start in update mode). It lives while the bus
    // or a caller holds it; a later call after that makes a fresh one, so a
    // test keeps the pointer whose faults it sets or whose image it reads.
    std::shared_ptr<SimKx860BootLoader> bootLoader();
    int switchReportCount() const;

    static bool isSwitchReport(const QByteArray& report);

protected:
    HidError onOutputReport(int collection, const QByteArray& report) override;

private:
    std::shared_ptr<SimKx860BootLoader> bootLoaderLocked();
    HidError switchToBootLoaderLocked();

    std::weak_ptr<SimKx860BootLoader> m_bootLoader;
    int m_switchReports = 0;
};
