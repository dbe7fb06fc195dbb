#pragma once
// The picture of a mouse's small screen as the screen dialog composes it:
// strokes, one line of text and a background picture, at the screen's own
// resolution. Composed here at that size, never grabbed from the screen, so
// that the stored file is pixel-exact whatever the display's scaling.
//
// The canvas shows the picture enlarged kCanvasScale times: canvas point
// (x, y) is picture pixel (x / 3, y / 3), rounded to the nearest, halves away
// from zero.
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>

constexpr int kCanvasScale = 3;

// 64 x 48 pixels; 128 x 32 for mouse type 3.
QSize screenPictureSize(int mouseType);
// The canvas on the PC screen: the picture times kCanvasScale.
QSize screenCanvasSize(int mouseType);

QPoint canvasToPicturePoint(const QPoint& canvasPoint);

struct ScreenPictureContent
{
    QSize pictureSize{64, 48};
    bool blackBackground = true;      // black ground, white drawing; else the reverse
    QImage background;                // stretched over the whole picture; null for none
    QVector<QVector<QPoint>> strokes; // canvas coordinates
    QString text;                     // empty for none
    QFont textFont;                   // at picture scale
    QPoint textPosition;              // canvas coordinates of the text box's corner
};

// The picture, ARGB32 at pictureSize: drawn pixels are exactly white on black
// (or black on white); text edges may be grey.
QImage composeScreenPicture(const ScreenPictureContent& content);

// The picture as a Windows BMP file: 24 bits per pixel, no compression, no
// palette, rows bottom-up padded to 4 bytes, data at offset 54.
QByteArray screenPictureBmp(const QImage& picture);
