// qzr07-sim-uhid: the simulated devices of QZR07_SIM_DEVICES presented to the
// kernel as HID devices through /dev/uhid, so that the program (or anything
// that reads hidraw) finds them as real mice. QZR07_SIM_STATE and
// QZR07_SIM_CONTROL work as for the simulated bus: the control file's plug
// and unplug make and destroy the kernel's devices. It runs until SIGTERM or
// SIGINT; one line on stdout for every device made or destroyed.
//
//   sudo QZR07_SIM_DEVICES="kx860 kx860-receiver" build/platform/qzr07-sim-uhid
#include "SimDeviceCatalog.h"
#include "SimHidBus.h"
#include "SimHidDevice.h"
#include "UhidMirror.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

namespace {
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

void printLine(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SimHidBus::instance().setDeviceKinds(&SimDeviceCatalog::kinds());
    // A stalled request is held by the kernel, not by this program's thread.
    SimHidDevice::setStallsBlock(false);
    const QString uhidPath = QStringLiteral("/dev/uhid");
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    int status = 0;
    {
        UhidMirror mirror(uhidPath, printLine);
        if (!mirror.sync() && mirror.deviceCount() == 0) {
            std::fprintf(stderr,
                         "qzr07-sim-uhid: no device could be made (root, or rights on "
                         "%s, are needed)\n",
                         qPrintable(uhidPath));
            status = 1;
        } else {
            printLine(QStringLiteral("ready"));
            while (!stopRequested)
                mirror.serviceOnce(20);
        }
    }
    SimHidBus::instance().endSession(); // the state file, as the program writes it at its end
    return status;
}
