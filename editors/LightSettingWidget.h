#pragma once
// The lighting page: the light mode, breathing speed, steady-light brightness
// and colour of the mouse's lighting, for one of its two zones at a time (the
// wheel light or the logo light).
//
// The page keeps no file: every user action becomes one change request,
// tagged with its zone, that the main window wires to the device controller;
// the controller sends the whole lighting state back through
// slot_SetLightParameter after it read the mouse. Every action is also
// reported as a usage event.
#include "LightColorParam.h"
#include "WinTypes.h"

#include <QList>
#include <QMap>
#include <QWidget>

namespace Ui {
class LightSettingWidget;
}
class QSlider;

class LightSettingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LightSettingWidget(QWidget* parent = nullptr);
    ~LightSettingWidget() override;

    // After a device opened: the zone captions and the colour-intrigue box
    // of the model; the page is then unread until the mouse's lighting
    // arrives (slot_SetLightParameter).
    void setMouseType(int mouseType);
    // What the mouse's lighting is is not known: no mode checked, no colour
    // shown, the sliders (whose positions would claim a value, and whose
    // colour channels would send the other two unread) disabled. A mode or a
    // whole colour may still be chosen: the controller reads the mouse before
    // it changes it, and the page is then shown what the mouse holds.
    void showUnread();
    bool isUnread() const { return m_unread; }
    // 1: breathing codes 0..4 (KX860 family), 0: 0..9; other values change
    // only the brightness slider.
    void setLightSliderRanges(int n);
    // Every text of the page from the loaded translation row.
    void setTexts();

    // What a test or the main window may look at.
    const LightColorParam& lightParameters() const { return lightParam; }
    bool isWheelZoneSelected() const { return isWheelZone; }
    int breathSpeedMaximum() const { return breathSpeedMax; }

signals:
    void sig_MouseColor(bool isWheelLightChange, QList<COLORREF> colorList);
    void sig_MouseLightMode(bool isWheelLightChange, int value);
    void sig_MouseContinueLightDegree(bool isWheelLightChange, int value);
    void sig_MouseBreathSpeed(bool isWheelLightChange, int value);
    // The user acted on the unread page: the mouse's lighting is to be read
    // (sent after the change the action asked for, so that what is read
    // holds it).
    void sig_ReadLightAgain();
    void sig_SendEventMessageToGA(QString category, QString action, QString Label,
                                  QString viewScreen);

public slots:
    void slot_SetLightParameter(LightColorParam param);
    void slot_BreathSliderChange(int value);
    void slot_ContinueLightSliderChange(int value);
    void slot_GetWheelColor(int red, int green, int blue);

    void setShowColorButton(int& redValue, int& greenValue, int& blueValue);
    void setSpecialColorOnButton(int red, int green, int blue);
    void setMouseColorParameter(int red, int green, int blue);
    void setBreathSpeed(int value);
    void switchLightMode(int lightMode);
    void isWheelLightChange(bool isWheelLightChange);

    // Declared for callers that set one field directly.
    void changeMouseLightDegree(bool isWheelLightChange, int value);
    void setLightMode(int value);
    void setLightModeDetail(bool isWheelLightChange, int value);
    void setSpecificColorOnMouse(int red, int green, int blue);
    void getButtonColor(int r, int g, int b);
    void setTurnOnOrOffColorIntrigue(int lightMode);
    int ifKX410LogoModeIsColorIntrigue(int wheelMode);
    void ifKX410SeriesChangeLightMode(bool isWheelLightChange, int lightMode);

    void on_colorButton1_clicked();
    void on_colorButton2_clicked();
    void on_colorButton3_clicked();
    void on_colorButton4_clicked();
    void on_colorButton5_clicked();
    void on_colorButton6_clicked();
    void on_colorButton7_clicked();
    void on_colorButton8_clicked();
    void on_colorButton9_clicked();
    void on_colorButton10_clicked();
    void on_colorButton11_clicked();
    void on_colorButton12_clicked();
    void on_colorButton13_clicked();
    void on_colorButton14_clicked();
    void on_colorButton15_clicked();
    void on_colorButton16_clicked();
    void on_colorButton17_clicked();
    void on_colorButton18_clicked();
    void on_colorButton19_clicked();
    void on_colorButton20_clicked();
    void on_colorButton21_clicked();
    void on_colorButton22_clicked();
    void on_colorButton23_clicked();
    void on_colorButton24_clicked();
    void on_colorButton25_clicked();
    void on_CloseLightModeRadioButton_clicked();
    void on_ContinueLightModeRadioButton_clicked();
    void on_BrethModeRaioButton_clicked();
    void on_ApmBreathModeRaidoButton_clicked();
    void on_LightCirleRaioButton_clicked();
    void on_ColorIntrigueCheckBox_2_clicked();
    void on_WheelLightButton_clicked();
    void on_LogoLightButton_clicked();
    void on_Red_Slider_sliderReleased();
    void on_Green_Slider_sliderReleased();
    void on_Blue_Slider_sliderReleased();
    void on_Red_Slider_valueChanged(int value);
    void on_Green_Slider_valueChanged(int value);
    void on_Blue_Slider_valueChanged(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initText();
    void initPalette();
    void sendUIEvent(const QString& text);
    void sendOperationEvent(const QString& action, const QString& value);
    QString zoneSuffix() const;
    LightZoneParam& selectedZone();
    void paletteButtonClicked(int n);
    void modeButtonClicked(int mode);
    void showZone(int zone, int shownMode);
    // The sliders take values only while the page shows what the mouse holds.
    void enableSliders(bool enabled);
    void askToBeReadIfUnread();
    // The zone buttons of the model, and the zone its changes are for at first.
    void showModelZones();
    void colourSliderReleased(const QString& eventText);
    bool logoRunsColorIntrigue() const;
    bool filterColourSlider(QSlider* slider, QEvent* event);

    Ui::LightSettingWidget* ui;
    LightColorParam lightParam{};
    bool isWheelZone = true;
    int breathSpeedMax = 4;
    int brightnessMax = 9;
    int m_mouseType = 0;
    bool m_unread = false;
    QMap<int, QSlider*> rgbSliders;
};
