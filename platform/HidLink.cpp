#include "HidLink.h"

#include "HidSystem.h"

bool HidLink::load()
{
    return HidSystem::isAvailable();
}

std::unique_ptr<HidHandle> HidLink::OpenHidDevice(USHORT usagePage, USHORT usage,
                                                  const QString& deviceId)
{
    const bool anyCollection = usagePage == 0 && usage == 0;
    for (const HidDeviceInfo& info : HidSystem::enumerate()) {
        if (!hidPathContainsId(info.path, deviceId))
            continue;
        if (!anyCollection && (info.usagePage != usagePage || info.usage != usage))
            continue;
        std::unique_ptr<HidHandle> handle = HidSystem::open(info.path, HidAccess::ReadWrite);
        if (handle)
            return handle;
    }
    return nullptr;
}

bool HidLink::GetInputReport(HidHandle* handle, BYTE* buffer, int length)
{
    return handle && handle->getInputReport(buffer, length);
}

bool HidLink::FindHidDevice(const QString& deviceId)
{
    for (const HidDeviceInfo& info : HidSystem::enumerate()) {
        if (hidPathContainsId(info.path, deviceId))
            return true;
    }
    return false;
}
