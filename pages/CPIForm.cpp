/*
 * Shows one CPI stage: a tick box, a slider and a spin box that follow each other. setMouseType
 * builds the two controls for the model's limits and must run before they can be used, which is
 * why other methods test them for null. User changes leave as signals carrying the stage's index,
 * and the page acts on them.
 */
#include "CPIForm.h"
#include "ui_CPIForm.h"

#include "MouseModels.h"
#include "OneKindSingleStepCPISlider.h"
#include "OneKindStepUSpinBox.h"
#include "TwoKindStepCPISlider.h"
#include "TwoKindsStepUSpinBox.h"

#include <QSignalBlocker>

namespace {
constexpr int kLevels = 7;
} // namespace

// level counts from 0 while the label counts from 1: level 0 is shown as "1".
CPIForm::CPIForm(QWidget* parent, int level) : QWidget(parent), ui(new Ui::CPIForm), m_level(level)
{
    ui->setupUi(this);
    ui->NumberLabel->setText(QString::number(level + 1));
}

CPIForm::~CPIForm()
{
    delete ui;
}

QCheckBox* CPIForm::checkBox() const
{
    return ui->CPICheckBox;
}

void CPIForm::setMouseType(int type)
{
    m_mouseType = type;
    rebuildSliderAndSpinBox(type);
}

void CPIForm::rebuildSliderAndSpinBox(int type)
{
    // Deleting the old controls also removes their connections, so a rebuild never leaves a value
    // reported twice.
    delete m_slider;
    delete m_spinBox;
    m_slider = nullptr;
    m_spinBox = nullptr;
    createSliderAndSpinBox(type);
    connectSliderAndSpinBox();
    m_slider->move(37, 3);
    m_spinBox->move(252, 0);
    // Child widgets made after their parent is already visible stay hidden until shown.
    m_slider->show();
    m_spinBox->show();
}

void CPIForm::createSliderAndSpinBox(int type)
{
    int minimum = 0, middle = 0, maximum = 0;
    if (isOneKindStepCpiModel(type)) {
        int step = 0;
        getOneKindStepCpiLimits(type, minimum, middle, maximum, step);
        m_slider = new OneKindSingleStepCPISlider(this, minimum, maximum, step);
        m_spinBox = new OneKindStepUSpinBox(this, minimum, maximum, step);
    } else {
        int step1 = 0, step2 = 0, boundary = 0;
        getTwoKindStepCpiLimits(type, minimum, middle, maximum, step1, step2, boundary);
        m_slider = new TwoKindStepCPISlider(this, minimum, maximum, step1, step2, boundary);
        m_spinBox = new TwoKindsStepUSpinBox(this, minimum, maximum, step1, step2, boundary);
    }
    ui->LeftLabel->setText(QString::number(minimum));
    ui->MiddleLabel->setText(QString::number(middle));
    ui->RightLabel->setText(QString::number(maximum));
    // Kept for returnValue, which takes anything lower as no real value.
    m_minimum = minimum;
}

void CPIForm::connectSliderAndSpinBox()
{
    // The two controls set each other. The circle ends because QSlider sends valueChanged only
    // when its value really changes.
    connect(m_spinBox, &USpinBox::sig_SpinBoxValueChange, this, &CPIForm::slot_SetCPISliderValue);
    connect(m_spinBox, &USpinBox::sig_SpinBoxValueChange, this,
            &CPIForm::slot_ToSigCPISpinboxValue);
    connect(m_spinBox, &USpinBox::sig_CpiSliderChange, this, &CPIForm::sig_CpiSliderChange);
    connect(m_slider, &QSlider::valueChanged, this, &CPIForm::slot_SetCPISpinboxValue);
    connect(m_slider, &CPISlider::sig_SliderValueChange, this, &CPIForm::slot_ToSigCPISliderValue);
    connect(m_slider, &CPISlider::sig_CpiSliderChange, this, &CPIForm::sig_CpiSliderChange);
}

void CPIForm::setControlsEnabled(bool on)
{
    if (m_slider)
        m_slider->setEnabled(on);
    if (m_spinBox)
        m_spinBox->setEnabled(on);
}

void CPIForm::setCPIValue(int value, bool ticked)
{
    ui->CPICheckBox->setChecked(ticked);
    // Set directly, because stateChanged does not fire when the box already had this state.
    setControlsEnabled(ticked);
    if (m_slider)
        m_slider->setValue(value);
    if (m_spinBox)
        m_spinBox->setValue(value);
}

void CPIForm::setUnread()
{
    // The controls stay open: a value given there asks for the mouse to be
    // read (the page's), rather than being taken without a word.
    ui->CPICheckBox->setChecked(false);
    // Must follow the unticking, whose stateChanged handler disables the controls.
    setControlsEnabled(true);
    m_checkState = false;
    if (m_slider) {
        // Without the blocker, the slider's move to its minimum would be copied into the spin box
        // as if it were a value.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(m_slider->minimum());
    }
    if (m_spinBox)
        m_spinBox->setUnread();
}

// Falls back to the model's default for this stage when nothing valid is shown. If the minimum
// were 100, a shown 0 would give the default and a shown 100 would give 100.
int CPIForm::returnValue() const
{
    const int shown = m_spinBox ? m_spinBox->value() : 0;
    if (!m_spinBox || shown < m_minimum)
        return defaultGearCpi(m_mouseType, m_level);
    return shown;
}

void CPIForm::setIsCheckState(bool state)
{
    m_checkState = state && m_available;
}

void CPIForm::setIsAvailable(bool available)
{
    m_available = available;
    // Becoming available again does not bring the check state back; it has to be set anew.
    if (!available)
        m_checkState = false;
}

void CPIForm::on_CPICheckBox_stateChanged(int state)
{
    if (state == Qt::Checked)
        setControlsEnabled(true);
    else if (state == Qt::Unchecked)
        setControlsEnabled(false);
}

void CPIForm::slot_ToSigCPISliderValue(int value)
{
    if (m_level >= 0 && m_level < kLevels)
        emit sig_CurrentCPIValue(m_level, value);
}

void CPIForm::slot_ToSigCPISpinboxValue(int value)
{
    emit sig_CurrentCPIValue(m_level, value);
}

void CPIForm::slot_SetCPISliderValue(int value)
{
    if (m_slider)
        m_slider->setValue(value);
}

void CPIForm::slot_SetCPISpinboxValue(int value)
{
    if (m_spinBox)
        m_spinBox->setValue(value);
}

// clicked comes from the user only, not from setChecked, so loading values does not pass through
// here.
void CPIForm::on_CPICheckBox_clicked()
{
    if (!m_slider || !m_spinBox)
        return;
    if (!ui->CPICheckBox->isChecked()) {
        // The page decides: tick it again, or turn the stage off.
        emit sig_CheckIsLastOneCpi(m_level, returnValue());
        return;
    }
    // Read once before either control is written, so a default taken for an unread stage reaches
    // both controls and the signal alike.
    const int v = returnValue();
    m_spinBox->setValue(v);
    m_slider->setValue(v);
    emit sig_CurrentCPIValue(m_level, v);
    // Stays false when the stage is not available.
    setIsCheckState(true);
}
