// Bringing the mirror back in step after a fault: a load's writes, written
// again whole before the next change.
#include "UsbDriverManger860.h"

bool UsbDriverManger860::writeLoad(bool withMacros)
{
    // Every write is tried; the answer says whether the mouse took them all.
    bool ok = SetProfileData();
    if (withMacros) {
        ok = SetNormalMacroDataToMouse() && ok;
        ok = WriteListMacroSlots() && ok;
    }
    // A load that did not go in whole leaves the mouse holding part of it:
    // the next change writes it again first.
    m_rewriteMacros = withMacros;
    setMirrorState(ok ? MirrorState::InStep : MirrorState::Unwritten);
    return ok;
}

bool UsbDriverManger860::writeMirrorAgain()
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

quint64 UsbDriverManger860::writesStarted() const
{
    return m_driver ? m_driver->writesStarted() : 0;
}
