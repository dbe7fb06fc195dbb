#pragma once
// One CPI stage row of the main settings page: a tick box that turns the
// stage on or off, the stage number, a CPI slider with its minimum, middle
// and maximum captions, and a CPI spin box, both built for the model.
//
// The row keeps slider and spin box in step: while the user drags, the spin
// box follows live and the stage is reported once, on release; a spin box
// step or a committed entry is reported at once and moves the slider. It asks
// the page before a stage is turned off (the last one may not be).
#include <QWidget>

namespace Ui {
class CPIForm;
}
class CPISlider;
class QCheckBox;
class USpinBox;

class CPIForm : public QWidget
{
    Q_OBJECT
public:
    CPIForm(QWidget* parent, int level);
    ~CPIForm() override;

    // Rebuilds slider and spin box for the model's CPI range and steps.
    void setMouseType(int type);
    // Shows a value and a tick state: the slider clamps to its range, the
    // spin box shows the value as it is.
    void setCPIValue(int value, bool ticked);
    // Shows that the stage was not read: no tick, no value (the slider at
    // its start, a dash in the spin box). Nothing is reported.
    void setUnread();
    // The row's value: the spin box's, or the level's default CPI of the
    // model when the spin box shows less than the minimum (0, say).
    int returnValue() const;
    void setIsCheckState(bool state);
    bool isCheckState() const { return m_checkState; }
    // An unavailable row (hidden by a five-row layout) never counts as on.
    void setIsAvailable(bool available);
    bool isAvailable() const { return m_available; }

    int level() const { return m_level; }
    int mouseType() const { return m_mouseType; }
    CPISlider* slider() const { return m_slider; }
    USpinBox* spinBox() const { return m_spinBox; }
    QCheckBox* checkBox() const;

signals:
    void sig_CurrentCPIValue(int level, int value);
    void sig_CheckIsLastOneCpi(int level, int value);
    void sig_CpiSliderChange(bool type);

public slots:
    void on_CPICheckBox_stateChanged(int state);
    void slot_ToSigCPISliderValue(int value);
    void slot_ToSigCPISpinboxValue(int value);
    void slot_SetCPISliderValue(int value);
    void slot_SetCPISpinboxValue(int value);
    void on_CPICheckBox_clicked();

private:
    void rebuildSliderAndSpinBox(int type);
    void createSliderAndSpinBox(int type);
    void connectSliderAndSpinBox();
    void setControlsEnabled(bool on);

    Ui::CPIForm* ui;
    int m_level;
    int m_minimum = 0;
    int m_mouseType = 0;
    CPISlider* m_slider = nullptr;
    USpinBox* m_spinBox = nullptr;
    bool m_checkState = false;
    bool m_available = true;
};
