#pragma once
// The simulated bus's pluggings as a change source: an eventfd the bus
// counts up at every device plugged in or out.
#include "HidChangeSource.h"

#include <memory>

class SimBusChangeSource : public HidChangeSource
{
public:
    // Null when no eventfd can be made.
    static std::unique_ptr<SimBusChangeSource> watch();
    ~SimBusChangeSource() override;
    SimBusChangeSource(const SimBusChangeSource&) = delete;
    SimBusChangeSource& operator=(const SimBusChangeSource&) = delete;

    int descriptor() const override { return m_fd; }
    bool takeChanges() override;

private:
    explicit SimBusChangeSource(int fd) : m_fd(fd) {}
    const int m_fd;
};
