// Bringing the mirror back in step after a fault: a load's writes, written
// again whole before the next change.
#include "UsbDriverManger860.h"

bool UsbDriverManger860::readBeforeLoad()
{
    // The settings copy a load writes is the mouse's current profile, which
    // only a read tells: a mouse whose reads all failed so far (a receiver
    // whose mouse has just been paired) is read first, or the load would
    // land in another copy than the one the mouse works on.
    return mirrorState() != MirrorState::Unread || GetProfileData();
}

bool UsbDriverManger860::writeLoad(bool withMacros)
{
    // Every write is tried; the answer says whether the mouse took them all.
    bool ok = SetProfileData();
    if (withMacros) {
        ok = SetNormalMacroDataToMouse() && ok;
        ok = WriteListMacroSlots() && ok;
    }
    // The screen picture last, as a switch writes it: a load is whole only
    // with it.
    ok = writePendingPicture() && ok;
    // A load that did not go in whole leaves the mouse holding part of it:
    // the next change writes it again first.
    m_rewriteMacros = withMacros;
    setMirrorState(ok ? MirrorState::InStep : MirrorState::Unwritten);
    return ok;
}

bool UsbDriverManger860::rewriteMirror()
{
    return writeLoad(m_rewriteMacros);
}

void UsbDriverManger860::changeFailed(bool written)
{
    // The mirror was changed only by the steps the mouse took, and those
    // steps are what a failed change may leave behind: the whole record and
    // the macro slots go back before the next change.
    if (written)
        m_rewriteMacros = true;
    USBDriverManger::changeFailed(written);
}

