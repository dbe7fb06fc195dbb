/*
 * Runs the dialog around the drawing surface: controls become calls on DrawWidget, and the final
 * choice leaves as a signal. setMouseParameter has to run before a save, because it supplies the
 * mouse type and configuration number that decide the layout and the picture's path.
 * brushButtonSelected and textEditButtonSelected switch between the two editing modes and keep the
 * canvas, the highlighted buttons and the undo button in step. OK stores the picture first and
 * signals afterwards, while the display buttons signal a behaviour without storing anything. The
 * click handlers also report themselves through sig_SendEventMessageToGA.
 */
#include "DrawDialog.h"
#include "ui_DrawDialog.h"

#include "AnalyticsEventNames.h"
#include "DrawBorderWidget.h"
#include "DrawDialogLayouts.h"
#include "ProgramLog.h"
#include "StyleSheetChange.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "WarningType.h"

#include <QFileDialog>
#include <QStyle>
#include <QtDebug>

namespace {
// Text numbers of the dialog.
constexpr int kTitleText = 112;
constexpr int kTextSizeText = 113;
constexpr int kWhiteBackgroundText = 115;
constexpr int kOkText = 116;
constexpr int kCancelText = 117;
constexpr int kScreenOffText = 356;
constexpr int kShowApmText = 357;
constexpr int kShowCpiText = 358;

QString chooseBmpFile(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                        QStringLiteral("Images (*.bmp)"));
}

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

DrawDialog::DrawDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::DrawDialog), m_chooser(chooseBmpFile)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    // Undo belongs to brush mode, which is off at the start.
    ui->Recall_Button->hide();
    // A first size for the slider; applyLayout sets it again from the layout of the actual mouse
    // type.
    ui->OLEDDegreeHorizontalSlider->setCPIType(kMinIntensity, kMaxIntensity, 115, 16);
    initText();
    // Signal to signal: the slider's changes leave the dialog directly, with no handler between.
    connect(ui->OLEDDegreeHorizontalSlider, &MoveSlider::sig_ValueChange, this,
            &DrawDialog::sig_OLEDScreenLightIntensity);
}

DrawDialog::~DrawDialog()
{
    delete ui;
}

DrawBorderWidget* DrawDialog::canvas() const
{
    return ui->DrawWidget;
}

// An empty chooser is allowed; on_AddPictureButton_clicked then behaves as if the user had
// cancelled.
void DrawDialog::setFileChooser(ImageFileChooser chooser)
{
    m_chooser = std::move(chooser);
}

void DrawDialog::initText()
{
    setTexts();
}

void DrawDialog::setTexts()
{
    setElidedLabelText(ui->OLEDShowLabel, translatedText(kTitleText));
    setElidedLabelText(ui->Size_Labl, translatedText(kTextSizeText));
    setElidedButtonText(ui->ChangeBackground_CheckBox, translatedText(kWhiteBackgroundText), 1.0);
    setElidedButtonText(ui->DrawCancleButton, translatedText(kCancelText), 1.0);
    setElidedButtonText(ui->DrawOkButton, translatedText(kOkText), 1.0);
    setElidedButtonText(ui->ShowApmButton, translatedText(kShowApmText), 1.0);
    setElidedButtonText(ui->ShowCpiValueButton, translatedText(kShowCpiText), 1.0);
    setElidedButtonText(ui->CloseOLEDScreenButton, translatedText(kScreenOffText), 1.0);
    // One row of buttons along the panel's foot: one size.
    shareFittedSize({ui->ShowCpiValueButton, ui->ShowApmButton, ui->CloseOLEDScreenButton,
                     ui->DrawCancleButton, ui->DrawOkButton});
}

void DrawDialog::setMouseParameter(int mouseType, int firmwareVersion, int configNumber)
{
    m_mouseType = mouseType;
    m_firmwareVersion = firmwareVersion;
    m_configNumber = QString::number(configNumber);
    // The layout comes first so that the canvas has its size for this mouse type before the stored
    // picture is shown on it.
    applyLayout(mouseType);
    ui->DrawWidget->loadSavedPicture(mouseType, m_configNumber);
}

void DrawDialog::applyLayout(int mouseType)
{
    const ScreenDialogLayout layout = screenDialogLayout(mouseType);
    for (const WidgetPlace& place : layout.places) {
        // Places are matched by object name, so a widget renamed in the form silently keeps its
        // old geometry.
        if (auto* widget = findChild<QWidget*>(place.objectName))
            widget->setGeometry(place.geometry);
    }
    // The id selector confines the frame picture to this one widget; a rule without it would also
    // reach the child widgets.
    setStyleSheetWhenChanged(
        ui->DrawOutsideWidget,
        QStringLiteral("#DrawOutsideWidget{border-image:url(%1);}").arg(layout.framePicture));
    const QSize canvas = screenCanvasSize(mouseType);
    ui->DrawWidget->setCanvasSize(canvas.width(), canvas.height());
    ui->OLEDDegreeHorizontalSlider->setCPIType(kMinIntensity, kMaxIntensity,
                                               layout.sliderGeometry.width(),
                                               layout.sliderGeometry.height());
    // Texts are fitted to the widgets' widths, which may have changed.
    setTexts();
}

void DrawDialog::setOLEDScreenLightIntensity(int intensity)
{
    // A value below kMinIntensity counts as not read: the slider is disabled and keeps its last
    // position instead of showing a wrong one.
    const bool read = intensity >= kMinIntensity;
    ui->OLEDDegreeHorizontalSlider->setEnabled(read);
    if (read)
        ui->OLEDDegreeHorizontalSlider->setValue(intensity);
}

// ------------------------------------------------------------------ tools

void DrawDialog::setToolSelected(QWidget* button, bool selected)
{
    // Qt does not re-evaluate a style sheet when a dynamic property changes, so the button is
    // unpolished and polished again to show its new state.
    button->setProperty("selected", selected);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void DrawDialog::brushButtonSelected(bool on)
{
    // Text mode ends whichever way the brush is switched, so passing false leaves both modes off.
    // That is the state in which the canvas lets the text be dragged.
    ui->DrawWidget->setBrushMode(on);
    if (!on)
        ui->DrawWidget->setTextMode(false);
    setToolSelected(ui->Brush_Button, on);
    ui->Recall_Button->setVisible(on);
    ui->DrawWidget->setTextMode(false);
    setToolSelected(ui->TextEditButton, false);
}

void DrawDialog::textEditButtonSelected(bool on)
{
    if (on) {
        // Brush mode has to end here, since the canvas would otherwise go on adding strokes on a
        // left press. The undo button goes with it, as undo removes strokes and not text.
        ui->DrawWidget->setBrushMode(false);
        setToolSelected(ui->Brush_Button, false);
        ui->Recall_Button->hide();
    }
    ui->DrawWidget->setTextMode(true);
    setToolSelected(ui->TextEditButton, true);
}

void DrawDialog::on_Brush_Button_clicked()
{
    sendUIEvent(utf8("画线") + GA_BUTTON, GA_PAGE_NORMAL);
    sendOperationEvent(GA_DRAW, utf8("画线"));
    // The canvas holds the mode, so the toggle reads it from there and the dialog keeps no copy
    // that could drift.
    brushButtonSelected(!ui->DrawWidget->isBrushMode());
}

void DrawDialog::on_TextEditButton_clicked()
{
    sendUIEvent(utf8("写字") + GA_BUTTON, GA_PAGE_NORMAL);
    sendOperationEvent(GA_DRAW, utf8("写字"));
    // A second press leaves both modes: the text can then be dragged.
    if (ui->DrawWidget->isTextMode())
        brushButtonSelected(false);
    else
        textEditButtonSelected(true);
}

void DrawDialog::on_Erase_Button_clicked()
{
    sendUIEvent(utf8("橡皮擦") + GA_BUTTON, GA_PAGE_NORMAL);
    sendOperationEvent(GA_DRAW, utf8("橡皮擦"));
    ui->DrawWidget->eraseAll();
}

void DrawDialog::on_Recall_Button_clicked()
{
    sendUIEvent(utf8("撤回") + GA_BUTTON, GA_PAGE_NORMAL);
    sendOperationEvent(GA_DRAW, utf8("撤回"));
    ui->DrawWidget->undoStroke();
}

void DrawDialog::on_AddPictureButton_clicked()
{
    sendUIEvent(utf8("添加图片") + GA_BUTTON, GA_PAGE_NORMAL);
    const QString name = m_chooser ? m_chooser(this) : QString();
    qCDebug(programLog) << "on_AddPictureButton_clicked" << name;
    // A cancelled choice leaves the present background alone. The press has already been reported
    // by then, but the operation event is sent only once a picture was chosen.
    if (name.isEmpty())
        return;
    ui->DrawWidget->setBackgroundPicture(name);
    sendOperationEvent(GA_DRAW, utf8("添加图片"));
}

void DrawDialog::on_ChangeBackground_CheckBox_stateChanged(int state)
{
    // The box asks for a white background, so unchecked means black. A partly checked state
    // changes nothing.
    if (state == Qt::Unchecked)
        ui->DrawWidget->setBlackBackground(true);
    else if (state == Qt::Checked)
        ui->DrawWidget->setBlackBackground(false);
}

void DrawDialog::on_spinBox_valueChanged(int value)
{
    // The size is in enlarged canvas pixels; composePicture divides it by the scale for the stored
    // picture.
    ui->DrawWidget->setTextFontSize(value);
}

void DrawDialog::on_fontComboBox_currentFontChanged(QFont f)
{
    ui->DrawWidget->setTextFont(f);
}

// ------------------------------------------------------------ the choices

void DrawDialog::on_DrawOkButton_clicked()
{
    sendUIEvent(utf8("画图") + GA_BUTTON, GA_PAGE_NORMAL);
    // Saving also ends text mode, so text still being typed becomes part of the picture.
    switch (ui->DrawWidget->saveDrawImageResult(m_mouseType, m_configNumber)) {
    case DrawBorderWidget::SaveResult::Saved:
        // Sent only after the file is in place, so a receiver that reads it finds the new picture.
        emit sig_SetImageOnMouse(m_configNumber);
        sendOperationEvent(GA_SET_SCREEN, utf8("设置图片"));
        break;
    case DrawBorderWidget::SaveResult::NothingDrawn:
        // An empty canvas gives the mouse its built-in picture back.
        emit sig_SetImageOnMouse(QStringLiteral("0"));
        sendOperationEvent(GA_SET_SCREEN, utf8("复原图片"));
        break;
    case DrawBorderWidget::SaveResult::WriteFailed:
        // The mouse is not told to load a picture that was never stored, and
        // the dialog stays open with the drawing, to try again.
        emit sig_WarningTypeOnMainWindow(Warning::ScreenPictureNotSaved);
        return;
    }
    close();
}

void DrawDialog::on_DrawCancleButton_clicked()
{
    sendUIEvent(utf8("取消") + GA_BUTTON, GA_PAGE_NORMAL);
    close();
}

void DrawDialog::on_closeButton_clicked()
{
    sendUIEvent(utf8("关闭") + GA_BUTTON, GA_PAGE_NORMAL);
    close();
}

// Shared ending of the three display buttons. It closes the dialog without saving, so the current
// drawing is not written to the configuration's file. The caption is the translated button text
// and so varies with the language, while the operation name is fixed.
void DrawDialog::chooseDisplay(int behaviour, const QString& caption, const QString& operation)
{
    sendUIEvent(caption + GA_BUTTON, GA_PAGE_MOUSE);
    close();
    emit sig_OLEDScreenParameter(behaviour);
    sendOperationEvent(GA_SET_SCREEN, operation);
}

void DrawDialog::on_ShowCpiValueButton_clicked()
{
    chooseDisplay(kShowCpi, translatedText(kShowCpiText), utf8("CPI显示"));
}

void DrawDialog::on_ShowApmButton_clicked()
{
    chooseDisplay(kShowApm, translatedText(kShowApmText), utf8("APM显示"));
}

void DrawDialog::on_CloseOLEDScreenButton_clicked()
{
    chooseDisplay(kScreenOff, translatedText(kScreenOffText), utf8("关闭屏幕"));
}

// -------------------------------------------------------------- analytics

void DrawDialog::sendUIEvent(const QString& action, const QString& label)
{
    // The dialog's translated title goes along as the last argument, so this field also depends on
    // the language.
    emit sig_SendEventMessageToGA(GA_UI_EVENT, action, label, translatedText(kTitleText));
}

void DrawDialog::sendOperationEvent(const QString& action, const QString& value)
{
    // The label joins both parts with an underscore: action A with value B gives A_B, and an empty
    // value gives just A, with no trailing underscore.
    const QString label = value.isEmpty() ? action : action + QStringLiteral("_") + value;
    emit sig_SendEventMessageToGA(GA_OPERATION_EVENT, action, label, QString());
}
