/*
 * Turns pointer and wheel input into slider values on the CPI step grid. A press or drag maps the
 * pointer's x to a value, snaps it and shows it; a left-button release then hands over to the
 * subclass's commitReleasedValue. The wheel gathers its angle into whole notches, moves the slider
 * at once and restarts a timer, and reportSnappedValue sends the value when that timer runs out.
 */
#include "CPISlider.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace {
const char* const kStyle =
    "QSlider::add-page:Horizontal{background-color:#616161;height:2px;}"
    "QSlider::sub-page:Horizontal{background-color:#00D862;height:2px;}"
    "QSlider::groove:Horizontal{background:#616161;height:2px;}"
    "QSlider::handle:Horizontal{height:10px;width:12px;border-image:url(:/picture/picture/"
    "btn_move.png);margin:-5-1.5px;}"
    "QSlider::handle:Horizontal:pressed{height:10px;width:12px; border-image:url(:/picture/"
    "picture/btn_move_hl.png);margin:-5-1.5px;}";
} // namespace

CPISlider::CPISlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    resize(200, 10);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QString::fromLatin1(kStyle));
    m_wheelRest.setSingleShot(true);
    m_wheelRest.setInterval(kWheelRestMs);
    connect(&m_wheelRest, &QTimer::timeout, this, &CPISlider::reportSnappedValue);
}

// Must run before any input counts, since pointer and wheel both snap against m_steps. Qt clamps
// the current value to the new range, which can itself emit valueChanged.
void CPISlider::setSteps(const CpiSteps& steps)
{
    m_steps = steps;
    setMaximum(steps.maximum);
    setMinimum(steps.minimum);
    setSingleStep(steps.step);
}

void CPISlider::setValueAtPointer(int x)
{
    // On the grid already while it moves: the spin box shows, live, the
    // value the release will take.
    setValue(snapReleasedValue(m_steps, sliderValueAt(minimum(), maximum(), x, width())));
}

void CPISlider::reportSnappedValue()
{
    setValue(snapReleasedValue(m_steps, value()));
    // Read back because setValue clamps to the slider's range.
    const int v = value();
    emit sig_SliderValueChange(v);
    emit sig_CpiSliderChange(true);
}

void CPISlider::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    emit sig_IsMovingSlider(true);
    if (event->button() == Qt::LeftButton)
        setValueAtPointer(event->pos().x());
}

void CPISlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->buttons() == Qt::NoButton)
        return;
    setValueAtPointer(event->pos().x());
}

void CPISlider::wheelEvent(QWheelEvent* event)
{
    if (!isEnabled() || isSliderDown()) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint delta = event->angleDelta();
    m_wheelAngle += delta.y() != 0 ? delta.y() : delta.x();
    // Division drops the part notch: turns of 50, 100 and 150 in sum give 0, 0 and 1 notch, and 30
    // stays for the next event.
    const int notches = m_wheelAngle / QWheelEvent::DefaultDeltasPerStep;
    if (notches == 0)
        return;
    m_wheelAngle -= notches * QWheelEvent::DefaultDeltasPerStep;
    // From the grid value shown, a grid step a notch, within the range.
    int v = snapReleasedValue(m_steps, value());
    for (int i = 0; i < qAbs(notches); ++i)
        v = notches > 0 ? stepUp(m_steps, v) : stepDown(m_steps, v);
    setValue(v);
    // Restarts a running timer, so a burst of notches ends in one report.
    m_wheelRest.start();
}

void CPISlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    emit sig_IsMovingSlider(false);
    if (event->button() == Qt::LeftButton)
        commitReleasedValue();
}
