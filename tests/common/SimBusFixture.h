#pragma once
// The simulated bus for one test: the HID layer switched to the simulated
// devices, none plugged in at the start and none left behind at the end, the
// device clock in virtual time (or real time, for tests of timers) and an
// application directory of its own. Device fixtures derive from it; a test
// that needs only the bus declares one.
#include "DeviceClock.h"
#include "HidSystem.h"
#include "SimHidBus.h"
#include "TestAppDir.h"

#include <memory>
#include <optional>

class SimBusFixture
{
public:
    enum class Time
    {
        Virtual,
        Real
    };

    explicit SimBusFixture(Time time = Time::Virtual)
    {
        HidSystem::setMode(HidBackendMode::Sim);
        SimHidBus::instance().clear();
        if (time == Time::Virtual)
            clock.emplace();
    }
    ~SimBusFixture() { SimHidBus::instance().clear(); }
    SimBusFixture(const SimBusFixture&) = delete;
    SimBusFixture& operator=(const SimBusFixture&) = delete;

    // Plugs a device in and hands it back, so that a test keeps its own type.
    template <typename Device> static std::shared_ptr<Device> plug(std::shared_ptr<Device> device)
    {
        SimHidBus::instance().plug(device);
        return device;
    }
    static void unplugAll() { SimHidBus::instance().clear(); }

    TestAppDir appDir;
    std::optional<VirtualClockScope> clock;
};
