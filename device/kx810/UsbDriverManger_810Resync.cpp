// Bringing the mirror back in step after a fault: a failed change undone in the
// mirror, and a load's writes, written again whole before the next change.
#include "UsbDriverManger_810.h"

#include "ProgramLog.h"

#include <QDebug>

using T = Kx810ButtonTable;

void UsbDriverManger_810::changeFailed(bool written)
{
    // A change is made in the mirror first: one the mouse did not take goes
    // again, so that no later change writes it. The mouse may still hold
    // it (a write whose confirmation failed): the next change writes the
    // mirror's record again first.
    setMirror(m_onMouse);
    if (written)
        m_rewriteMacros = false; // a macro write is one report: it went in whole or not at all
    USBDriverManger::changeFailed(written);
}

bool UsbDriverManger_810::writeAllMacros()
{
    for (int i = 0; i < kMacroCount; ++i) {
        const bool written = m_driver && m_driver->SetMacroStruct(m_macros[i], T::mirrorAddress(i));
        qCDebug(programLog) << "????" << written;
        if (!written)
            return false;
    }
    return true;
}

bool UsbDriverManger_810::writeLoad(bool withMacros)
{
    m_rewriteMacros = withMacros;
    setMirrorState(MirrorState::Unwritten);
    // The profile goes with the mouse's own model data, from a read; a load
    // before any good read reads the mouse first, keeping the load.
    if (!m_profileRead) {
        const Kx810Configuration load = mirror();
        const bool read = m_opened && GetProfileData();
        setMirror(load);
        setMirrorState(MirrorState::Unwritten);
        if (!read)
            return false;
    }
    if (withMacros && (!m_opened || !writeAllMacros()))
        return false; // part of the macros went in: the next change writes the load again
    // A picture a cut change or load left to send goes after the profile,
    // as a picture change sends it.
    if (!writeProfile() || !writePendingPicture())
        return false;
    m_onMouse = mirror();
    if (withMacros)
        m_macrosInDoubt.clear();
    setMirrorState(MirrorState::InStep);
    return true;
}

bool UsbDriverManger_810::rewriteMirror()
{
    return m_rewriteMacros || m_macrosInDoubt.isEmpty() ? writeLoad(m_rewriteMacros)
                                                        : writeWhatIsInDoubt();
}

bool UsbDriverManger_810::writeWhatIsInDoubt()
{
    // A macro write is one report, confirmed apart from the profile: the
    // blocks that failed go again as the mirror holds them, and the profile
    // only when its own write failed too.
    while (!m_macrosInDoubt.isEmpty()) {
        const BYTE address = m_macrosInDoubt.first();
        const MacroData_Vortane& macro = m_macros[T::mirrorIndex(address)];
        if (!m_opened || !m_driver || !m_driver->SetMacroStruct(macro, address))
            return false;
        m_onMouse.macros[T::mirrorIndex(address)] = macro;
        m_macrosInDoubt.removeFirst();
    }
    if ((m_profileInDoubt || pictureToWrite() > 0) && !writeLoad(false))
        return false;
    return true;
}
