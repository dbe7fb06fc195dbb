// The lighting page's construction and texts, the model's zones and ranges, what
// the mouse reports, the light modes, speed and brightness, and its usage events.
#include "LightSettingWidget.h"
#include "ui_LightSettingWidget.h"

#include "AnalyticsEventNames.h"
#include "LightingRules.h"
#include "MouseModels.h"
#include "StyleSheetChange.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "UnreadSign.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>

namespace {
// Text numbers of the page.
constexpr int kSectionTitleText = 151;
constexpr int kColourTitleText = 157;
constexpr int kCurrentColourText = 158;
constexpr int kPaletteText = 159;
constexpr int kCustomColourText = 160;
constexpr int kWheelZoneText = 161;
constexpr int kLogoZoneText = 162;
constexpr int kPageNameText = 190;
constexpr int kSlowText = 400;
constexpr int kFastText = 401;
constexpr int kDimText = 402;
constexpr int kBrightText = 403;
constexpr int kRedText = 404;
constexpr int kGreenText = 405;
constexpr int kBlueText = 406;
constexpr int kBrightnessText = 407;
// Indexes into lightParam.zones; the signals carry a bool instead, true for the wheel zone.
constexpr int kWheelZone = 0;
constexpr int kLogoZone = 1;
// Keys of rgbSliders. QMap iterates in key order, so its sliders come as red, green, blue.
constexpr int kRed = 1;
constexpr int kGreen = 2;
constexpr int kBlue = 3;

// Differs from kUnselectedZoneStyle only at rest: the green border and tint mark the zone that the
// next change goes to, while hover and press look the same on both buttons.
const char* const kSelectedZoneStyle =
    "QPushButton{border:1px solid #00D862;background:rgba(0,216,98,0.1);color:white;}"
    "QPushButton:hover{border:1px solid white;}"
    "QPushButton:pressed{border:1px solid #00D862;background:rgba(0,216,98,0.3);}";

// The current-colour swatch of an unread page: an outline, no colour.
const char* const kUnreadColourStyle =
    "QPushButton{border:1px dashed #616161;background:transparent;}";

const char* const kUnselectedZoneStyle =
    "QPushButton{border:none;background:transparent;color:white;}"
    "QPushButton:hover{border:1px solid white;}"
    "QPushButton:pressed{border:1px solid #00D862;background:rgba(0,216,98,0.3);}";

// Gives the mode names for the page and for its usage events alike. The mode indexes
// kLightModeTexts directly, so a number outside 0..kLastLightMode has to be turned away first; it
// yields an empty text.
QString modeText(int mode)
{
    if (mode < 0 || mode > kLastLightMode)
        return QString();
    return translatedText(kLightModeTexts[size_t(mode)]);
}
} // namespace

LightSettingWidget::LightSettingWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::LightSettingWidget)
{
    // Besides creating the widgets, setupUi connects the on_<object>_<signal> slots by name. The
    // connections written out below are for slots whose names do not follow that pattern.
    ui->setupUi(this);
    connect(ui->ColorWheel_Widget, &ColorWheel::sigColor, this,
            &LightSettingWidget::slot_GetWheelColor);
    ui->ColorWheel_Widget->setStyleSheet(QStringLiteral("border-radius:69px;"));
    // Filled before the event filter is installed, because eventFilter finds the colour sliders
    // through this map.
    rgbSliders = {{kRed, ui->Red_Slider}, {kGreen, ui->Green_Slider}, {kBlue, ui->Blue_Slider}};
    for (QSlider* slider : qAsConst(rgbSliders)) {
        slider->setRange(0, 255);
        slider->setPageStep(1);
        slider->installEventFilter(this);
    }
    // Stays hidden for good: switchLightMode checks it to clear the visible modes of the group.
    ui->ColorIntrigueRadioButton->hide();
    ui->ColorIntrigueCheckBox_2->setChecked(false);
    ui->ColorIntrigueCheckBox_2->hide();
    connect(ui->BreathSlider, &MoveSlider::sig_ValueChange, this,
            &LightSettingWidget::slot_BreathSliderChange);
    connect(ui->ContinueLightSlider, &MoveSlider::sig_ValueChange, this,
            &LightSettingWidget::slot_ContinueLightSliderChange);
    // Starts with the default maximum of breathSpeedMax; setLightSliderRanges later sets the
    // slider and the member together.
    ui->BreathSlider->setCPIType(0, breathSpeedMax, 200, 10);
    ui->ContinueLightSlider->setCPIType(0, kBrightnessMax, 200, 13);
    initPalette();
    // Paints both zone buttons to agree with the initial value of isWheelZone.
    isWheelLightChange(true);
    initText();
}

LightSettingWidget::~LightSettingWidget()
{
    // Only the struct of pointers is freed here; the widgets are children of the page and are
    // deleted by QWidget.
    delete ui;
}

// ------------------------------------------------------------ construction

void LightSettingWidget::initPalette()
{
    // Palette numbers start at 1, as in the object names colorButton1, colorButton2 and so on. The
    // result of findChild is used unchecked, so the form must hold a button for every number up to
    // kPaletteSize.
    for (int n = 1; n <= kPaletteSize; ++n) {
        auto* button = findChild<QPushButton*>(QStringLiteral("colorButton%1").arg(n));
        button->setGeometry(paletteColumnX(n), paletteRowY(n), 28, 28);
        setStyleSheetWhenChanged(button,
                                 QStringLiteral("QPushButton{border:none;border-image:url(%1);}"
                                                "QPushButton:hover{border:1px solid white;}")
                                     .arg(paletteSwatchPath(n)));
    }
}

void LightSettingWidget::initText()
{
    setTexts();
}

void LightSettingWidget::setTexts()
{
    setElidedLabelText(ui->TitleLabel_1, translatedText(kSectionTitleText));
    setElidedButtonText(ui->WheelLightButton, translatedText(kWheelZoneText), 1.0);
    setElidedButtonText(ui->LogoLightButton, translatedText(kLogoZoneText), 1.0);
    // The mode names come through modeText, so a button reads the same as the mode named in the
    // usage events.
    setElidedRadioButtonText(ui->BrethModeRaioButton, modeText(LightBreathing));
    setElidedRadioButtonText(ui->ContinueLightModeRadioButton, modeText(LightSteady));
    setElidedRadioButtonText(ui->CloseLightModeRadioButton, modeText(LightOff));
    setElidedRadioButtonText(ui->ApmBreathModeRaidoButton, modeText(LightApmBreathing));
    setElidedRadioButtonText(ui->LightCirleRaioButton, modeText(LightCircle));
    setElidedButtonText(ui->ColorIntrigueCheckBox_2, modeText(LightColorIntrigue), 1.0);
    setElidedLabelText(ui->TitleLabel_2, translatedText(kColourTitleText));
    setElidedLabelText(ui->CurrentLightLabel, translatedText(kCurrentColourText));
    setElidedLabelText(ui->PredictLightLabel, translatedText(kPaletteText));
    setElidedLabelText(ui->CustomLightLabel, translatedText(kCustomColourText));
    setElidedLabelText(ui->Ponit_SpeedLabel_3, translatedText(kSlowText));
    setElidedLabelText(ui->Ponit_SpeedLabel_4, translatedText(kFastText));
    setElidedLabelText(ui->Ponit_SpeedLabel_5, translatedText(kDimText));
    setElidedLabelText(ui->Ponit_SpeedLabel_6, translatedText(kBrightText));
    // The four ends of the speed and brightness sliders read in one size.
    shareFittedSize({ui->Ponit_SpeedLabel_3, ui->Ponit_SpeedLabel_4, ui->Ponit_SpeedLabel_5,
                     ui->Ponit_SpeedLabel_6});
    setElidedLabelText(ui->BrightnessLabel, translatedText(kBrightnessText));
    setElidedLabelText(ui->RedText_Label, translatedText(kRedText));
    setElidedLabelText(ui->GreenText_Label, translatedText(kGreenText));
    setElidedLabelText(ui->BlueText_Label, translatedText(kBlueText));
    // The three colour sliders' names, one above the other, in one size.
    shareFittedSize({ui->RedText_Label, ui->GreenText_Label, ui->BlueText_Label});
    // The model's own zone captions replace the general ones set above. Type 0 means that no model
    // has been set yet, as during construction, and the general captions stay.
    if (m_mouseType != 0)
        setMouseType(m_mouseType);
}

// ------------------------------------------------------- model adaptation

void LightSettingWidget::setMouseType(int mouseType)
{
    // Stored first, since showModelZones reads the member and not the argument.
    m_mouseType = mouseType;
    const ZoneCaptions captions = zoneCaptionsFor(mouseType);
    setElidedButtonText(ui->WheelLightButton, captions.wheel, 1.0);
    setElidedButtonText(ui->LogoLightButton, captions.logo, 1.0);
    ui->ColorIntrigueCheckBox_2->setVisible(isOfferedLightMode(mouseType, LightColorIntrigue));
    showModelZones();
    showUnread();
}

void LightSettingWidget::showModelZones()
{
    // A model with only a logo light has no zone to choose: the logo's is
    // the one every change is for.
    const bool logoOnly = hasOnlyLogoLight(m_mouseType);
    ui->WheelLightButton->setVisible(!logoOnly);
    ui->LogoLightButton->setVisible(!logoOnly);
    // Keeps isWheelZone in step with the visible buttons: without this, a logo-only model would
    // have its changes tagged for a wheel light it lacks.
    isWheelLightChange(!logoOnly);
}

// Clears both what is shown and what is remembered, but leaves isWheelZone alone, so a zone picked
// on an unread page stays picked while the read is awaited. The slider handles keep their
// positions; being disabled, they take no input.
void LightSettingWidget::showUnread()
{
    m_unread = true;
    // Nothing of an earlier mouse is taken for this one's (a mode change
    // while the logo runs colour intrigue changes the other zone too).
    lightParam = LightColorParam{};
    // An exclusive group keeps one of its buttons checked: it lets go of
    // them only while it is not exclusive.
    ui->buttonGroup->setExclusive(false);
    // setChecked does not emit clicked, so clearing the buttons sends no mode to the mouse.
    for (QAbstractButton* mode : ui->buttonGroup->buttons())
        mode->setChecked(false);
    ui->buttonGroup->setExclusive(true);
    ui->ColorIntrigueCheckBox_2->setChecked(false);
    enableSliders(false);
    for (QLabel* value : {ui->RedValue_Label, ui->GreenValue_Label, ui->BlueValue_Label})
        value->setText(kUnreadSign);
    setStyleSheetWhenChanged(ui->ShowColor_Button, QString::fromLatin1(kUnreadColourStyle));
}

void LightSettingWidget::askToBeReadIfUnread()
{
    if (!m_unread)
        return;
    // The choice was sent, but the mouse may not have taken it: the page
    // shows it once the read says the mouse holds it.
    showUnread();
    // Emitted last: a directly connected receiver runs inside the emit, and if the lighting came
    // back during it, a later showUnread would wipe it again.
    emit sig_ReadLightAgain();
}

void LightSettingWidget::enableSliders(bool enabled)
{
    // The casts give the list one element type; with MoveSlider and QSlider pointers mixed, the
    // compiler could not deduce it.
    for (QSlider* slider : {static_cast<QSlider*>(ui->BreathSlider),
                            static_cast<QSlider*>(ui->ContinueLightSlider), ui->Red_Slider,
                            ui->Green_Slider, ui->Blue_Slider})
        slider->setEnabled(enabled);
}

// To be called before the lighting arrives: showZone places the speed handle with the maximum of
// that moment, and a later change of breathSpeedMax does not convert it again. Code 1 belongs at
// position 8 when the maximum is 9, but at 3 when it is 4.
void LightSettingWidget::setLightSliderRanges(int n)
{
    ui->ContinueLightSlider->setCPIType(0, kBrightnessMax, 200, 13);
    if (n == 0) {
        ui->BreathSlider->setCPIType(0, 9, 200, 10);
        breathSpeedMax = 9;
    } else if (n == 1) {
        ui->BreathSlider->setCPIType(0, 4, 200, 10);
        breathSpeedMax = 4;
    }
}

// ----------------------------------------------------------- the device's state

void LightSettingWidget::slot_SetLightParameter(LightColorParam param)
{
    lightParam = param;
    // Cleared before a zone is shown; otherwise showZone would take the page for unread, wipe the
    // record just stored and ask for another read.
    m_unread = false;
    enableSliders(true);
    showModelZones();
    // Reuses the zone button's handler to fill the page, opening on the wheel zone unless the
    // model has only the logo light.
    if (hasOnlyLogoLight(m_mouseType)) {
        on_LogoLightButton_clicked();
    } else {
        on_WheelLightButton_clicked();
    }
}

void LightSettingWidget::on_WheelLightButton_clicked()
{
    sendUIEvent(translatedText(kWheelZoneText));
    isWheelLightChange(true);
    // The wheel's own record is passed over while the logo runs colour intrigue on the KX410
    // series, since that mode covers both zones. The logo handler needs no such case, as its
    // record is the one that holds the mode.
    const int mode = lightParam.zones[kWheelZone].lightMode;
    showZone(kWheelZone, logoRunsColorIntrigue() ? int(LightColorIntrigue) : mode);
}

void LightSettingWidget::on_LogoLightButton_clicked()
{
    sendUIEvent(translatedText(kLogoZoneText));
    isWheelLightChange(false);
    showZone(kLogoZone, lightParam.zones[kLogoZone].lightMode);
}

// Fills the page from one zone's record. shownMode is passed apart from the record because the
// wheel zone may have to show the logo's colour intrigue instead of its own mode.
void LightSettingWidget::showZone(int zone, int shownMode)
{
    // Either zone of an unread page is unread, until the mouse is read.
    if (m_unread) {
        askToBeReadIfUnread();
        return;
    }
    const LightZoneParam& record = lightParam.zones[zone];
    // A COLORREF holds red in its lowest byte, then green, then blue. For example 0x0062D800 gives
    // red 0, green 216 (0xD8) and blue 98 (0x62). The shift binds tighter than the mask, so no
    // brackets are needed.
    const COLORREF colour = record.colors[0];
    setSpecialColorOnButton(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
    switchLightMode(shownMode);
    // Shown values are no user's release: the sliders report nothing.
    ui->BreathSlider->setValue(breathSpeedMax - record.breathingSpeed);
    // The brightness is shown as stored; only the breathing speed runs against its slider (see
    // setBreathSpeed).
    ui->ContinueLightSlider->setValue(record.brightness);
}

// Selects the zone, without telling the mouse: from here on selectedZone, the zone tag of the
// signals and the suffix of the usage events all follow isWheelZone.
void LightSettingWidget::isWheelLightChange(bool wheel)
{
    isWheelZone = wheel;
    setStyleSheetWhenChanged(
        ui->WheelLightButton,
        QString::fromLatin1(wheel ? kSelectedZoneStyle : kUnselectedZoneStyle));
    setStyleSheetWhenChanged(ui->LogoLightButton, QString::fromLatin1(wheel ? kUnselectedZoneStyle
                                                                            : kSelectedZoneStyle));
}

// Shows a mode without sending it: setChecked emits no clicked, and the mode slots listen to
// clicked only. A mode that is neither in LightOff..LightCircle nor colour intrigue leaves the
// buttons as they are.
void LightSettingWidget::switchLightMode(int lightMode)
{
    // Indexed by the mode number, so the order must follow the modes from LightOff to LightCircle.
    QRadioButton* const radios[] = {ui->CloseLightModeRadioButton, ui->ContinueLightModeRadioButton,
                                    ui->BrethModeRaioButton, ui->ApmBreathModeRaidoButton,
                                    ui->LightCirleRaioButton};
    if (lightMode >= LightOff && lightMode <= LightCircle) {
        radios[lightMode]->setChecked(true);
        ui->ColorIntrigueCheckBox_2->setChecked(false);
    } else if (lightMode == LightColorIntrigue) {
        ui->ColorIntrigueCheckBox_2->setChecked(true);
        // The group is exclusive: checking the hidden marker leaves no
        // visible mode checked.
        ui->ColorIntrigueRadioButton->setChecked(true);
    }
}

// Reads the remembered record, not the widgets. It is therefore false for the logo's old mode as
// soon as setLightMode has overwritten that record, and for every model outside the KX410 series.
bool LightSettingWidget::logoRunsColorIntrigue() const
{
    return isKX410Series(m_mouseType) &&
           lightParam.zones[kLogoZone].lightMode == LightColorIntrigue;
}

// Returns a reference into lightParam, so an assignment through it changes the remembered state.
// The page notes its own changes this way and need not wait for the mouse to report them.
LightZoneParam& LightSettingWidget::selectedZone()
{
    return lightParam.zones[isWheelZone ? kWheelZone : kLogoZone];
}

// --------------------------------------------------------------- modes

void LightSettingWidget::modeButtonClicked(int mode)
{
    sendUIEvent(modeText(mode) + GA_BUTTON);
    setLightMode(mode);
    askToBeReadIfUnread();
}

void LightSettingWidget::setLightMode(int mode)
{
    sendOperationEvent(GA_CHANGE_LIGHT_MODE, modeText(mode));
    // Colour intrigue runs on both zones: leaving it changes the other zone too.
    if (logoRunsColorIntrigue()) {
        emit sig_MouseLightMode(!isWheelZone, mode);
        lightParam.zones[isWheelZone ? kLogoZone : kWheelZone].lightMode = BYTE(mode);
    }
    emit sig_MouseLightMode(isWheelZone, mode);
    selectedZone().lightMode = BYTE(mode);
    // The box is not cleared by checking a radio button, so it is done here.
    ui->ColorIntrigueCheckBox_2->setChecked(false);
}

// The mode slots are found through the form's object names, so their odd spellings must stay as
// the form has them; a mismatch would still compile, but the button would do nothing.
void LightSettingWidget::on_CloseLightModeRadioButton_clicked()
{
    modeButtonClicked(LightOff);
}

void LightSettingWidget::on_ContinueLightModeRadioButton_clicked()
{
    modeButtonClicked(LightSteady);
}

void LightSettingWidget::on_BrethModeRaioButton_clicked()
{
    modeButtonClicked(LightBreathing);
}

void LightSettingWidget::on_ApmBreathModeRaidoButton_clicked()
{
    modeButtonClicked(LightApmBreathing);
}

void LightSettingWidget::on_LightCirleRaioButton_clicked()
{
    modeButtonClicked(LightCircle);
}

void LightSettingWidget::on_ColorIntrigueCheckBox_2_clicked()
{
    sendUIEvent(modeText(LightColorIntrigue) + GA_BUTTON);
    // clicked comes after the box has toggled, so isChecked is already the new state. Turning
    // colour intrigue off puts both zones into LightCircle.
    setTurnOnOrOffColorIntrigue(ui->ColorIntrigueCheckBox_2->isChecked() ? LightColorIntrigue
                                                                         : LightCircle);
    askToBeReadIfUnread();
}

void LightSettingWidget::setTurnOnOrOffColorIntrigue(int lightMode)
{
    // Logo zone first, then the wheel zone.
    emit sig_MouseLightMode(false, lightMode);
    emit sig_MouseLightMode(true, lightMode);
    lightParam.zones[kWheelZone].lightMode = BYTE(lightMode);
    lightParam.zones[kLogoZone].lightMode = BYTE(lightMode);
    // Needed because the box is not one of the mode buttons: this checks the hidden marker when
    // the mode goes on, or the LightCircle button when it goes off.
    switchLightMode(lightMode);
}

// Sends and records a mode for the zone named by the caller, whichever is selected; the buttons on
// the page are left as they are.
void LightSettingWidget::setLightModeDetail(bool wheel, int value)
{
    emit sig_MouseLightMode(wheel, value);
    lightParam.zones[wheel ? kWheelZone : kLogoZone].lightMode = BYTE(value);
}

int LightSettingWidget::ifKX410LogoModeIsColorIntrigue(int wheelMode)
{
    return logoRunsColorIntrigue() ? int(LightColorIntrigue) : wheelMode;
}

// Changes the zone opposite to the one given, and only while the logo runs colour intrigue; the
// given zone is left to the caller.
void LightSettingWidget::ifKX410SeriesChangeLightMode(bool wheel, int lightMode)
{
    if (!logoRunsColorIntrigue())
        return;
    setLightModeDetail(!wheel, lightMode);
}

// ------------------------------------------------- speed and brightness

void LightSettingWidget::slot_BreathSliderChange(int value)
{
    sendUIEvent(QString::fromUtf8("呼吸模式速度滑动条"));
    setBreathSpeed(value);
}

// The code counts down as the slider goes up. With a maximum of 4, position 4 gives code 0 and
// position 1 gives code 3; showZone turns 3 back into 1 with the same subtraction. The bound keeps
// the code valid for a position out of range: 6 would give -2 and becomes 0.
void LightSettingWidget::setBreathSpeed(int value)
{
    const int code = qBound(0, breathSpeedMax - value, breathSpeedMax);
    selectedZone().breathingSpeed = BYTE(code);
    emit sig_MouseBreathSpeed(isWheelZone, code);
}

void LightSettingWidget::slot_ContinueLightSliderChange(int value)
{
    sendUIEvent(QString::fromUtf8("灯光常亮模式亮度滑动条"));
    changeMouseLightDegree(isWheelZone, value);
}

void LightSettingWidget::changeMouseLightDegree(bool wheel, int value)
{
    // With the default maximum of 9, a value of 12 is sent, and reported, as 9.
    const int brightness = qBound(0, value, brightnessMax);
    selectedZone().brightness = BYTE(brightness);
    emit sig_MouseContinueLightDegree(wheel, brightness);
    sendOperationEvent(GA_CHANGE_BRIGHTNESS, QString::number(brightness));
}

// -------------------------------------------------------------- analytics

QString LightSettingWidget::zoneSuffix() const
{
    return isWheelZone ? QString::fromUtf8("_滚轮") : QStringLiteral("_Logo");
}

void LightSettingWidget::sendUIEvent(const QString& text)
{
    const QString page = translatedText(kPageNameText);
    emit sig_SendEventMessageToGA(GA_UI_EVENT, text + zoneSuffix(), page, page);
}

void LightSettingWidget::sendOperationEvent(const QString& action, const QString& value)
{
    // The zone goes into the action and the label, the value only into the label. For brightness 5
    // on the logo zone, the action ends in "_Logo" and the label in "_Logo_5".
    const QString zoneAction = action + zoneSuffix();
    emit sig_SendEventMessageToGA(GA_OPERATION_EVENT, zoneAction,
                                  zoneAction + QStringLiteral("_") + value, QString());
}
