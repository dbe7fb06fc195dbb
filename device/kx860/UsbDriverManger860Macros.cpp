// Macros: a macro file converted for the mouse and written to a button's slot
// or to the list slots.
#include "UsbDriverManger860.h"

#include "ButtonChangeType.h"
#include "Kx860MacroEncoder.h"
#include "ProgramLog.h"
#include "USBDriver860.h"
#include "WarningType.h"

#include <QDebug>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace {
constexpr int kFirstListBlock = Kx860MacroSlots::kFirstListBlock; // mirror blocks 11..13
} // namespace

void UsbDriverManger860::ClearSingleMacroData(int i)
{
    if (!macroSlots().clearButtonSlot(i))
        qCDebug(programLog) << "ClearSingleMacroData: slot" << i << "not cleared";
}

void UsbDriverManger860::ClearListMacroData()
{
    if (!macroSlots().clearListSlots())
        qCDebug(programLog) << "ClearListMacroData: not every list slot cleared";
}

bool UsbDriverManger860::convertMacroFile(const QString& path, Kx860StandardMacro& macro,
                                          MacroData_Talvo& block) const
{
    const std::optional<Kx860StandardMacro> standard =
        Kx860MacroEncoder::JsonMacroToStandard(*m_jsonHandle, path);
    if (!standard) {
        qCDebug(programLog) << "WriteSingleMacro macro";
        return false;
    }
    macro = *standard;
    if (!USBDriver860::StandardToHardware(macro, block)) {
        qCDebug(programLog) << "StandardToHardware failed" << path;
        return false;
    }
    return true;
}

ChangeResult UsbDriverManger860::slot_WriteSingleMacro(int button, QString path)
{
    return runRuledChange([&] { return onlyLeftClickRefusal(button); },
                          [&]() -> bool { return writeSingleMacro(button, path); });
}

bool UsbDriverManger860::writeSingleMacro(int button, const QString& path)
{
    qCDebug(programLog) << "slot_WriteSingleMacro" << m_jsonHandle->getName(path);
    // Another button number has no macro slot of its own.
    if (entryOfButton(button) < 0 || !m_driver)
        return false;
    const int macroType = m_jsonHandle->getMacroType(path);
    qCDebug(programLog) << "WriteSingleMacro" << path;
    // Converted into a block of its own: a macro that cannot be converted
    // leaves mirror, mouse and file as they were.
    Kx860StandardMacro macro;
    auto converted = std::make_unique<MacroData_Talvo>();
    if (!convertMacroFile(path, macro, *converted))
        return false;
    const int i = MacroIndexOfButton(button);
    qCDebug(programLog) << " WriteSingleMacro macro index id:" << i;
    if (!m_driver->WriteMacro(i, macro, false))
        return false;
    macroSlots().put(i, *converted);
    qCDebug(programLog) << "fill macro";
    return changeButtonToMacro(button, i, macroType, 1);
}

ChangeResult UsbDriverManger860::WriteListMacro(QStringList macroList)
{
    // A list that did not go in whole leaves the mirror as it was before it
    // (the list the configuration holds), which the next change writes into
    // the mouse again first; nothing of it is saved. The mirror before it
    // is taken once it is in step (a read may come first). A list of one
    // is the left button's single macro, under its rule.
    std::unique_ptr<TalvoConfigImage> before;
    const ChangeResult result = runRuledChange(
        [&] {
            return macroList.size() == 1 ? onlyLeftClickRefusal(Kx860ButtonLayout::kLeftButton)
                                         : 0;
        },
        [&]() -> bool {
            before = std::make_unique<TalvoConfigImage>(m_mirror);
            return writeListMacro(macroList);
        });
    if (result.failed() && before)
        m_mirror = *before;
    return result;
}

bool UsbDriverManger860::writeListMacro(const QStringList& macroList)
{
    qCDebug(programLog) << metaObject()->className() << "::WriteListMacro macroListLength"
                        << macroList.size();
    if (macroList.size() == 1)
        return writeSingleMacro(Kx860ButtonLayout::kLeftButton, macroList.first());
    if (!m_driver)
        return false;
    const QStringList paths = macroList.mid(0, Kx860MacroSlots::kListSlots);
    // Every macro is converted before anything changes: one that cannot be
    // leaves the list on the mouse as it was.
    QVector<Kx860StandardMacro> macros(paths.size());
    std::vector<MacroData_Talvo> blocks(size_t(paths.size()));
    for (int k = 0; k < paths.size(); ++k) {
        qCDebug(programLog) << "WriteListMacroPath" << paths[k];
        qCDebug(programLog) << "slot_WriteSingleMacromacroType"
                            << m_jsonHandle->getMacroType(paths[k]);
        if (!convertMacroFile(paths[k], macros[k], blocks[size_t(k)]))
            return false;
    }
    setSavesDeferred(true);
    const bool leftButtonPlain = PrivateChangeButton(Kx860ButtonLayout::kLeftButton,
                                                     m_layout.offset(0),
                                                     &m_layout.factoryCode(slotOfEntry(0)), 0, 0,
                                                     MouseButtonChangeToOriginal, 1);
    setSavesDeferred(false);
    if (!leftButtonPlain)
        return false;
    if (!macroSlots().clearListSlots())
        return false;
    int written = 0;
    for (int k = 0; k < paths.size(); ++k) {
        qCDebug(programLog) << metaObject()->className() << "::WriteListMacro macroId "
                            << kFirstListBlock + k;
        qCDebug(programLog) << "macro id:" << k;
        // Slots are filled in order, so the count names only slots that hold a macro.
        if (!m_driver->WriteMacro(k, macros[k], true))
            break;
        macroSlots().put(kFirstListBlock + k, blocks[size_t(k)]);
        ++written;
    }
    qCDebug(programLog) << "WriteListMacro" << written;
    // Only a whole list is saved as written.
    if (written != paths.size() || !setListMacroCount(written) || !SetGunFireMode(0, 1))
        return false;
    return saveChangeIntoCurrentConfiguration();
}

bool UsbDriverManger860::SetNormalMacroDataToMouse()
{
    return macroSlots().writeButtonSlots();
}

bool UsbDriverManger860::WriteListMacroSlots()
{
    return macroSlots().writeListSlots();
}
