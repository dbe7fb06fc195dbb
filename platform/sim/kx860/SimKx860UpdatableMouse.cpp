/*
 * Adds to the simulated mouse a report that swaps it on the bus for its boot loader.
 * onOutputReport catches that report and passes others to the base class. The boot loader is held
 * only weakly, so it lasts as long as the bus or a caller keeps it.
 */
#include "SimKx860UpdatableMouse.h"

#include "SimHidBus.h"

SimKx860UpdatableMouse::SimKx860UpdatableMouse(USHORT productId, SimKx860InputLayout layout)
    : SimKx860Mouse(productId, layout)
{
}

bool SimKx860UpdatableMouse::isSwitchReport(const QByteArray& report)
{
    return report.size() >= 2 && BYTE(report[0]) == kReportId && BYTE(report[1]) == kSwitchCommand;
}

std::shared_ptr<SimKx860BootLoader> SimKx860UpdatableMouse::bootLoader()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return bootLoaderLocked();
}

std::shared_ptr<SimKx860BootLoader> SimKx860UpdatableMouse::bootLoaderLocked()
{
    std::shared_ptr<SimKx860BootLoader> bootLoader = m_bootLoader.lock();
    if (!bootLoader) {
        // Gives null instead of throwing when no shared_ptr owns the mouse.
        std::shared_ptr<SimKx860Mouse> self = weak_from_this().lock();
        bootLoader = std::make_shared<SimKx860BootLoader>(productId(), self);
        m_bootLoader = bootLoader;
    }
    return bootLoader;
}

int SimKx860UpdatableMouse::switchReportCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_switchReports;
}

HidError SimKx860UpdatableMouse::onOutputReport(int collection, const QByteArray& report)
{
    if (collection == kVendorCollection && isSwitchReport(report))
        return switchToBootLoaderLocked();
    return SimKx860Mouse::onOutputReport(collection, report);
}

HidError SimKx860UpdatableMouse::switchToBootLoaderLocked()
{
    if (takeFault(SimFault::FailWrite, kSwitchCommand, -1, 0))
        return HidError::IoError;
    // Counted after FailWrite but before NoAnswer, so an ignored report counts and a failed one
    // does not.
    ++m_switchReports;
    if (takeFault(SimFault::NoAnswer, kSwitchCommand, -1, 0))
        return HidError::None;
    const bool cablePulled = takeFault(SimFault::Unplug, kSwitchCommand, -1, 0);
    // This local pointer keeps a newly made boot loader alive until plug() has it.
    std::shared_ptr<SimKx860BootLoader> bootLoader = bootLoaderLocked();
    bootLoader->setWaitingForImage(true);
    unplugSelf();
    if (!cablePulled)
        SimHidBus::instance().plug(bootLoader);
    return HidError::None;
}
