/*
 * Chooses between the hidraw and the simulated backend and offers the rest of the program one
 * listing, one way to open a path and one set of change sources. The mode, read from the
 * environment on first use unless setMode came before, decides which backends are listed and
 * watched. Listings go through one cache per backend, and open() looks a path up in the current
 * listing before it asks the backend for a connection. The backends, caches and mode are
 * function-local statics shared by all callers.
 */
#include "HidSystem.h"

#include "HidListingCache.h"
#include "HidTrace.h"
#include "HidrawBackend.h"
#include "SimDeviceCatalog.h"
#include "SimHidBackend.h"
#include "SimHidBus.h"

#include <QRegularExpression>
#include <mutex>

namespace {
struct SupportedDevice
{
    USHORT vendorId;
    int productId; // -1: any product of the vendor
};
// Besides answering isSupportedDevice, this table decides in Auto mode whether simulated devices
// are listed.
const SupportedDevice kSupportedDevices[] = {{0x3F7C, -1}, {0x0603, 0x1022}};

// The flag chosen tells a mode that is Real because nothing was chosen yet from one that was set
// to Real; the mutex guards both fields.
struct ModeState
{
    std::mutex mutex;
    bool chosen = false;
    HidBackendMode mode = HidBackendMode::Real;
};

ModeState& modeState()
{
    static ModeState s;
    return s;
}

HidrawBackend& hidraw()
{
    static HidrawBackend backend;
    return backend;
}

// The simulated bus knows no family of device: the catalog makes them.
void handTheBusItsKinds()
{
    SimHidBus::instance().setDeviceKinds(&SimDeviceCatalog::kinds());
}

SimHidBackend& simulated()
{
    // Built on the first call, so a run that never needs the simulation does not create it. The
    // kinds are handed over before any caller gets the backend.
    static SimHidBackend backend;
    handTheBusItsKinds();
    return backend;
}

QList<HidDeviceInfo> hidrawListing(quint64* listingId)
{
    // Each backend needs its own cache, because a cache compares one fingerprint with the last;
    // shared, the two would keep displacing each other's listing.
    static HidListingCache cache;
    return cache.listOf(hidraw(), listingId);
}

QList<HidDeviceInfo> simulatedListing(quint64* listingId)
{
    static HidListingCache cache;
    return cache.listOf(simulated(), listingId);
}

HidBackend* backendNamed(const QString& name)
{
    // The simulated backend is not even created when the hidraw name matches. The pointer returned
    // refers to a static and must not be deleted.
    if (name == hidraw().name())
        return &hidraw();
    if (name == simulated().name())
        return &simulated();
    return nullptr;
}

bool containsSupported(const QList<HidDeviceInfo>& list)
{
    for (const HidDeviceInfo& info : list) {
        if (HidSystem::isSupportedDevice(info))
            return true;
    }
    return false;
}

// The ids in a path, for the trace of an open that found nothing.
void idsFromPath(const QString& path, USHORT* vendorId, USHORT* productId)
{
    // A path without both ids gives 0 and 0; "VID_3F7C&PID_4130" gives 0x3F7C and 0x4130.
    static const QRegularExpression ids(QStringLiteral("VID_([0-9A-F]{4})&PID_([0-9A-F]{4})"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = ids.match(path);
    *vendorId = m.hasMatch() ? USHORT(m.captured(1).toUInt(nullptr, 16)) : 0;
    *productId = m.hasMatch() ? USHORT(m.captured(2).toUInt(nullptr, 16)) : 0;
}
} // namespace

HidBackendMode HidSystem::modeFromSetting(const QString& value)
{
    // Spaces around the value and its case do not matter, so " Sim " selects Sim. An unset
    // variable, an empty one or an unknown word gives Real.
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("sim"))
        return HidBackendMode::Sim;
    if (v == QLatin1String("auto"))
        return HidBackendMode::Auto;
    return HidBackendMode::Real;
}

HidBackendMode HidSystem::mode()
{
    ModeState& s = modeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.chosen) {
        // The environment is read at most once; later changes to the variable have no effect.
        s.chosen = true;
        s.mode = modeFromSetting(qEnvironmentVariable("QZR07_HID"));
    }
    return s.mode;
}

void HidSystem::setMode(HidBackendMode mode)
{
    ModeState& s = modeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Marks the mode as chosen so that a later mode() does not replace it with the environment's.
    s.chosen = true;
    s.mode = mode;
    handTheBusItsKinds();
}

bool HidSystem::isAvailable()
{
    // Sim does without hidraw; Auto needs it just as Real does, since it lists the real devices
    // first.
    return mode() == HidBackendMode::Sim || HidrawBackend::initialise();
}

bool HidSystem::isSupportedDevice(const HidDeviceInfo& info)
{
    for (const SupportedDevice& d : kSupportedDevices) {
        // A negative product is a wildcard: 0x3F7C matches with any product, 0x0603 only with
        // 0x1022.
        if (info.vendorId == d.vendorId && (d.productId < 0 || info.productId == d.productId))
            return true;
    }
    return false;
}

QString HidSystem::nodeWithoutRights(USHORT vendorId, USHORT productId)
{
    for (const HidDeviceInfo& info : enumerate()) {
        // Simulated entries have no device node whose rights could be asked for. An empty result
        // means either that no such device is listed or that all its nodes may be opened.
        if (info.simulated || info.vendorId != vendorId || info.productId != productId)
            continue;
        const QString node = hidPathNode(info.path);
        if (!HidrawBackend::mayOpen(node))
            return node;
    }
    return QString();
}

QList<HidDeviceInfo> HidSystem::enumerate(quint64* listingId)
{
    quint64 real = 0;
    quint64 sim = 0;
    switch (mode()) {
    case HidBackendMode::Sim:
        return simulatedListing(listingId ? listingId : &sim);
    case HidBackendMode::Real:
        return hidrawListing(listingId ? listingId : &real);
    case HidBackendMode::Auto:
        break;
    }
    // Auto lists the simulated devices only while no supported real one is present; other real
    // devices stay in the list beside them. For the combined number, real 3 and sim 5 give (3 <<
    // 32) ^ 5 = 12884901893.
    QList<HidDeviceInfo> list = hidrawListing(&real);
    if (!containsSupported(list))
        list += simulatedListing(&sim); // sim stays 0 without it
    // The pair tells whether either listing was made anew; with the real
    // backend's number (never 0) in the upper half it is never the number of
    // a single backend's listing.
    if (listingId)
        *listingId = (real << 32) ^ sim;
    return list;
}

std::vector<std::unique_ptr<HidChangeSource>> HidSystem::watchChanges()
{
    std::vector<HidBackend*> backends;
    // Auto watches both backends even while the simulated devices are left out of the listing, as
    // unplugging the real device brings them back in.
    const HidBackendMode listed = mode();
    if (listed != HidBackendMode::Sim)
        backends.push_back(&hidraw());
    if (listed != HidBackendMode::Real)
        backends.push_back(&simulated());
    std::vector<std::unique_ptr<HidChangeSource>> sources;
    for (HidBackend* backend : backends) {
        std::unique_ptr<HidChangeSource> source = backend->watchChanges();
        // All or nothing: one backend without a source gives an empty result, since a partial one
        // would hide that this backend's changes go unreported. The sources gathered so far are
        // destroyed.
        if (!source)
            return {};
        sources.push_back(std::move(source));
    }
    return sources;
}

std::unique_ptr<HidHandle> HidSystem::open(const QString& path, HidAccess access, HidError* error)
{
    // Stands when the prefix is unknown or the path is not listed; connect() may replace it with
    // its own reason.
    HidError failure = HidError::NotFound;
    HidBackend* backend = backendNamed(hidPathBackend(path));
    if (backend) {
        // The current mode decides what is listed, so a "sim" path is not found in Real mode even
        // though its backend exists.
        for (const HidDeviceInfo& info : enumerate()) {
            if (info.path != path)
                continue;
            // A probe succeeds once the path is listed; the backend is not asked to connect, so
            // success says nothing about access rights.
            if (access == HidAccess::Probe) {
                if (error)
                    *error = HidError::None;
                return std::make_unique<HidHandle>(info, access, nullptr);
            }
            std::unique_ptr<HidConnection> connection = backend->connect(info, access, &failure);
            if (connection) {
                if (error)
                    *error = HidError::None;
                return std::make_unique<HidHandle>(info, access, std::move(connection));
            }
            break;
        }
    }
    // Only a failure is traced here, as HidHandle's constructor traces the success. The ids come
    // from the path because there may be no entry to take them from.
    USHORT vendorId = 0;
    USHORT productId = 0;
    idsFromPath(path, &vendorId, &productId);
    HidTrace::record(HidTraceDirection::HostToDevice, vendorId, productId, "open", false);
    if (error)
        *error = failure;
    return nullptr;
}
