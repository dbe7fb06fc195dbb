// The recording of a macro: keys and the three on-screen mouse buttons, with
// the pauses between them.
#include "MacroEditWidget.h"
#include "ui_MacroEditWidget.h"

#include "KeyTranslator.h"
#include "MacroEventClock.h"
#include "MacroEventRows.h"
#include "MacroPageTexts.h"
#include "MacroRecorder.h"
#include "ProgramLog.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "WarningType.h"

#include <QDebug>
#include <QKeyEvent>

using namespace MacroPageTexts;

namespace {
// Key codes that are no key of a macro: none, and the numeric pad's 5
// without NumLock.
constexpr int kNoKey = 0;
constexpr int kClearKey = 12;
} // namespace

void MacroEditWidget::on_StartRecordButton_clicked()
{
    if (currentMacroPath().isEmpty())
        return;
    if (!m_recording) {
        sendUIEvent(zh("开始录制"));
        startRecording();
    } else {
        sendUIEvent(zh("结束录制"));
        stopRecording();
    }
}

void MacroEditWidget::startRecording()
{
    m_recorder->start();
    deleteListWidgetAllItem(ui->EventListWidget);
    m_recording = true;
    m_pendingNodes.clear();
    setElidedButtonText(ui->StartRecordButton, translatedText(kStopRecordText),
                        kRecordButtonFactor);
    ui->AddEventButton->hide();
    ui->ReduceEventButton->hide();
    ui->EditEventButton->hide();
    setMacroBanddingClick(true);
    setRightMouseButtonShowOrHide(true);
    setFocus(Qt::OtherFocusReason); // the keys of the recording come to the page
    emit sig_BanClickTopButton(true, true);
}

bool MacroEditWidget::stopRecording()
{
    appendRows(m_recorder->stop());
    m_recording = false;
    setElidedButtonText(ui->StartRecordButton, translatedText(kStartRecordText),
                        kRecordButtonFactor);
    ui->AddEventButton->show();
    ui->ReduceEventButton->show();
    ui->EditEventButton->show();
    setMacroBanddingClick(false);
    setRightMouseButtonShowOrHide(false);
    emit sig_BanClickTopButton(false, false);
    // One write for the whole recording, once the page has left it.
    return updateMacroFile();
}

void MacroEditWidget::stopRecordIfRunning()
{
    if (m_recording)
        on_StartRecordButton_clicked();
}

void MacroEditWidget::recordPress(int code)
{
    const MacroRecorder::Step step = m_recorder->press(code);
    takeRecordedRows(step.rows, step.limitReached);
}

void MacroEditWidget::recordRelease(int code)
{
    const MacroRecorder::Step step = m_recorder->release(code);
    takeRecordedRows(step.rows, step.limitReached);
}

void MacroEditWidget::takeRecordedRows(const QList<MacroNode>& rows, bool limitReached)
{
    appendRows(rows);
    if (!limitReached)
        return;
    sendUIEvent(zh("结束录制"));
    // A recording that was not written is not in the macro at all: its
    // warning is the one the user needs, not the limit's as well.
    if (stopRecording())
        emit sig_ShowWarningWidgetOnMacroEditWidget(Warning::MacroTooLong);
}

void MacroEditWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    const int code = windowsVirtualKeyCode(nativeKeyFacts(*event));
    qCDebug(programLog) << "keyPressEvent" << code;
    if (code == kNoKey || code == kClearKey)
        return;
    if (m_recording)
        recordPress(code);
    else if (m_keyCapture)
        chooseEditKey(code);
    else
        QWidget::keyPressEvent(event);
}

void MacroEditWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    const int code = windowsVirtualKeyCode(nativeKeyFacts(*event));
    if (code == kNoKey || code == kClearKey)
        return;
    if (m_recording)
        recordRelease(code);
    else if (!m_keyCapture)
        QWidget::keyReleaseEvent(event);
}

bool MacroEditWidget::focusNextPrevChild(bool next)
{
    // Tab is a key of the macro while one is recorded or chosen.
    if (m_recording || m_keyCapture)
        return false;
    return QWidget::focusNextPrevChild(next);
}

void MacroEditWidget::mouseButtonPressed(int code, const QString& event, const char* log)
{
    sendUIEvent(event);
    qCDebug(programLog) << log;
    if (m_recording) {
        qCDebug(programLog) << "createMouseButtonPressNode";
        recordPress(code);
    } else {
        chooseEditKey(code);
    }
}

void MacroEditWidget::mouseButtonReleased(int code)
{
    if (!m_recording)
        return;
    qCDebug(programLog) << "createMouseButtonRelaseNode";
    recordRelease(code);
}

void MacroEditWidget::on_LeftMouseButton_pressed()
{
    mouseButtonPressed(MacroRows::kLeftButton, zh("宏左键"), "LeftButtonPress");
}

void MacroEditWidget::on_LeftMouseButton_released()
{
    mouseButtonReleased(MacroRows::kLeftButton);
}

void MacroEditWidget::on_MidMouseButton_pressed()
{
    mouseButtonPressed(MacroRows::kMiddleButton, zh("宏中键"), "MidPress");
}

void MacroEditWidget::on_MidMouseButton_released()
{
    mouseButtonReleased(MacroRows::kMiddleButton);
}

void MacroEditWidget::on_RightMouseButton_pressed()
{
    mouseButtonPressed(MacroRows::kRightButton, zh("宏右键"), "RightPress");
}

void MacroEditWidget::on_RightMouseButton_released()
{
    mouseButtonReleased(MacroRows::kRightButton);
}
