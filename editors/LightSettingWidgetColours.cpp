// The lighting page's colours: the palette buttons, the colour sliders and
// the colour disc, each colour sent to the mouse.
#include "LightSettingWidget.h"
#include "ui_LightSettingWidget.h"

#include "AnalyticsEventNames.h"
#include "LightingRules.h"
#include "StyleSheetChange.h"
#include "TextFit.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace {
// Only for the usage events: 0, 216 and 98 become "(0,216,98)".
QString colourText(int red, int green, int blue)
{
    return QStringLiteral("(%1,%2,%3)").arg(red).arg(green).arg(blue);
}
} // namespace

// -------------------------------------------------------------- colours

void LightSettingWidget::paletteButtonClicked(int n)
{
    // The same number picks the button's picture in initPalette, so the swatch and the colour sent
    // belong together through n.
    const PaletteColour colour = paletteColour(n);
    getButtonColor(colour.red, colour.green, colour.blue);
}

// Does more than its name says: it reports the palette choice, then shows the colour, records it
// and sends it.
void LightSettingWidget::getButtonColor(int r, int g, int b)
{
    sendUIEvent(QString::fromUtf8("按钮取色"));
    setSpecificColorOnMouse(r, g, b);
}

// The common path of the palette and the colour disc. On an unread page the colour is still sent,
// but the last step wipes it from the page and the record again until the mouse has been read.
void LightSettingWidget::setSpecificColorOnMouse(int red, int green, int blue)
{
    setSpecialColorOnButton(red, green, blue);
    setMouseColorParameter(red, green, blue);
    askToBeReadIfUnread();
}

void LightSettingWidget::slot_GetWheelColor(int red, int green, int blue)
{
    sendUIEvent(QString::fromUtf8("色轮取色"));
    setSpecificColorOnMouse(red, green, blue);
}

// Only shows a colour; nothing is sent, so showZone can use it for what the mouse reports.
// setValue works on disabled sliders too.
void LightSettingWidget::setSpecialColorOnButton(int red, int green, int blue)
{
    ui->Red_Slider->setValue(red);
    ui->Green_Slider->setValue(green);
    ui->Blue_Slider->setValue(blue);
    // Written out although the valueChanged slots do the same: setValue emits nothing when the
    // value stays equal, and the labels would then keep the unread sign. Reading back from the
    // sliders shows the value as limited to 0..255.
    ui->RedValue_Label->setText(QString::number(ui->Red_Slider->value()));
    ui->GreenValue_Label->setText(QString::number(ui->Green_Slider->value()));
    ui->BlueValue_Label->setText(QString::number(ui->Blue_Slider->value()));
    // setShowColorButton is called for the swatch; the values it hands back are not needed here.
    int r = 0, g = 0, b = 0;
    setShowColorButton(r, g, b);
}

// Paints the swatch from the sliders' positions and hands these back through the arguments, whose
// incoming values are ignored.
void LightSettingWidget::setShowColorButton(int& redValue, int& greenValue, int& blueValue)
{
    redValue = ui->Red_Slider->value();
    greenValue = ui->Green_Slider->value();
    blueValue = ui->Blue_Slider->value();
    setStyleSheetWhenChanged(
        ui->ShowColor_Button,
        QStringLiteral("QPushButton{border:0px;background:rgb(") +
            QStringLiteral("%1,%2,%3").arg(redValue).arg(greenValue).arg(blueValue) +
            QStringLiteral(");}"));
}

void LightSettingWidget::setMouseColorParameter(int red, int green, int blue)
{
    sendOperationEvent(GA_CHANGE_COLOR, colourText(red, green, blue));
    const COLORREF colour = colorRefOf(red, green, blue);
    // Only the first colour of the zone is kept up to date, the same one that showZone displays;
    // the signal likewise carries a list of one.
    selectedZone().colors[0] = colour;
    emit sig_MouseColor(isWheelZone, QList<COLORREF>{colour});
}

// Sends all three channels although one slider moved, since the mouse is given a whole colour.
// There is no request to read again: on an unread page the sliders are disabled and cannot be
// released.
void LightSettingWidget::colourSliderReleased(const QString& eventText)
{
    sendUIEvent(eventText);
    int r = 0, g = 0, b = 0;
    ui->RedValue_Label->setText(QString::number(ui->Red_Slider->value()));
    ui->GreenValue_Label->setText(QString::number(ui->Green_Slider->value()));
    ui->BlueValue_Label->setText(QString::number(ui->Blue_Slider->value()));
    // Must come before the colour is sent, because it fills r, g and b; without it black would go
    // out.
    setShowColorButton(r, g, b);
    setMouseColorParameter(r, g, b);
}

void LightSettingWidget::on_Red_Slider_sliderReleased()
{
    colourSliderReleased(QString::fromUtf8("红色滑动条"));
}

void LightSettingWidget::on_Green_Slider_sliderReleased()
{
    colourSliderReleased(QString::fromUtf8("绿色滑动条"));
}

void LightSettingWidget::on_Blue_Slider_sliderReleased()
{
    colourSliderReleased(QString::fromUtf8("蓝色滑动条"));
}

// Runs for each step of a drag and for setValue from code, so only the number follows here; swatch
// and mouse wait for the release.
void LightSettingWidget::on_Red_Slider_valueChanged(int value)
{
    ui->RedValue_Label->setText(QString::number(value));
}

void LightSettingWidget::on_Green_Slider_valueChanged(int value)
{
    ui->GreenValue_Label->setText(QString::number(value));
}

void LightSettingWidget::on_Blue_Slider_valueChanged(int value)
{
    ui->BlueValue_Label->setText(QString::number(value));
}

// Returning true keeps the event from the slider. Whatever the colour sliders do not use up goes
// to the base class.
bool LightSettingWidget::eventFilter(QObject* watched, QEvent* event)
{
    for (QSlider* slider : qAsConst(rgbSliders)) {
        if (watched == slider && filterColourSlider(slider, event))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The colour sliders move one step per wheel notch and jump to a clicked
// point; either only changes the number shown, the colour goes to the mouse
// when a handle is released.
bool LightSettingWidget::filterColourSlider(QSlider* slider, QEvent* event)
{
    // The filter sees the pointer before the slider, which ignores it while
    // disabled (an unread page): a disabled slider takes no value here either.
    if (!slider->isEnabled())
        return false;
    if (event->type() == QEvent::Wheel) {
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        // A wheel that moves sideways only has no vertical delta, so the horizontal one is taken
        // instead.
        const int notch = delta.y() != 0 ? delta.y() : delta.x();
        if (notch == 0)
            return true;
        // Only the sign of the delta counts: 120 and 240 both take 100 to 99, and a negative delta
        // takes it to 101. setValue stops at the ends of the range.
        slider->setValue(slider->value() + (notch > 0 ? -1 : 1));
        return true; // handled here: the slider's own step would undo it
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The width is checked because it is the divisor below.
        if (mouse->button() == Qt::LeftButton && slider->width() > 0) {
            // The pointer's share of the width becomes the same share of the range, cut to a whole
            // number: x = 60 on a slider 120 wide gives 0.5 * 255 = 127.5, so 127.
            const double share = double(mouse->pos().x()) / slider->width();
            const int value =
                int(slider->minimum() + share * (slider->maximum() - slider->minimum()));
            if (value != slider->sliderPosition())
                slider->setValue(value);
        }
    }
    // The press is passed on, so the slider still handles it itself and its release can send the
    // colour.
    return false;
}

// ------------------------------------------------------------ palette buttons

void LightSettingWidget::on_colorButton1_clicked()
{
    paletteButtonClicked(1);
}

void LightSettingWidget::on_colorButton2_clicked()
{
    paletteButtonClicked(2);
}

void LightSettingWidget::on_colorButton3_clicked()
{
    paletteButtonClicked(3);
}

void LightSettingWidget::on_colorButton4_clicked()
{
    paletteButtonClicked(4);
}

void LightSettingWidget::on_colorButton5_clicked()
{
    paletteButtonClicked(5);
}

void LightSettingWidget::on_colorButton6_clicked()
{
    paletteButtonClicked(6);
}

void LightSettingWidget::on_colorButton7_clicked()
{
    paletteButtonClicked(7);
}

void LightSettingWidget::on_colorButton8_clicked()
{
    paletteButtonClicked(8);
}

void LightSettingWidget::on_colorButton9_clicked()
{
    paletteButtonClicked(9);
}

void LightSettingWidget::on_colorButton10_clicked()
{
    paletteButtonClicked(10);
}

void LightSettingWidget::on_colorButton11_clicked()
{
    paletteButtonClicked(11);
}

void LightSettingWidget::on_colorButton12_clicked()
{
    paletteButtonClicked(12);
}

void LightSettingWidget::on_colorButton13_clicked()
{
    paletteButtonClicked(13);
}

void LightSettingWidget::on_colorButton14_clicked()
{
    paletteButtonClicked(14);
}

void LightSettingWidget::on_colorButton15_clicked()
{
    paletteButtonClicked(15);
}

void LightSettingWidget::on_colorButton16_clicked()
{
    paletteButtonClicked(16);
}

void LightSettingWidget::on_colorButton17_clicked()
{
    paletteButtonClicked(17);
}

void LightSettingWidget::on_colorButton18_clicked()
{
    paletteButtonClicked(18);
}

void LightSettingWidget::on_colorButton19_clicked()
{
    paletteButtonClicked(19);
}

void LightSettingWidget::on_colorButton20_clicked()
{
    paletteButtonClicked(20);
}

void LightSettingWidget::on_colorButton21_clicked()
{
    paletteButtonClicked(21);
}

void LightSettingWidget::on_colorButton22_clicked()
{
    paletteButtonClicked(22);
}

void LightSettingWidget::on_colorButton23_clicked()
{
    paletteButtonClicked(23);
}

void LightSettingWidget::on_colorButton24_clicked()
{
    paletteButtonClicked(24);
}

// A further button would need a slot of its own here, besides its place in the form and in the
// palette.
void LightSettingWidget::on_colorButton25_clicked()
{
    paletteButtonClicked(25);
}
