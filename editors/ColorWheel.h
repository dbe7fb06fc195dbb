#pragma once
// The lighting page's colour picker: a disc of colours (the picture
// bg_light_color.png, generated from picture/ColorDisc.h) of which a left
// click inside reports the colour shown under the pointer. The wheel does not
// compute colours itself: what the user sees at the point is what is sent.
#include <QColor>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

namespace Ui {
class ColorWheel;
}

// Reads the colour shown at a global position; none when it cannot be read.
using ColorSampler = std::function<std::optional<QColor>(const QPoint& globalPosition)>;

// The screen's pixel at that position, from the primary screen's desktop;
// none where the screen cannot be read (Wayland, no display).
std::optional<QColor> screenPixelAt(const QPoint& globalPosition);
// The widget's own rendering at that position; none outside the widget.
std::optional<QColor> widgetPixelAt(QWidget* widget, const QPoint& globalPosition);

class ColorWheel : public QWidget
{
    Q_OBJECT
public:
    explicit ColorWheel(QWidget* parent = nullptr);
    ~ColorWheel() override;

    // Replaces the default sampler: the screen, and the wheel's own rendering
    // where the screen cannot be read.
    void setSampler(ColorSampler sampler);

signals:
    void sigColor(int red, int green, int blue);
    // Declared for the page's form; never sent.
    void redValue(int value);
    void greenValue(int value);
    void blueValue(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Ui::ColorWheel* ui;
    ColorSampler m_sampler;
};
