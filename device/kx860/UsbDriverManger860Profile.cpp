// The open's read of the current profile and the macro slots into the mirror,
// and the mirror's record written back whole.
#include "UsbDriverManger860.h"

#include "Kx860ReadCheck.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QThread>

BOOL UsbDriverManger860::GetProfileData()
{
    qCDebug(programLog) << metaObject()->className() << " GetProfileData currentThreadId"
                        << QThread::currentThreadId();
    // The mirror takes every piece the mouse answers. Until the whole read
    // has succeeded it counts as unread: nothing of it is written back or
    // saved, and the next change reads the mouse again first.
    setMirrorState(MirrorState::Unread);
    if (!m_driver)
        return false;
    if (!m_driver->GetProfileData(m_mirror.recordBytes())) {
        qCDebug(programLog) << "wwww";
        return false;
    }
    if (!Kx860ReadCheck::isRecord(m_mirror.record, mouseType())) {
        qCDebug(programLog) << "GetProfileData: the mouse answered with settings it cannot hold";
        return false;
    }
    // The buttons are reported from the record before the macro slots are
    // read (the left button's report reads the list-macro count).
    checkAllMouseButtonIsOriginalMouseButton();
    if (!macroSlots().readFromMouse())
        return false;
    setMirrorState(MirrorState::InStep);
    return true;
}

BOOL UsbDriverManger860::SetProfileData()
{
    return m_driver && m_driver->SetProfileData(m_mirror.recordBytes());
}

BOOL UsbDriverManger860::WriteProfileIntoMouse()
{
    // The mirror goes back only once it holds what the mouse holds, whole:
    // record, macro slots and list slots, as a load writes them.
    return runChange([&]() -> bool {
        return SetProfileData() && SetNormalMacroDataToMouse() && WriteListMacroSlots();
    });
}
