/*
 * Reads and sets the libinput acceleration of X pointer devices over an Xlib connection of its
 * own, converting through PointerAccelScale. open() hands out an object only after a trial read
 * has found a device with the property, and that object closes the connection when it goes.
 * Reading and setting both walk the enabled slave pointers and reach the property inside an
 * ErrorTrap. The traps share one counter, so the one in readAccelSpeed must end before
 * setPointerSpeed opens its own.
 */
#include "XInputPointerSpeed.h"

#include "PointerAccelScale.h"

#include <QtGlobal>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cstring>
#include <functional>

namespace {
// X errors (a device unplugged between the listing and the call) must not
// end the program: while a call runs, they are only counted.
int g_errors = 0;
int countError(Display*, XErrorEvent*)
{
    ++g_errors;
    return 0;
}

// Counts X errors while it lives, then puts the previous handler back. Traps must not nest: an
// inner one sets the shared count to 0 and the outer one loses its errors.
class ErrorTrap
{
public:
    explicit ErrorTrap(Display* display) : m_display(display)
    {
        // Errors of earlier requests come in here, while the old handler is still in place, so
        // they are not counted as this trap's.
        XSync(m_display, False);
        g_errors = 0;
        m_previous = XSetErrorHandler(countError);
    }
    ~ErrorTrap()
    {
        // Late errors must arrive before the old handler returns: Xlib's default one ends the
        // program.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    bool failed()
    {
        // A property change has no reply, so its error is known only after this round trip.
        XSync(m_display, False);
        return g_errors != 0;
    }

private:
    Display* m_display;
    int (*m_previous)(Display*, XErrorEvent*) = nullptr;
};

// The property's value of one device, when it has one.
std::optional<float> readAccelSpeed(Display* display, int device, Atom property, Atom floatType)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    ErrorTrap trap(display);
    const Status status = XIGetProperty(display, device, property, 0, 1, False, AnyPropertyType,
                                        &type, &format, &items, &after, &data);
    std::optional<float> value;
    // A device without the property also answers Success, but with type None, so the type check is
    // what turns it away.
    if (status == Success && !trap.failed() && type == floatType && format == 32 && items >= 1 &&
        data) {
        float f = 0;
        std::memcpy(&f, data, sizeof f); // 32-bit items, packed
        value = f;
    }
    if (data)
        XFree(data);
    return value;
}

// Calls f for every enabled pointer device; stops when f returns false.
void forEachPointerDevice(Display* display, const std::function<bool(int)>& f)
{
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    if (!devices)
        return;
    for (int i = 0; i < count; ++i) {
        if (devices[i].use == XISlavePointer && devices[i].enabled && !f(devices[i].deviceid))
            break;
    }
    XIFreeDeviceInfo(devices);
}
} // namespace

XInputPointerSpeed::XInputPointerSpeed(_XDisplay* display) : m_display(display) {}

XInputPointerSpeed::~XInputPointerSpeed()
{
    XCloseDisplay(m_display);
}

std::unique_ptr<XInputPointerSpeed> XInputPointerSpeed::open()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    // Owns the connection from here on: the early returns below close it through the destructor.
    std::unique_ptr<XInputPointerSpeed> speed(new XInputPointerSpeed(display));
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success)
        return nullptr;
    // True means look up only: 0 says the server knows no such name, hence no device has the
    // property.
    speed->m_property = XInternAtom(display, "libinput Accel Speed", True);
    speed->m_floatType = XInternAtom(display, "FLOAT", True);
    if (speed->m_property == 0 || speed->m_floatType == 0 || !speed->pointerSpeed())
        return nullptr;
    return speed;
}

std::optional<int> XInputPointerSpeed::pointerSpeed() const
{
    std::optional<int> speed;
    forEachPointerDevice(m_display, [&](int device) {
        if (const std::optional<float> accel =
                readAccelSpeed(m_display, device, m_property, m_floatType))
            speed = PointerAccelScale::pointerSpeedOfAccel(*accel);
        return !speed;
    });
    return speed;
}

bool XInputPointerSpeed::setPointerSpeed(int speed)
{
    const float accel = float(PointerAccelScale::accelOfPointerSpeed(speed));
    bool anyTook = false;
    forEachPointerDevice(m_display, [&](int device) {
        if (!readAccelSpeed(m_display, device, m_property, m_floatType))
            return true; // not a libinput device
        ErrorTrap trap(m_display);
        unsigned char data[sizeof accel];
        std::memcpy(data, &accel, sizeof accel);
        XIChangeProperty(m_display, device, m_property, m_floatType, 32, PropModeReplace, data, 1);
        // One refusal does not undo an earlier success: taken by the first device and refused by
        // the second still gives true.
        anyTook = !trap.failed() || anyTook;
        return true;
    });
    XFlush(m_display);
    return anyTook;
}
