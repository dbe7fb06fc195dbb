// The pages' changes of the settings, buttons, macros and the screen, each run
// with the loading cover shown; the manager brings the mirror in step first.
// Calls Pages and DCDataHandle.cpp.
#include "DCDataHandle.h"

#include "CpiStageMapping.h"
#include "CurrentGearConfig.h"
#include "MacroAssignments.h"
#include "MouseButtonNumber.h"
#include "ProgramLog.h"
#include "WarningType.h"

#include <QDebug>

namespace {
// The stages the mouse holds now with the user's edit: each stage the page
// sent as it was shown keeps the mouse's value; a stage the user changed
// takes the page's.
QList<DWORD> stagesWithEdit(const QList<DWORD>& sent, const DWORD (&shown)[7],
                            const DWORD (&now)[7])
{
    QList<DWORD> stages;
    for (int i = 0; i < 7; ++i) {
        const DWORD page = i < sent.size() ? sent.at(i) : 0;
        stages << (page != shown[i] ? page : now[i]);
    }
    return stages;
}

// The mouse keeps a copy of a macro, not its file: the link, recorded once
// the mouse took the button's new function, lets the button's line name
// the macro and the macro page see who plays it. No macros: the link is
// forgotten.
void recordButtonMacros(int mouseType, int config, int button, const QStringList& paths)
{
    if (config >= 1 && !MacroAssignments::setMacros(mouseType, config, button, paths))
        qWarning() << "The macro assignments could not be recorded";
}
} // namespace

template <typename Operation> void DCDataHandle::runSetting(Operation operation)
{
    if (!m_manager) {
        qCDebug(programLog) << "DCDataHandle: no device open, request dropped";
        return;
    }
    const LoadingCover cover(this);
    // The manager brings the mirror in step before it changes the mouse
    // (runChange); what that took tells what the pages need.
    const USBDriverManger::MirrorSteps before = m_manager->mirrorSteps();
    const ChangeResult result = operation();
    const USBDriverManger::MirrorSteps steps = m_manager->mirrorSteps().since(before);
    mirrorStepsTaken(steps);
    if (result.done()) {
        // After the mirror was brought in step the pages were last shown
        // what the mouse held before the change (by the read that did it,
        // or before the work cut part-way was written again): they now show
        // the change.
        if (steps.reads || steps.rewrites)
            refreshAllPages();
        keepMirroredPageValues();
    } else {
        // The page goes back to what the mouse holds, which is what the
        // mirror holds after a change the mouse did not take or a rule
        // refused; the buttons too (a macro or a list it did not take).
        showMirrorOnPages();
        showMirroredButtons();
    }
    mirrorAnswer(result, steps);
}

void DCDataHandle::slot_setCPIListValueOnMouse(QList<DWORD> dwordList)
{
    runSetting([&] {
        // The page sends every stage: those it was shown, with the user's
        // edit. Where bringing the mirror in step first read the mouse or
        // wrote an unfinished switch in again, the mouse holds other stages
        // than those shown: only the edit goes onto them.
        const std::optional<USBDriverManger::MirroredPageValues> shown = m_shownMirror;
        const USBDriverManger::MirrorSteps before = m_manager->mirrorSteps();
        if (!m_manager->BringMirrorInStep())
            return false;
        const USBDriverManger::MirrorSteps steps = m_manager->mirrorSteps().since(before);
        USBDriverManger::MirroredPageValues now;
        if (shown && (steps.reads || steps.rewrites) && m_manager->mirroredPageValues(&now))
            dwordList = stagesWithEdit(dwordList, shown->cpi, now.cpi);
        const bool ok = m_manager->SetCPIListValue(dwordList, m_dwMode);
        if (ok) {
            recordCpiRows(mouseType(), matchingConfiguration(), dwordList);
            qCDebug(programLog) << "slot_setDPIValueOnMouse is True";
        } else {
            qCDebug(programLog) << "slot_setDPIValueOnMouse is False";
        }
        qCDebug(programLog) << "slot_setCPIListValueOnMouse" << dwordList;
        return ok;
    });
}

void DCDataHandle::slot_ChangeUsbReportRate(int value)
{
    runSetting([&] { return m_manager->SetUsbReportRate(value, m_dwMode); });
}

void DCDataHandle::slot_SetMouseColor(bool isWheelLightChange, QList<COLORREF> colorList)
{
    qCDebug(programLog) << "slot_SetMouseColor";
    runSetting([&] { return m_manager->SetMouseColor(isWheelLightChange, colorList, m_dwMode); });
}

void DCDataHandle::slot_setMouseLightMode(bool isWheelLightChange, int value)
{
    runSetting([&] { return m_manager->SetMouseLightMode(isWheelLightChange, value, m_dwMode); });
}

void DCDataHandle::slot_MouseContinueLightDegree(bool isWheelLightChange, int value)
{
    runSetting([&] {
        return m_manager->slot_MouseContinueLightDegree(isWheelLightChange, value, m_dwMode);
    });
}

void DCDataHandle::slot_MouseBreathSpeed(bool isWheelLightChange, int value)
{
    runSetting([&] { return m_manager->SetMouseBreathSpeed(isWheelLightChange, value, m_dwMode); });
}

void DCDataHandle::slot_ChangeButtonToKey(int button, uint vkCode, int modifyKey, int changeType)
{
    runSetting([&] {
        const ChangeResult result =
            m_manager->SetChangeButtonToKey(button, vkCode, modifyKey, changeType, m_dwMode);
        if (result.done())
            recordButtonMacros(mouseType(), matchingConfiguration(), button, {});
        else
            qCDebug(programLog) << "slot_ChangeButtonToKey not done";
        return result;
    });
}

void DCDataHandle::slot_WriteSingleMacro(int button, QString path)
{
    runSetting([&] {
        const ChangeResult result = m_manager->slot_WriteSingleMacro(button, path);
        if (result.done())
            recordButtonMacros(mouseType(), matchingConfiguration(), button, {path});
        return result;
    });
}

void DCDataHandle::slot_WriteListMacro(QStringList macroList)
{
    if (!m_manager)
        return;
    const LoadingCover cover(this);
    bool written = false;
    // A list the mouse did not take whole warns and the page goes back to
    // what the mouse holds (runSetting); only a whole list is announced.
    runSetting([&] {
        const ChangeResult result = m_manager->WriteListMacro(macroList);
        // Refused to keep the only left click: its notice, nothing written.
        written = result.done();
        if (written)
            recordButtonMacros(mouseType(), matchingConfiguration(), LeftKeyButton, macroList);
        return result;
    });
    if (written)
        emit sig_ShowWarningDialog(Warning::MacroListWritten);
}

void DCDataHandle::slot_WriteChangedMacroIntoButtons(QString path)
{
    if (!m_manager)
        return;
    // The links of the buttons to their macro files, recorded as the key
    // dialog put each macro on its button.
    const int type = mouseType();
    const int current = configNumber();
    QVector<USBDriverManger::ButtonMacros> buttons;
    for (const MacroAssignments::Use& use : MacroAssignments::usesOf(type, path)) {
        if (use.configNumber == current)
            buttons.append({use.button, MacroAssignments::macrosOf(type, current, use.button)});
    }
    if (buttons.isEmpty())
        return;
    runSetting([&] { return m_manager->WriteMacrosOfButtons(buttons); });
}

void DCDataHandle::slot_OLEDScreenpParameter(int behaviour)
{
    runSetting([&] { return m_manager->SetOLEDScreenBehaviour(behaviour); });
}

void DCDataHandle::slot_SetOLEDScreenLightIntensity(int intensity)
{
    runSetting([&] { return m_manager->SetOLEDScreenLightIntensity(intensity); });
    refreshScreenLightIntensity();
    // The screen dialog's slider shows what the mouse holds now.
    if (m_manager)
        emit sig_ScreenLightIntensity(m_screenLightIntensity);
}

void DCDataHandle::slot_WriteImageToMouse(QString configNumber)
{
    runSetting(
        [&] { return m_manager->slot_WriteImageToMouse(mouseType(), configNumber, 0, 1); });
}

void DCDataHandle::slot_ChangeButtonToMacro(int macroType, int button, uint)
{
    runSetting([&] { return m_manager->SetChangeButtonToMacro(button, 0, macroType); });
}

void DCDataHandle::slotSetMouseSilentHeigh(int value)
{
    // Through the same in-step check as every change: never written before
    // a good read.
    runSetting([&] { return m_manager->SetSilentHeight(value, m_dwMode); });
}

void DCDataHandle::SetSilentHeightOnPage()
{
    int height = 0;
    if (m_manager)
        deviceAnswer(m_manager->GetSilentHeight(&height, m_dwMode));
}

bool DCDataHandle::ImageToByteArr(QImage, unsigned char*, int)
{
    return true;
}
