/*
 * Turns a left press on the disc into a sigColor signal by reading back one rendered pixel.
 * mousePressEvent tests the button and the disc's bounds, then asks m_sampler for the colour at
 * the press's global position. The constructor's sampler tries screenPixelAt first and falls back
 * to widgetPixelAt. A missing colour travels as an empty optional and ends without a signal.
 */
#include "ColorWheel.h"
#include "ui_ColorWheel.h"

#include "ColorDisc.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

std::optional<QColor> screenPixelAt(const QPoint& globalPosition)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const QImage pixel =
        screen->grabWindow(0, globalPosition.x(), globalPosition.y(), 1, 1).toImage();
    if (pixel.isNull() || !pixel.valid(0, 0))
        return std::nullopt;
    return pixel.pixelColor(0, 0);
}

std::optional<QColor> widgetPixelAt(QWidget* widget, const QPoint& globalPosition)
{
    const QPoint local = widget->mapFromGlobal(globalPosition);
    if (!widget->rect().contains(local))
        return std::nullopt;
    // The test above keeps this 1 x 1 region inside the widget.
    const QImage pixel = widget->grab(QRect(local, QSize(1, 1))).toImage();
    if (pixel.isNull() || !pixel.valid(0, 0))
        return std::nullopt;
    return pixel.pixelColor(0, 0);
}

ColorWheel::ColorWheel(QWidget* parent) : QWidget(parent), ui(new Ui::ColorWheel)
{
    ui->setupUi(this);
    m_sampler = [this](const QPoint& globalPosition) {
        std::optional<QColor> colour = screenPixelAt(globalPosition);
        if (!colour)
            colour = widgetPixelAt(this, globalPosition);
        return colour;
    };
}

ColorWheel::~ColorWheel()
{
    delete ui;
}

void ColorWheel::setSampler(ColorSampler sampler)
{
    m_sampler = std::move(sampler);
}

void ColorWheel::mousePressEvent(QMouseEvent* event)
{
    // Only a left click inside the disc, rim included, picks a colour; no
    // other press is handed on.
    if (event->button() != Qt::LeftButton)
        return;
    if (!ColorDisc::contains(event->pos().x(), event->pos().y()))
        return;
    // The point the user clicked, not wherever the pointer is by now.
    const std::optional<QColor> colour = m_sampler ? m_sampler(event->globalPos()) : std::nullopt;
    // An invalid QColor reads as 0, 0, 0, so without isValid a replaced sampler's failure would be
    // sent as black.
    if (!colour || !colour->isValid())
        return;
    emit sigColor(colour->red(), colour->green(), colour->blue());
}
