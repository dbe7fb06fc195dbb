/*
 * Composes strokes, text and a background into an image at the mouse screen's own pixel size, and
 * encodes such an image as BMP bytes. Layers are painted in the order ground, background, strokes,
 * text, each over the one before. Positions arrive in canvas units and are scaled down while
 * drawing; the font is used as given.
 */
#include "ScreenPicture.h"

#include "MouseModels.h"

#include <QBuffer>
#include <QPainter>

#include <cmath>

QSize screenPictureSize(int mouseType)
{
    return isKX810(mouseType) ? QSize(128, 32) : QSize(64, 48);
}

QSize screenCanvasSize(int mouseType)
{
    return screenPictureSize(mouseType) * kCanvasScale;
}

QPoint canvasToPicturePoint(const QPoint& canvasPoint)
{
    // Division in double lets lround see the fraction: canvas 4 becomes pixel 1 (1.33) and 5
    // becomes pixel 2 (1.67).
    return QPoint(int(std::lround(canvasPoint.x() / double(kCanvasScale))),
                  int(std::lround(canvasPoint.y() / double(kCanvasScale))));
}

QImage composeScreenPicture(const ScreenPictureContent& content)
{
    QImage picture(content.pictureSize, QImage::Format_ARGB32);
    const QColor ground = content.blackBackground ? Qt::black : Qt::white;
    const QColor ink = content.blackBackground ? QColor(255, 255, 255, 255) : QColor(0, 0, 0, 255);
    picture.fill(ground);
    QPainter painter(&picture);
    if (!content.background.isNull())
        painter.drawImage(QRect(QPoint(0, 0), content.pictureSize), content.background);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(ink, 1));
    for (const QVector<QPoint>& stroke : content.strokes) {
        // Each segment needs the point before it, so a stroke with a single point draws nothing.
        for (int i = 1; i < stroke.size(); ++i)
            painter.drawLine(canvasToPicturePoint(stroke[i - 1]), canvasToPicturePoint(stroke[i]));
    }
    if (!content.text.isEmpty()) {
        painter.setFont(content.textFont);
        // The box is as large as the picture and its corner moves with textPosition, so at (0, 0)
        // the text is centred in the picture. Whole-number division truncates here: canvas 5 gives
        // pixel 1.
        const QRect box(content.textPosition.x() / kCanvasScale,
                        content.textPosition.y() / kCanvasScale, content.pictureSize.width(),
                        content.pictureSize.height());
        painter.drawText(box, Qt::AlignCenter, content.text);
    }
    return picture;
}

QByteArray screenPictureBmp(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save returns an empty array, not the bytes written up to then.
    if (!picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP"))
        return QByteArray();
    return bytes;
}
