/*
 * Turns the pointer's position into a slider value by filtering the slider's own mouse events. A
 * left press or a drag goes through setValueAtPointer(), which leaves the pixel arithmetic to
 * sliderValueAt(); a release goes to slot_MoveSliderValueChange(), which emits the value.
 * QSlider's own handling follows each of these steps.
 */
#include "MoveSlider.h"

#include "CpiStepRules.h"

#include <QMouseEvent>

namespace {
const char* const kStyle = "QSlider::add-page:Horizontal{background-color:#616161;height:2px;}"
                           "QSlider::sub-page:Horizontal{background-color:#00D862;height:2px;}"
                           "QSlider::groove:Horizontal{background:#616161;height:2px;}"
                           "QSlider::handle:Horizontal{height:10px;width:12px;border-image: "
                           "url(:/picture/picture/Slider/knob.png);margin:-5 px;}"
                           // Disabled, it shows no value: a grey line without its knob.
                           "QSlider::sub-page:Horizontal:disabled{background-color:#616161;}"
                           "QSlider::handle:Horizontal:disabled{border-image:none;"
                           "background:transparent;}";
} // namespace

MoveSlider::MoveSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setStyleSheet(QString::fromLatin1(kStyle));
    // The slider is its own filter, so eventFilter() runs before QSlider's event handling.
    installEventFilter(this);
    setCPIType(5, 100, 200, 10);
}

void MoveSlider::setCPIType(int minimum, int maximum, int width, int height)
{
    resize(width, height);
    setMaximum(maximum);
    setMinimum(minimum);
    setSingleStep(1);
    setPageStep(1);
    // Kept apart from QSlider's range: a later setRange() alone does not change which values are
    // reported.
    m_minimum = minimum;
    m_maximum = maximum;
}

void MoveSlider::setValueAtPointer(int x)
{
    // With the range 5 to 100 and a width of 200, pixel 100 gives 5 + 100 / 199 * 95 = 52.7, cut
    // to 52.
    setValue(sliderValueAt(minimum(), maximum(), x, width()));
}

void MoveSlider::slot_MoveSliderValueChange()
{
    const int v = value();
    // A value outside the range last given to setCPIType() is dropped without a signal.
    if (v >= m_minimum && v <= m_maximum) {
        setValue(v);
        emit sig_ValueChange(v);
    }
}

bool MoveSlider::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the pointer before the widget's own handling, which
    // ignores it while disabled: a disabled slider takes no value either.
    if (watched != this || !isEnabled())
        return QSlider::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            setValueAtPointer(mouse->pos().x());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The middle button counts too, since a drag with it also moves the value below.
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::MiddleButton)
            slot_MoveSliderValueChange();
        break;
    }
    case QEvent::MouseMove:
        // With mouse tracking on, moves arrive with no button held; hovering must not change the
        // value.
        if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
            setValueAtPointer(static_cast<QMouseEvent*>(event)->pos().x());
        break;
    default:
        break;
    }
    return QSlider::eventFilter(watched, event); // the standard handling runs too
}
