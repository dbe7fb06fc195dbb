// The pages' changes of the settings, buttons, macros and the screen, each run
// with the mirror in step and the loading cover shown.
#include "DCDataHandle.h"

#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "MacroAssignments.h"
#include "ProgramLog.h"
#include "WarningType.h"

#include <QDebug>

bool DCDataHandle::mirrorInStep(bool* broughtInStep)
{
    using State = USBDriverManger::MirrorState;
    if (broughtInStep)
        *broughtInStep = false;
    const State state = m_manager->mirrorState();
    if (state == State::InStep)
        return true;
    if (state == State::Unread) {
        GetProfileFromMouse(); // warns itself when the read fails
        const bool read = m_manager && m_manager->mirrorState() == State::InStep;
        if (broughtInStep)
            *broughtInStep = read;
        return read;
    }
    if (!m_manager->BringMirrorInStep()) {
        warningReadOrWriteError();
        return false;
    }
    if (broughtInStep)
        *broughtInStep = true;
    return true;
}

void DCDataHandle::refreshPagesAfter(bool broughtInStep)
{
    // The pages were last shown the mouse before it was brought in step (or
    // by the read that did it, before the change): they now show what the
    // change left.
    if (broughtInStep && m_manager)
        refreshAllPages();
}

DCDataHandle::LoadingCover::LoadingCover(DCDataHandle* controller) : m_controller(controller)
{
    if (m_controller->m_coverDepth++ == 0)
        emit m_controller->sig_ShowLoadingDialog();
}

DCDataHandle::LoadingCover::~LoadingCover()
{
    if (--m_controller->m_coverDepth == 0)
        emit m_controller->sig_EndLoadingDialog();
}

bool DCDataHandle::deviceAnswer(bool ok)
{
    if (!ok)
        warningReadOrWriteError();
    return ok;
}

template <typename Operation> void DCDataHandle::runSetting(Operation operation)
{
    if (!m_manager) {
        qCDebug(programLog) << "DCDataHandle: no device open, request dropped";
        return;
    }
    const LoadingCover cover(this);
    bool broughtInStep = false;
    const bool inStep = mirrorInStep(&broughtInStep); // warns itself when it fails
    const bool done = inStep && operation();
    if (done) {
        // After the mirror was brought in step the pages were last shown
        // what the mouse held before the change: they now show the change.
        if (broughtInStep)
            refreshPagesAfter(broughtInStep);
        keepMirroredPageValues();
    } else {
        // The page goes back to what the mouse holds, which is what the
        // mirror holds after a refused change.
        showMirrorOnPages();
        // The buttons too (a macro or a list the mouse did not take).
        if (m_manager->mirrorState() != USBDriverManger::MirrorState::Unread)
            m_manager->checkAllMouseButtonIsOriginalMouseButton();
    }
    // The mirror's warning was given already when it could not be brought in step.
    if (inStep)
        deviceAnswer(done);
}

void DCDataHandle::keepMirroredPageValues()
{
    USBDriverManger::MirroredPageValues values;
    values.light = m_lightParameters;
    if (m_manager && m_manager->mirroredPageValues(&values))
        m_shownMirror = values;
}

bool DCDataHandle::showMirrorOnPages()
{
    keepMirroredPageValues();
    if (!m_shownMirror)
        return false;
    const USBDriverManger::MirroredPageValues& values = *m_shownMirror;
    QList<DWORD> stages;
    for (DWORD cpi : values.cpi)
        stages << cpi;
    emit sig_SetCurrentCpiListValueOnPage(stages);
    emit sig_SetCurrentReportRate(values.reportRate);
    m_lightParameters = values.light;
    emit sig_SetLightParameterOnPage(m_lightParameters);
    return true;
}

void DCDataHandle::slot_setCPIListValueOnMouse(QList<DWORD> dwordList)
{
    runSetting([&] {
        const bool ok = m_manager->SetCPIListValue(dwordList, m_dwMode);
        if (ok) {
            setGearEnableFromCpiList(dwordList);
            qCDebug(programLog) << "slot_setDPIValueOnMouse is True";
        } else {
            qCDebug(programLog) << "slot_setDPIValueOnMouse is False";
        }
        qCDebug(programLog) << "slot_setCPIListValueOnMouse" << dwordList;
        return ok;
    });
}

void DCDataHandle::setGearEnableFromCpiList(const QList<DWORD>& list)
{
    for (int i = 0; i < list.size() && i < GearHandle::kGearCount; ++i) {
        qCDebug(programLog) << "setGearHanlePositionEnable level value" << i << list.at(i);
        CurrentConfigObject.setGearEnable(CurrentMouseType, configNumber(), i, list.at(i) != 0);
    }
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
        const bool ok =
            m_manager->SetChangeButtonToKey(button, vkCode, modifyKey, changeType, m_dwMode);
        if (!ok)
            qCDebug(programLog) << "slot_ChangeButtonToKey failed";
        return ok;
    });
}

void DCDataHandle::slot_WriteSingleMacro(int button, QString path)
{
    runSetting([&] { return m_manager->slot_WriteSingleMacro(button, path); });
}

void DCDataHandle::slot_WriteListMacro(QStringList macroList)
{
    if (!m_manager)
        return;
    const LoadingCover cover(this);
    bool written = false;
    // A list the mouse did not take whole warns and the page goes back to
    // what the mouse holds (runSetting); only a whole list is announced.
    runSetting([&] { return written = m_manager->WriteListMacro(macroList); });
    if (written)
        emit sig_ShowWarningDialog(Warning::MacroListWritten);
}

void DCDataHandle::slot_WriteChangedMacroIntoButtons(QString path)
{
    if (!m_manager)
        return;
    // The links of the buttons to their macro files, recorded as the key
    // dialog put each macro on its button.
    const int type = CurrentMouseType;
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
}

void DCDataHandle::slot_WriteImageToMouse(QString configNumber)
{
    runSetting(
        [&] { return m_manager->slot_WriteImageToMouse(CurrentMouseType, configNumber, 0, 1); });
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
