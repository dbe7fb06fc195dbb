// The open's read of the profile and the macros into the mirror, and the
// mirror's record written back into the profile.
#include "UsbDriverManger_810.h"

#include "Kx810ButtonCode.h"
#include "Kx810ReadCheck.h"
#include "MouseModels.h"
#include "ProgramLog.h"
#include "USBDriver_810.h"

#include <QDebug>
#include <cstring>

using R = MouseData_Vortane;
using T = Kx810ButtonTable;

namespace {
constexpr int kRecordInProfile = 242;
// Record bytes 122..125 that a KW640 always carries.
constexpr int kKw640FixedWord = 122;
constexpr DWORD kKw640FixedCode = Kx810ButtonCode::kKw640FixedCode;
} // namespace

BOOL UsbDriverManger_810::GetProfileData()
{
    // Everything is read into scratch copies first: a read that fails or is
    // answered with something the mouse cannot hold leaves the mirror as it
    // was, and nothing of it is shown or saved.
    BYTE profile[USBDriver_810::kProfileLength];
    std::memcpy(profile, m_profile, sizeof profile);
    Kx810Configuration read = mirror();
    // Until a whole read, the next change reads the mouse again first.
    setMirrorState(MirrorState::Unread);
    if (!m_driver || !m_driver->GetProfileData(profile) || !readMacrosFromMouse(read) ||
        !isPossibleRecord(profile)) {
        ++m_readErrors;
        qCDebug(programLog) << "Failure";
        return false;
    }
    qCDebug(programLog) << metaObject()->className() << "::GetProfileData" << profile[256];
    m_readErrors = 0;
    m_profileRead = true;
    std::memcpy(m_profile, profile, sizeof m_profile);
    std::memcpy(read.record.bytes, m_profile + kRecordInProfile, sizeof read.record.bytes);
    read.record.bytes[R::LogoColourClear2] = 0;
    setMirror(read);
    m_onMouse = read;
    m_macrosInDoubt.clear();
    m_profileInDoubt = false;
    // The mirror is what the mouse holds now: a picture a cut change left
    // to send is not the mouse's, and the match tells whose it is.
    setPictureToWrite(0);
    setSaveAfterRewrite(false);
    setMirrorState(MirrorState::InStep);
    qCDebug(programLog) << "Succseed";
    return true;
}

bool UsbDriverManger_810::isPossibleRecord(const BYTE* profile)
{
    MouseData_Vortane record;
    std::memcpy(record.bytes, profile + kRecordInProfile, sizeof record.bytes);
    const bool possible = Kx810ReadCheck::isRecord(
        record, mouseType(), [this](BYTE low, BYTE high) { return buildDPIValue(low, high); });
    if (!possible)
        qCDebug(programLog) << "GetProfileData: the mouse answered with a record it cannot hold";
    return possible;
}

bool UsbDriverManger_810::readMacrosFromMouse(Kx810Configuration& read) const
{
    for (int i = 0; i < kMacroCount; ++i) {
        MacroData_Vortane& macro = read.macros[i];
        macro.events.clear();
        switch (m_driver->readMacro(T::mirrorAddress(i), &macro)) {
        case USBDriver_810::MacroRead::Read:
            break;
        case USBDriver_810::MacroRead::Empty:
            macro.events.clear(); // no events; the repeat bytes stay
            break;
        case USBDriver_810::MacroRead::Failed:
            qCDebug(programLog) << "Error Macro Number" << i + 1;
            return false;
        }
    }
    return true;
}

BOOL UsbDriverManger_810::WriteProfileIntoMouse()
{
    // Written back only once the mirror holds what the mouse holds, whole:
    // its macros and its record, as a load writes them.
    return runChange([&]() -> bool { return writeLoad(true); });
}

bool UsbDriverManger_810::writeProfile()
{
    m_profile[0] = 1;
    if (isKW640(mouseType()))
        setWord(kKw640FixedWord, kKw640FixedCode);
    if (!m_opened || !m_driver)
        return false;
    if (!m_profileRead) {
        // The profile image holds the mouse's model data only after a read.
        qCDebug(programLog) << "WriteProfileIntoMouse: no profile read yet";
        return false;
    }
    std::memcpy(m_profile + kRecordInProfile, m_record.bytes, sizeof m_record.bytes);
    if (!m_driver->SetProfileData(m_profile)) {
        m_profileInDoubt = true;
        return false;
    }
    m_profileInDoubt = false;
    m_onMouse.record = m_record;
    return true;
}
