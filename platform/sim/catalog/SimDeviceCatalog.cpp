#include "SimDeviceCatalog.h"

#include "SimControl.h"
#include "SimKx810Mouse.h"
#include "SimKx860BootLoader.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"
#include "SimKx860UpdatableMouse.h"
#include "SimLookalikeDevice.h"

#include <QRegularExpression>
#include <mutex>

namespace {
using DeviceList = QList<std::shared_ptr<SimHidDevice>>;

std::shared_ptr<SimHidDevice> makeKx860Mouse(USHORT productId, SimKx860InputLayout layout,
                                             const DeviceList&)
{
    const USHORT pid = productId ? productId : SimKx860Mouse::kDefaultProductId;
    if (!SimKx860Mouse::isMouseProductId(pid))
        return nullptr;
    return std::make_shared<SimKx860UpdatableMouse>(pid, layout);
}

// The boot loader alone (a mouse already in update mode); the entry's product
// id names the mouse it belongs to, which arrives after the run command.
std::shared_ptr<SimHidDevice> makeKx860BootLoader(USHORT productId, SimKx860InputLayout layout,
                                                  const DeviceList&)
{
    const USHORT pid = productId ? productId : SimKx860Mouse::kDefaultProductId;
    if (!SimKx860Mouse::isMouseProductId(pid))
        return nullptr;
    return std::make_shared<SimKx860UpdatableMouse>(pid, layout)->bootLoader();
}

std::shared_ptr<SimHidDevice> makeKx860Receiver(USHORT productId, SimKx860InputLayout layout,
                                                const DeviceList& present)
{
    const USHORT pid = productId ? productId : SimKx860Receiver::kDefaultProductId;
    const USHORT mousePid = SimKx860Receiver::mouseProductIdOf(pid);
    if (!mousePid)
        return nullptr;
    std::shared_ptr<SimKx860Mouse> mouse;
    for (const auto& device : present) {
        auto candidate = std::dynamic_pointer_cast<SimKx860Mouse>(device);
        if (candidate && candidate->productId() == mousePid)
            mouse = candidate;
    }
    if (!mouse)
        mouse = std::make_shared<SimKx860Mouse>(mousePid);
    auto receiver = std::make_shared<SimKx860Receiver>(pid, mouse, layout);
    // As a real one: a pairing ends only when the mouse is switched to
    // pairing (SimControl's "pair"), else the host's time-out ends it.
    receiver->setWorkModeQueriesUntilPaired(-1);
    return receiver;
}

std::shared_ptr<SimHidDevice> makeKx810Mouse(USHORT productId, SimKx860InputLayout,
                                             const DeviceList&)
{
    const USHORT pid = productId ? productId : SimKx810Mouse::kDefaultProductId;
    if (!SimKx810Mouse::isMouseProductId(pid))
        return nullptr;
    return std::make_shared<SimKx810Mouse>(pid);
}

std::shared_ptr<SimHidDevice> makeKx530Mouse(USHORT productId, SimKx860InputLayout,
                                             const DeviceList&)
{
    const USHORT pid = productId ? productId : SimKx810Mouse::kKx530ProductId;
    if (pid != SimKx810Mouse::kKx530ProductId)
        return nullptr;
    return std::make_shared<SimKx810Mouse>(pid);
}

// A device under a mouse's ids (default 4130; any of the maker's mice) that
// does not speak its protocol: without a vendor collection, or with one
// whose reports are not the protocol's size.
std::shared_ptr<SimHidDevice> makeLookalike(USHORT productId, SimLookalikeDevice::Kind kind)
{
    const USHORT pid = productId ? productId : SimKx860Mouse::kDefaultProductId;
    if (!SimKx860Mouse::isMouseProductId(pid) && !SimKx810Mouse::isMouseProductId(pid))
        return nullptr;
    return std::make_shared<SimLookalikeDevice>(SimKx860Mouse::kVendorId, pid, kind,
                                                SimKx810Mouse::isMouseProductId(pid));
}

std::shared_ptr<SimHidDevice> makeNoVendorLookalike(USHORT productId, SimKx860InputLayout,
                                                    const DeviceList&)
{
    return makeLookalike(productId, SimLookalikeDevice::Kind::NoVendorCollection);
}

std::shared_ptr<SimHidDevice> makeWrongSizeLookalike(USHORT productId, SimKx860InputLayout,
                                                     const DeviceList&)
{
    return makeLookalike(productId, SimLookalikeDevice::Kind::WrongReportSizes);
}

// One row a kind.
const SimDeviceKind kCatalog[] = {
    {"kx860", makeKx860Mouse},
    {"kx860-receiver", makeKx860Receiver},
    {"kx810", makeKx810Mouse},
    {"kx530", makeKx530Mouse},
    {"kx860-bootloader", makeKx860BootLoader},
    {"lookalike", makeNoVendorLookalike},
    {"lookalike-wrongsize", makeWrongSizeLookalike},
};

// The word of any entry for a device that stops answering: every read of an
// answer blocks for the kernel's time of a request and fails
// (SimHidDevice::stall).
bool isStalledWord(const QString& word)
{
    return word.compare(QLatin1String("stalled"), Qt::CaseInsensitive) == 0;
}

class CatalogKinds final : public SimDeviceKinds
{
public:
    DeviceList createDevices(const QString& list, bool* allKnown,
                             const DeviceList& already) const override
    {
        return SimDeviceCatalog::createDevices(list, allKnown, already);
    }
    bool namesNoDevice(const QString& list) const override
    {
        return SimDeviceCatalog::namesNoDevice(list);
    }
    bool execute(const QString& line, QString* message) const override
    {
        return SimControl::execute(line, message);
    }
};

// The rows added after the table's (addKind).
std::mutex& addedKindsLock()
{
    static std::mutex lock;
    return lock;
}

QList<SimDeviceKind>& addedKinds()
{
    static QList<SimDeviceKind> kinds;
    return kinds;
}

QList<SimDeviceKind> allKinds()
{
    QList<SimDeviceKind> kinds;
    for (const SimDeviceKind& kind : kCatalog)
        kinds << kind;
    const std::lock_guard<std::mutex> lock(addedKindsLock());
    return kinds + addedKinds();
}

bool findKind(const QString& name, SimDeviceKind* found)
{
    for (const SimDeviceKind& kind : allKinds()) {
        if (name == QLatin1String(kind.name)) {
            *found = kind;
            return true;
        }
    }
    return false;
}
} // namespace

QList<std::shared_ptr<SimHidDevice>>
SimDeviceCatalog::createDevices(const QString& list, bool* allKnown, const DeviceList& already)
{
    DeviceList created;
    DeviceList present = already;
    bool known = true;
    const QStringList entries =
        list.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        SimKx860InputLayout layout = SimKx860Layout::defaultLayout();
        if (SimKx860Layout::fromWord(entry, &layout))
            continue; // a default layout alone, read by defaultLayout()
        const QStringList fields = entry.split(QLatin1Char(':'));
        const QString name = fields.first().trimmed().toLower();
        // Each field after the name is a layout word, the product id (the
        // field that reads as a hex number) or a word for the device.
        bool fieldsOk = true;
        QStringList words;
        USHORT pid = 0;
        for (int i = 1; i < fields.size(); ++i) {
            const QString field = fields.at(i).trimmed();
            if (field.isEmpty() || SimKx860Layout::fromWord(field, &layout))
                continue;
            bool ok = false;
            const USHORT number = USHORT(field.toUInt(&ok, 16));
            if (ok)
                pid = number;
            else
                words << field;
        }
        SimDeviceKind kind{};
        std::shared_ptr<SimHidDevice> device =
            (findKind(name, &kind) && fieldsOk) ? kind.make(pid, layout, present) : nullptr;
        for (const QString& word : words) {
            if (device && isStalledWord(word))
                device->stall();
            else
                fieldsOk = device && device->takeEntryWord(word) && fieldsOk;
        }
        if (!device || !fieldsOk) {
            known = false;
            continue;
        }
        created << device;
        present << device;
    }
    if (allKnown)
        *allKnown = known;
    return created;
}

QString SimDeviceCatalog::nameOf(const SimHidDevice& device)
{
    return device.kindName();
}

USHORT SimDeviceCatalog::namedProductIdOf(const SimHidDevice& device)
{
    return device.namedProductId();
}

QString SimDeviceCatalog::keyOf(const SimHidDevice& device)
{
    return device.kindKey();
}

bool SimDeviceCatalog::matches(const SimHidDevice& device, const QString& entry)
{
    const QStringList fields = entry.trimmed().toLower().split(QLatin1Char(':'));
    if (fields.first() != nameOf(device))
        return false;
    // The product id is the field that reads as a hex number; the layout and
    // the other words do not choose a device.
    for (int i = 1; i < fields.size(); ++i) {
        bool ok = false;
        const uint pid = fields.at(i).toUInt(&ok, 16);
        if (ok)
            return pid == namedProductIdOf(device);
    }
    return true;
}

void SimDeviceCatalog::addKind(const SimDeviceKind& kind)
{
    if (names().contains(QString::fromLatin1(kind.name)))
        return;
    const std::lock_guard<std::mutex> lock(addedKindsLock());
    addedKinds() << kind;
}

QStringList SimDeviceCatalog::names()
{
    QStringList result;
    for (const SimDeviceKind& kind : allKinds())
        result << QString::fromLatin1(kind.name);
    return result;
}

bool SimDeviceCatalog::namesNoDevice(const QString& list)
{
    const QStringList entries =
        list.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    SimKx860InputLayout layout;
    for (const QString& entry : entries) {
        if (!SimKx860Layout::fromWord(entry, &layout))
            return false;
    }
    return !entries.isEmpty();
}

const SimDeviceKinds& SimDeviceCatalog::kinds()
{
    static const CatalogKinds kinds;
    return kinds;
}
