#pragma once
// Plugging, unplugging and handling the simulated devices while the program
// runs, as a person does with real ones. A command is one line:
//
//   plug NAME[:PID][:FIELDS]  plug the device in again (with its memory), or a
//                             new one as QZR07_SIM_DEVICES would name it
//   unplug NAME[:PID]         pull it out (a receiver's mouse stays with it)
//   off MOUSE[:PID]           switch a mouse off (KX860 family): its receiver
//                             no longer reaches it
//   on MOUSE[:PID]            switch it on again
//   pair MOUSE[:PID]          hold its left, middle and right buttons: for
//                             10 s it looks for a receiver in pairing mode
//   save                      write the state file now
//
// NAME is the name of a device's kind (SimHidDevice::kindName, the names of
// SimDeviceCatalog: kx860, kx860-receiver, kx810, kx530, kx860-bootloader),
// MOUSE that of a device with a power switch and pairing buttons
// (SimHidDevice::switchPower, holdPairingButtons: kx860), also behind its
// receiver or in its boot loader; without a product id the first device of
// that name is meant. A device that stands in for another (a boot loader for
// its mouse, SimHidDevice::standsInFor) takes the commands on that one.
// Empty lines and lines starting with '#' do nothing.
//
// SimControlWatcher (on the bus) reads them from the control file that
// QZR07_SIM_CONTROL names.
#include <QString>

class SimControl
{
public:
    // Carries out one command on the simulated bus; false for a line that
    // is no command or names no device, with the reason in *message (what
    // was done otherwise).
    static bool execute(const QString& line, QString* message = nullptr);
};
