#pragma once
// The simulated bus as the program starts it: the devices of a
// QZR07_SIM_DEVICES list, a state file (QZR07_SIM_STATE) in the test's own
// application directory and, when asked for, a control file
// (QZR07_SIM_CONTROL). start() is a start of the program (the bus is set up
// again from the environment, the state file read), end() its end (the
// control watcher stopped, the state file written). The settings are
// restored and the bus emptied when the fixture goes.
#include "DeviceClock.h"
#include "HidSystem.h"
#include "SimHidBus.h"
#include "TestAppDir.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <memory>
#include <optional>

class SimSessionFixture
{
public:
    enum class Control
    {
        None,
        File
    };

    explicit SimSessionFixture(const QString& devices, Control control = Control::None,
                               bool virtualTime = true)
    {
        if (virtualTime)
            clock.emplace();
        HidSystem::setMode(HidBackendMode::Sim);
        setEnvironment("QZR07_SIM_DEVICES", devices.toUtf8());
        setEnvironment("QZR07_SIM_STATE", statePath().toLocal8Bit());
        setEnvironment("QZR07_SIM_CONTROL",
                       control == Control::File ? controlPath().toLocal8Bit() : QByteArray());
    }
    ~SimSessionFixture()
    {
        end();
        SimHidBus::instance().clear();
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second.has_value())
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }
    SimSessionFixture(const SimSessionFixture&) = delete;
    SimSessionFixture& operator=(const SimSessionFixture&) = delete;

    // A start of the program: the bus set up from the environment (after
    // end(), or a start that did not end: its state is not written).
    void start()
    {
        SimHidBus::instance().restartFromEnvironment();
        SimHidBus::instance().devices();
    }
    // The program's end: the state file written.
    void end() { SimHidBus::instance().endSession(); }

    // The kept device of a type: the n-th of it.
    template <typename Device> std::shared_ptr<Device> device(int n = 0) const
    {
        for (const auto& candidate : SimHidBus::instance().keptDevices()) {
            if (auto typed = std::dynamic_pointer_cast<Device>(candidate)) {
                if (n-- == 0)
                    return typed;
            }
        }
        return nullptr;
    }

    static bool isOnBus(const std::shared_ptr<SimHidDevice>& device)
    {
        return SimHidBus::instance().devices().contains(device);
    }

    QString statePath() const { return appDir.filePath(QStringLiteral("SimDevices.json")); }
    QString controlPath() const { return appDir.filePath(QStringLiteral("SimControl.txt")); }

    TestAppDir appDir;
    std::optional<VirtualClockScope> clock;

private:
    void setEnvironment(const char* name, const QByteArray& value)
    {
        m_saved << qMakePair(QByteArray(name), qEnvironmentVariableIsSet(name)
                                                   ? std::optional<QByteArray>(qgetenv(name))
                                                   : std::nullopt);
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QList<QPair<QByteArray, std::optional<QByteArray>>> m_saved;
};
