// The controller's page signals taken on the GUI thread, and each page's and
// dialog's rows with the controller.
#include "PageBindings.h"

#include "CloudSyncWidget.h"
#include "DCDataHandle.h"
#include "DrawDialog.h"
#include "KeySettingDialog.h"
#include "LightSettingWidget.h"
#include "LightingRules.h"
#include "LoadMessageDialog.h"
#include "MacroEditWidget.h"
#include "MainSettingWidget.h"
#include "StepQueue.h"
#include "SupportWidget.h"
#include "UpdateMouseDialog.h"
#include "WarningDialog.h"

#include <QMetaMethod>

// Each controller signal is passed on by a signal of the same name on this object, and the pages
// connect to that one instead of the controller. As this object is the receiver, Qt queues a
// signal emitted on another thread and repeats it on the thread this object lives in. The chain
// gives one place to run the waiting steps before a page sees a value.
PageBindings::PageBindings(DCDataHandle* controller, StepQueue* steps, QObject* parent)
    : QObject(parent), m_controller(controller), m_steps(steps)
{
    DCDataHandle* const c = controller;
    connect(c, &DCDataHandle::sig_SetCurrentCpiListValueOnPage, this,
            &PageBindings::sig_SetCurrentCpiListValueOnPage);
    connect(c, &DCDataHandle::sig_SetCurrentReportRate, this,
            &PageBindings::sig_SetCurrentReportRate);
    connect(c, &DCDataHandle::sig_SetLightParameterOnPage, this,
            &PageBindings::sig_SetLightParameterOnPage);
    connect(c, &DCDataHandle::sig_CpiListUnreadOnPage, this,
            &PageBindings::sig_CpiListUnreadOnPage);
    connect(c, &DCDataHandle::sig_ReportRateUnreadOnPage, this,
            &PageBindings::sig_ReportRateUnreadOnPage);
    connect(c, &DCDataHandle::sig_LightParameterUnreadOnPage, this,
            &PageBindings::sig_LightParameterUnreadOnPage);
    connect(c, &DCDataHandle::sig_VersionNumber, this, &PageBindings::sig_VersionNumber);
    connect(c, &DCDataHandle::sig_CurrentButtonIsOriginalButton, this,
            &PageBindings::sig_CurrentButtonIsOriginalButton);
    connect(c, &DCDataHandle::sig_ShowLoadingDialog, this, &PageBindings::sig_ShowLoadingDialog);
    connect(c, &DCDataHandle::sig_EndLoadingDialog, this, &PageBindings::sig_EndLoadingDialog);
    connect(c, &DCDataHandle::sig_TrueMouseValue, this, &PageBindings::sig_TrueMouseValue);
    connect(c, &DCDataHandle::sig_StartToUploadFile, this, &PageBindings::sig_StartToUploadFile);

    // Every signal of this class but the cover's runs the waiting steps
    // first; a page value added to the class is included by itself.
    const QMetaMethod flush = staticMetaObject.method(staticMetaObject.indexOfSlot("flushSteps()"));
    // Starting at methodOffset leaves out the signals inherited from QObject, such as destroyed,
    // which must not run steps. The range also holds this class's slots, flushSteps among them,
    // hence the test of the method type.
    for (int i = staticMetaObject.methodOffset(); i < staticMetaObject.methodCount(); ++i) {
        const QMetaMethod signal = staticMetaObject.method(i);
        if (signal.methodType() != QMetaMethod::Signal ||
            signal == QMetaMethod::fromSignal(&PageBindings::sig_ShowLoadingDialog) ||
            signal == QMetaMethod::fromSignal(&PageBindings::sig_EndLoadingDialog))
            continue;
        // Qt calls receivers in the order they were connected. These connections are made in the
        // constructor, before a page can be bound, so the steps have run by the time a page's slot
        // gets the value. Binding a page earlier than this loop would reverse that.
        connect(this, signal, this, flush);
    }
}

// The constructor looks this slot up by its text signature. Renaming it or giving it a parameter
// still compiles, but the lookup then finds nothing and the steps are no longer run ahead of the
// page values. The queue must outlive this object's connections, as the pointer is used unchecked.
void PageBindings::flushSteps()
{
    m_steps->flush();
}

// Splits the change of mouse type into steps numbered 0 to kMouseTypeParts - 1, added in that
// order. Each step keeps the plain page pointer, so the page must exist until the queue has run
// them. The type is captured by value: a second call adds its own steps and leaves those already
// waiting as they were.
void PageBindings::queueMouseType(StepQueue* steps, MainSettingWidget* page, int mouseType)
{
    for (int part = 0; part < MainSettingWidget::kMouseTypeParts; ++part)
        steps->add([page, mouseType, part] { page->setMouseTypePart(mouseType, part); });
}

void PageBindings::applyMouseType(LightSettingWidget* page, int mouseType)
{
    page->setMouseType(mouseType);
    // Both ends are included: types 2 and 18 get slider ranges, while 0, 1 and 19 leave the
    // sliders with the ranges they had before.
    if (mouseType >= 2 && mouseType <= 18)
        page->setLightSliderRanges(lightSliderRangeKindFor(mouseType));
}

// Values reach the page through this object's signals, after the waiting steps; the page's
// requests go straight to the controller. Bind a page once only: a second call would add every
// connection again, and each request would reach the controller twice.
void PageBindings::bindMainSettingPage(MainSettingWidget* page) const
{
    connect(this, &PageBindings::sig_SetCurrentCpiListValueOnPage, page,
            &MainSettingWidget::slot_SetCpidListValueOnPage);
    connect(this, &PageBindings::sig_SetCurrentReportRate, page,
            &MainSettingWidget::slot_SetUSBReportRateOnPage);
    connect(this, &PageBindings::sig_CpiListUnreadOnPage, page, &MainSettingWidget::showUnread);
    connect(this, &PageBindings::sig_ReportRateUnreadOnPage, page,
            &MainSettingWidget::showNoReportRate);
    connect(this, &PageBindings::sig_CurrentButtonIsOriginalButton, page,
            &MainSettingWidget::slot_SetMouseButtonStyleSheetIsOriginal);
    connect(this, &PageBindings::sig_TrueMouseValue, page,
            &MainSettingWidget::slot_SetKeyTrueValue);
    connect(page, &MainSettingWidget::sig_ChangeCPIListValue, m_controller,
            &DCDataHandle::slot_setCPIListValueOnMouse);
    connect(page, &MainSettingWidget::sig_ChangeUSBReportRate, m_controller,
            &DCDataHandle::slot_ChangeUsbReportRate);
    // Ends in the same controller slot as the warning dialog's sig_GetMouseProfileAgain, so a
    // change to that slot affects both.
    connect(page, &MainSettingWidget::sig_ReadMouseAgain, m_controller,
            &DCDataHandle::slot_GetProfileFromMouse);
}

void PageBindings::bindLightSettingPage(LightSettingWidget* page) const
{
    connect(this, &PageBindings::sig_SetLightParameterOnPage, page,
            &LightSettingWidget::slot_SetLightParameter);
    connect(this, &PageBindings::sig_LightParameterUnreadOnPage, page,
            &LightSettingWidget::showUnread);
    connect(page, &LightSettingWidget::sig_MouseColor, m_controller,
            &DCDataHandle::slot_SetMouseColor);
    connect(page, &LightSettingWidget::sig_MouseLightMode, m_controller,
            &DCDataHandle::slot_setMouseLightMode);
    connect(page, &LightSettingWidget::sig_ReadLightAgain, m_controller,
            &DCDataHandle::slot_ReadLightParameter);
    connect(page, &LightSettingWidget::sig_MouseContinueLightDegree, m_controller,
            &DCDataHandle::slot_MouseContinueLightDegree);
    connect(page, &LightSettingWidget::sig_MouseBreathSpeed, m_controller,
            &DCDataHandle::slot_MouseBreathSpeed);
}

void PageBindings::bindMacroEditPage(MacroEditWidget* page) const
{
    connect(page, &MacroEditWidget::sig_WriteMacroIntoButtons, m_controller,
            &DCDataHandle::slot_WriteChangedMacroIntoButtons);
}

void PageBindings::bindSupportPage(SupportWidget* page) const
{
    connect(this, &PageBindings::sig_VersionNumber, page, &SupportWidget::setVersionNumber);
}

void PageBindings::bindCloudSyncPage(CloudSyncWidget* page) const
{
    connect(this, &PageBindings::sig_StartToUploadFile, page,
            &CloudSyncWidget::slot_startToUploadConfigFiles);
    connect(page, &CloudSyncWidget::sig_RemoveOldFile, m_controller,
            &DCDataHandle::slot_removeOldTxtFile);
}

// The constructor leaves these two signals out of the flush, so starting or ending the cover does
// not run the waiting steps.
void PageBindings::bindLoadingCover(LoadMessageDialog* cover) const
{
    // The controller's work holds the cover as an owner of its own.
    connect(this, &PageBindings::sig_ShowLoadingDialog, cover,
            &LoadMessageDialog::slot_StartDeviceWork);
    // Takes the same route as the start signal, which keeps the two in the order they were
    // emitted. A stop that overtook its start would leave the cover held.
    connect(this, &PageBindings::sig_EndLoadingDialog, cover,
            &LoadMessageDialog::slot_StopDeviceWork);
}

// The dialog bindings take the controller as an argument and connect to it directly, without the
// relay. The connections end with the dialog, but a request already queued for the controller is
// still delivered.
void PageBindings::bindWarningDialog(WarningDialog* dialog, DCDataHandle* controller)
{
    connect(dialog, &WarningDialog::sig_ChangeConfiFileBeforeStartToUploadFile, controller,
            &DCDataHandle::slot_TurnNewFileToOldFile);
    connect(dialog, &WarningDialog::sig_GetMouseProfileAgain, controller,
            &DCDataHandle::slot_GetProfileFromMouse);
    connect(dialog, &WarningDialog::sig_SaveCurrentProfileFileToConfig1, controller,
            &DCDataHandle::slot_SaveProfileToConfig1);
    // The main window listens to this signal too while a firmware result is shown, and then drops
    // its own postponed configuration question.
    connect(dialog, &WarningDialog::sig_OpenMouseAgain, controller,
            &DCDataHandle::slot_OpenDeviceAgain);
}

void PageBindings::bindUpdateMouseDialog(UpdateMouseDialog* dialog, DCDataHandle* controller)
{
    // The request is told to the update's state first, on this thread: from
    // then on until the update has ended an exit waits for it, even before
    // the queued call has reached the device thread. The state, not the
    // controller: the dialog may outlive the controller's thread.
    connect(dialog, &UpdateMouseDialog::sig_UpdateFirmwareTalvo, dialog,
            [update = controller->firmwareUpdateState()] { update->announceRequest(); });
    // Must stay below the connection that announces the request. Slots run in connection order, so
    // with the two swapped the device thread could take up the request before it was announced.
    connect(dialog, &UpdateMouseDialog::sig_UpdateFirmwareTalvo, controller,
            &DCDataHandle::slot_UpdateFirmwareTalvo);
    // Comes directly from the controller, so it runs no waiting steps. With the dialog as
    // receiver, Qt discards a close still queued when the dialog is destroyed.
    connect(controller, &DCDataHandle::sig_CloseUpdateMouseDialog, dialog,
            &UpdateMouseDialog::slot_CloseByController);
}

void PageBindings::bindKeySettingDialog(KeySettingDialog* dialog, DCDataHandle* controller)
{
    connect(dialog, &KeySettingDialog::sig_ButtonChangeToKey, controller,
            &DCDataHandle::slot_ChangeButtonToKey);
    connect(dialog, &KeySettingDialog::sig_WriteSingleMacro, controller,
            &DCDataHandle::slot_WriteSingleMacro);
    connect(dialog, &KeySettingDialog::sig_WriteListMacro, controller,
            &DCDataHandle::slot_WriteListMacro);
}

// The only dialog binding here that also brings a value back. The main window sets the first light
// intensity itself before binding; later ones arrive through sig_ScreenLightIntensity.
void PageBindings::bindDrawDialog(DrawDialog* dialog, DCDataHandle* controller)
{
    connect(dialog, &DrawDialog::sig_SetImageOnMouse, controller,
            &DCDataHandle::slot_WriteImageToMouse);
    connect(dialog, &DrawDialog::sig_OLEDScreenParameter, controller,
            &DCDataHandle::slot_OLEDScreenpParameter);
    connect(dialog, &DrawDialog::sig_OLEDScreenLightIntensity, controller,
            &DCDataHandle::slot_SetOLEDScreenLightIntensity);
    connect(controller, &DCDataHandle::sig_ScreenLightIntensity, dialog,
            &DrawDialog::setOLEDScreenLightIntensity);
}
