/*
 * Reads and changes the pointer acceleration of the mice KWin lists on D-Bus. open() asks for the
 * device names, picks out the mice and takes the current speed from the first one.
 * setPointerSpeed() lists the devices anew, sets each mouse, reads the value back and, where it
 * held, also writes it to the input settings file. Each of the two runs its bus calls through one
 * Calls object, whose deadline bounds the whole operation.
 */
#include "KWinPointerSpeed.h"

#include "KdeConfigFile.h"
#include "PointerAccelScale.h"
#include "ProgramLog.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QRegularExpression>

#include <cmath>

namespace {
const QString kService = QStringLiteral("org.kde.KWin");
const QString kManagerPath = QStringLiteral("/org/kde/KWin/InputDevice");
const QString kManagerInterface = QStringLiteral("org.kde.KWin.InputDeviceManager");
const QString kDeviceInterface = QStringLiteral("org.kde.KWin.InputDevice");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kAccelProperty = QStringLiteral("pointerAcceleration");
// What KWin writes for the acceleration, and how near a read-back must be.
constexpr int kAccelDecimals = 3;
// Half a step of the third decimal: for 0.2 a read-back of 0.2004 passes and 0.2006 does not.
constexpr double kAccelTolerance = 0.0005;

struct Mouse
{
    QString path;
    QString name;
    quint32 vendor = 0;
    quint32 product = 0;
    double accel = 0;
};

// Blocking property calls to KWin that share one time budget. The deadline runs from construction,
// so an object serves a single operation and is not kept for the next.
class Calls
{
public:
    Calls(const QDBusConnection& bus, int totalMs) : m_bus(bus), m_deadline(totalMs) {}

    // A property of an object of KWin's, or an invalid QVariant.
    QVariant property(const QString& path, const QString& interface, const QString& name)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kProperties,
                                                           QStringLiteral("Get"));
        call << interface << name;
        const QDBusMessage reply = send(call);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
            return QVariant();
        // Get answers with a variant inside the reply, so the value has to be unwrapped before
        // callers can convert it.
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }

    // True means only that KWin answered without an error, not that the device took the value;
    // setPointerSpeed() reads it back for that.
    bool setProperty(const QString& path, const QString& name, const QVariant& value)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kProperties,
                                                           QStringLiteral("Set"));
        // Set expects its third argument as a D-Bus variant; without the QDBusVariant the double
        // would be sent as a plain number and the signature would not match.
        call << kDeviceInterface << name << QVariant::fromValue(QDBusVariant(value));
        const QDBusMessage reply = send(call);
        if (reply.type() != QDBusMessage::ReplyMessage)
            qCDebug(programLog) << "KWin input device" << path << "refused" << name << ":"
                                << reply.errorName() << reply.errorMessage();
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    bool expired() const { return m_deadline.hasExpired(); }

private:
    QDBusMessage send(const QDBusMessage& call)
    {
        const qint64 left = m_deadline.remainingTime();
        // Once the budget is spent the bus is left alone; callers see an error reply, just as for
        // a call KWin refused.
        if (left == 0)
            return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
                                             QStringLiteral("deadline passed"));
        // One call may take kCallDeadlineMs at most, or what is left of the budget if that is
        // less, so a single slow answer cannot overrun the whole.
        return m_bus.call(call, QDBus::Block, int(qMin<qint64>(left, KWinPointerSpeed::kCallDeadlineMs)));
    }

    QDBusConnection m_bus;
    QDeadlineTimer m_deadline;
};

// KWin's device names (sysName: "event5") are path elements; anything else
// a bus peer sends is passed over.
bool isDeviceName(const QString& name)
{
    // "event5" passes; an empty name or one with a slash, such as "a/b", does not, so a name
    // cannot add further elements to the object path.
    static const QRegularExpression element(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return element.match(name).hasMatch();
}

// Null when the manager does not answer.
std::optional<QStringList> deviceNames(Calls& calls)
{
    const QVariant names =
        calls.property(kManagerPath, kManagerInterface, QStringLiteral("devicesSysNames"));
    if (!names.isValid() || !names.canConvert<QStringList>())
        return std::nullopt;
    return names.toStringList();
}

std::optional<Mouse> mouseOf(Calls& calls, const QString& sysName)
{
    const QString path = kManagerPath + '/' + sysName;
    // A failed call or an answer of another type counts as false. The checks below stop at the
    // first that rules the device out, so a device that is no pointer costs one call.
    auto flag = [&](const char* name) {
        const QVariant v = calls.property(path, kDeviceInterface, QString::fromLatin1(name));
        return v.type() == QVariant::Bool && v.toBool();
    };
    if (!flag("pointer") || flag("touchpad") || !flag("supportsPointerAcceleration"))
        return std::nullopt;
    Mouse mouse;
    mouse.path = path;
    bool ok = false;
    mouse.accel = calls.property(path, kDeviceInterface, kAccelProperty).toDouble(&ok);
    // An unreadable acceleration drops the device, as open() derives the speed from this number.
    if (!ok || !std::isfinite(mouse.accel))
        return std::nullopt;
    // These three only choose the mouse's group in the settings file; a failed call leaves an
    // empty name or a 0 and the mouse stays in the list.
    mouse.name = calls.property(path, kDeviceInterface, QStringLiteral("name")).toString();
    mouse.vendor = calls.property(path, kDeviceInterface, QStringLiteral("vendor")).toUInt();
    mouse.product = calls.property(path, kDeviceInterface, QStringLiteral("product")).toUInt();
    return mouse;
}

QList<Mouse> listMice(Calls& calls, const QStringList& names)
{
    QList<Mouse> mice;
    for (const QString& name : names) {
        // When time runs out, the mice found so far are returned, so the list may be shorter than
        // what KWin has.
        if (calls.expired())
            break;
        if (!isDeviceName(name))
            continue;
        if (const std::optional<Mouse> mouse = mouseOf(calls, name))
            mice << *mouse;
    }
    return mice;
}
} // namespace

KWinPointerSpeed::KWinPointerSpeed(const QDBusConnection& bus, QString inputSettingsFile)
    : m_bus(bus), m_inputSettingsFile(std::move(inputSettingsFile))
{
}

std::unique_ptr<KWinPointerSpeed> KWinPointerSpeed::open(const QDBusConnection& bus,
                                                         const QString& inputSettingsFile)
{
    if (!bus.isConnected())
        return nullptr;
    Calls calls(bus, kChangeDeadlineMs);
    const std::optional<QStringList> names = deviceNames(calls);
    if (!names)
        return nullptr;
    std::unique_ptr<KWinPointerSpeed> speed(new KWinPointerSpeed(bus, inputSettingsFile));
    const QList<Mouse> mice = listMice(calls, *names);
    // The first mouse stands for all, even if others differ. Without a mouse the object is still
    // returned, and m_speed keeps its initial value.
    if (!mice.isEmpty())
        speed->m_speed = PointerAccelScale::pointerSpeedOfAccel(mice.constFirst().accel);
    qCDebug(programLog) << "KWin input devices:" << names->size() << "listed," << mice.size()
                        << "mice";
    return speed;
}

// Returns true when at least one mouse holds the new value, even if others refused it. False means
// that KWin did not answer, no mouse was found, or none took the value in time.
bool KWinPointerSpeed::setPointerSpeed(int speed)
{
    const double accel = PointerAccelScale::accelOfPointerSpeed(speed);
    Calls calls(m_bus, kChangeDeadlineMs);
    const std::optional<QStringList> names = deviceNames(calls);
    if (!names)
        return false;
    KdeConfigFile inputSettings(m_inputSettingsFile);
    bool anyTook = false;
    // The list is complete before the first mouse is set, so listing and setting draw on the same
    // budget.
    for (const Mouse& mouse : listMice(calls, *names)) {
        if (calls.expired())
            break;
        if (!calls.setProperty(mouse.path, kAccelProperty, accel))
            continue;
        // KWin passes over a value its device did not take: what it holds now
        // tells.
        bool ok = false;
        // A read-back that fails, for instance because the deadline passed after the set, counts
        // as not taken, and nothing is written to the file for that mouse.
        const double now = calls.property(mouse.path, kDeviceInterface, kAccelProperty).toDouble(&ok);
        if (!ok || std::fabs(now - accel) > kAccelTolerance) {
            qCDebug(programLog) << "KWin input device" << mouse.path << "kept its acceleration";
            continue;
        }
        anyTook = true;
        // The ids are written in decimal: 0x3F7C and 0x4130 become "16252" and "16688", followed
        // by the mouse's name.
        const QStringList group{QStringLiteral("Libinput"), QString::number(mouse.vendor),
                                QString::number(mouse.product), mouse.name};
        // An acceleration of 0.2 is stored as "0.200". A failed write is only logged, since the
        // running KWin already holds the value.
        if (!inputSettings.setValue(group, QStringLiteral("PointerAcceleration"),
                                    QString::number(accel, 'f', kAccelDecimals)))
            qCDebug(programLog) << "Pointer speed not kept in" << m_inputSettingsFile;
    }
    // If no mouse took the value, the previous speed stays.
    if (anyTook)
        m_speed = speed;
    return anyTook;
}
