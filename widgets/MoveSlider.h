#pragma once
// The program's general slider: the value jumps to the pressed point, follows
// drags, and is reported once, when the button is released. Values set in
// code, by the wheel or the keyboard are not reported.
#include <QSlider>

class MoveSlider : public QSlider
{
    Q_OBJECT
public:
    explicit MoveSlider(QWidget* parent = nullptr);

    // Size, range (single and page step 1), and the range a reported value
    // must lie in.
    void setCPIType(int minimum, int maximum, int width, int height);

signals:
    void sig_ValueChange(int value);

public slots:
    void slot_MoveSliderValueChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setValueAtPointer(int x);

    int m_minimum = 0;
    int m_maximum = 0;
};
