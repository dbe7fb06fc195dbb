// The pages shown what the mouse holds: every page filled from the manager's
// answers, and the values and buttons the mirror holds shown without a read.
// Calls DCDataHandle.cpp only; the open and the requests use it.
#include "DCDataHandle.h"

#include "CpiStageMapping.h"
#include "ProgramLog.h"

#include <QDebug>

namespace {
constexpr int kCpiStageCount = 7;
} // namespace

void DCDataHandle::refreshAllPages()
{
    setCPIValueOnPage();
    setUsbReportRateOnPage();
    setLightParameterOnPage();
    setMouseButtonOnPage();
}

void DCDataHandle::setCPIValueOnPage()
{
    if (!m_manager)
        return;
    DWORD cpi[kCpiStageCount] = {};
    if (!deviceAnswer(m_manager->GetCPIStageMatrix(cpi, m_dwMode))) {
        qCDebug(programLog) << "DCDataHandle setDPIValueOnPage false";
        emit sig_CpiListUnreadOnPage();
        return;
    }
    QList<DWORD> list;
    for (DWORD value : cpi)
        list << value;
    showCpiStages(list);
    qCDebug(programLog) << "DCDataHandle setDPIValueOnPage" << list;
}

void DCDataHandle::showCpiStages(const QList<DWORD>& stages)
{
    recordCpiStages(mouseType(), matchingConfiguration(), stages);
    emit sig_SetCurrentCpiListValueOnPage(stages);
}

void DCDataHandle::setUsbReportRateOnPage()
{
    if (!m_manager)
        return;
    int rate = 0;
    if (deviceAnswer(m_manager->GetUsbReportRate(&rate, m_dwMode)))
        emit sig_SetCurrentReportRate(rate);
    else
        emit sig_ReportRateUnreadOnPage();
}

void DCDataHandle::setLightParameterOnPage()
{
    if (!m_manager)
        return;
    const LoadingCover cover(this);
    // A light record the mouse did not give is not shown as if it had.
    LightColorParam read = m_lightParameters;
    if (deviceAnswer(m_manager->GetLightParameter(&read, m_dwMode))) {
        m_lightParameters = read;
        emit sig_SetLightParameterOnPage(m_lightParameters);
    } else {
        emit sig_LightParameterUnreadOnPage();
    }
}

void DCDataHandle::slot_ReadLightParameter()
{
    setLightParameterOnPage();
}

void DCDataHandle::setMouseButtonOnPage()
{
    if (!m_manager)
        return;
    const LoadingCover cover(this);
    m_manager->checkAllMouseButtonIsOriginalMouseButton();
}

void DCDataHandle::keepMirroredPageValues()
{
    if (m_loadUnfinished)
        return;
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
    showCpiStages(stages);
    emit sig_SetCurrentReportRate(values.reportRate);
    m_lightParameters = values.light;
    emit sig_SetLightParameterOnPage(m_lightParameters);
    return true;
}

void DCDataHandle::showMirroredButtons()
{
    // An unread mirror may hold part of a failed read: its buttons are not
    // shown.
    if (m_manager->mirrorState() != USBDriverManger::MirrorState::Unread && !m_loadUnfinished)
        m_manager->checkAllMouseButtonIsOriginalMouseButton();
}
