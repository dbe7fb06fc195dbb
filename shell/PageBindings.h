#pragma once
// The rows between the device controller and the window's pages, dialogs and
// loading cover, written once: the main window binds through these functions,
// and so do the tests that drive a page or a dialog against the controller.
#include <QList>
#include <QObject>

#include "LightColorParam.h"
#include "WinTypes.h"

class CloudSyncWidget;
class DCDataHandle;
class DrawDialog;
class KeySettingDialog;
class LightSettingWidget;
class LoadMessageDialog;
class MacroEditWidget;
class MainSettingWidget;
class StepQueue;
class SupportWidget;
class UpdateMouseDialog;
class WarningDialog;

// What the device controller tells the pages arrives on the GUI thread here
// and goes on to each page bound since.
//
// The window opens a mouse already plugged in while its form is still being
// built, so the controller reports values before the pages exist. This object
// is made first, before the controller's thread starts: every page value the
// controller emits is queued to it from the start, and those queued while the
// form was built are handled once the window's constructor has ended and its
// event loop runs, when every page is bound. The controller's rows to the
// window itself stay the window's own (MainWindow::connectDeviceToWindow).
//
// The window shows an opened mouse in steps (MainWindow::showOpenedMouse):
// every page value first runs the steps still waiting, so that it meets the
// pages as if the open had been shown at once. That flush is connected here,
// for every page value this object passes on, before any page is bound, so
// it runs before the page's own row; the loading cover's signals do not wait.
//
// A page's rows in both directions live in its bind function; a dialog, made
// each time it opens, is bound by a static function while the controller
// exists.
class PageBindings : public QObject
{
    Q_OBJECT
public:
    // On the GUI thread, before the controller's thread can emit; steps is
    // the queue the open is shown in.
    PageBindings(DCDataHandle* controller, StepQueue* steps, QObject* parent = nullptr);

    // The stages, report rate, key states and key values to the page; its
    // stage and report-rate changes, and its asking for a read while it is
    // unread, to the controller.
    void bindMainSettingPage(MainSettingWidget* page) const;
    // The lighting to the page; its colour, mode, brightness and breathing
    // speed to the controller.
    void bindLightSettingPage(LightSettingWidget* page) const;
    // A changed macro that buttons play, to the controller.
    void bindMacroEditPage(MacroEditWidget* page) const;
    // The mouse's firmware version to the page.
    void bindSupportPage(SupportWidget* page) const;
    // The controller's request to upload to the page; the page's request to
    // remove the old text files to the controller.
    void bindCloudSyncPage(CloudSyncWidget* page) const;
    // The controller's transfers shown and ended on the loading cover.
    void bindLoadingCover(LoadMessageDialog* cover) const;

    // The opened mouse's model on the mouse settings page, a part per step of
    // the queue (MainSettingWidget::kMouseTypeParts).
    static void queueMouseType(StepQueue* steps, MainSettingWidget* page, int mouseType);
    // The opened mouse's model on the lighting page, with the model's slider
    // ranges.
    static void applyMouseType(LightSettingWidget* page, int mouseType);

    // The warning's follow-ups that the controller carries out: files made
    // ready for an upload, the mouse read again, saved as configuration 1,
    // opened again.
    static void bindWarningDialog(WarningDialog* dialog, DCDataHandle* controller);
    // The dialog's update to the controller; the controller closes it.
    static void bindUpdateMouseDialog(UpdateMouseDialog* dialog, DCDataHandle* controller);
    // A key, a macro or a macro list put on a key, to the controller.
    static void bindKeySettingDialog(KeySettingDialog* dialog, DCDataHandle* controller);
    // The picture, the display and its brightness, to the controller.
    static void bindDrawDialog(DrawDialog* dialog, DCDataHandle* controller);

signals:
    // The controller's signals of the same names, on this object's thread.
    void sig_SetCurrentCpiListValueOnPage(QList<DWORD> cpiList);
    void sig_SetCurrentReportRate(int value);
    void sig_SetLightParameterOnPage(LightColorParam param);
    void sig_CpiListUnreadOnPage();
    void sig_ReportRateUnreadOnPage();
    void sig_LightParameterUnreadOnPage();
    void sig_VersionNumber(int version);
    void sig_CurrentButtonIsOriginalButton(bool state, int button);
    void sig_ShowLoadingDialog();
    void sig_EndLoadingDialog();
    void sig_TrueMouseValue(int currentButton, int changeType, int trueMouseValue, int modifyKey);
    void sig_StartToUploadFile();

private slots:
    void flushSteps();

private:
    DCDataHandle* const m_controller;
    StepQueue* const m_steps;
};
