#pragma once
// The start of the window tests on the private X server: the simulated bus
// with no mouse (the "no mouse" cover is up), the texts loaded, the main
// window built and made the active window, and all of it torn down again in
// the reverse order.
#include "MainWindow.h"
#include "SimBusFixture.h"
#include "TranslationFixture.h"
#include "XServerSession.h"

#include <memory>

class WindowOnXServer
{
public:
    // The window, or nullptr when it did not become the active window.
    MainWindow* start()
    {
        m_bus = std::make_unique<SimBusFixture>();
        m_texts = std::make_unique<TranslationFixture>();
        m_window = std::make_unique<MainWindow>();
        return XServerSession::focus(m_window.get()) ? m_window.get() : nullptr;
    }
    void end()
    {
        m_window.reset();
        m_texts.reset();
        m_bus.reset();
    }

    SimBusFixture& bus() const { return *m_bus; }

private:
    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<TranslationFixture> m_texts;
    std::unique_ptr<MainWindow> m_window;
};
