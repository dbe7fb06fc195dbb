#pragma once
// The screen dialog's drawing surface: the picture of the mouse's small
// screen (64 x 48 pixels, 128 x 32 for type 3) shown three times enlarged,
// so that each picture pixel is a 3 x 3 block. The user draws free-hand
// strokes, writes one line of text and may lay a picture file underneath;
// the result is stored as the configuration's drawImage.BMP, which the device
// layer turns into the screen's one-bit picture.
#include "ScreenPicture.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QVector>
#include <QWidget>

namespace Ui {
class DrawBorderWidget;
}

class DrawBorderWidget : public QWidget
{
    Q_OBJECT
public:
    enum class SaveResult
    {
        Saved,
        NothingDrawn, // nothing written; an earlier file stays
        WriteFailed,  // nothing written; an earlier file stays as it was
    };

    explicit DrawBorderWidget(QWidget* parent = nullptr);
    ~DrawBorderWidget() override;

    void setBrushMode(bool on);
    bool isBrushMode() const { return brushMode; }
    void setTextMode(bool on);
    bool isTextMode() const { return textMode; }
    void setBlackBackground(bool black);
    void setTextFontSize(int px);
    void setTextFont(const QFont& font);
    void setBackgroundPicture(const QString& path);
    // Shows the configuration's stored picture, when there is one, as the
    // background to draw over.
    void loadSavedPicture(int mouseType, const QString& configNumber);
    void undoStroke();
    void eraseAll();
    bool hasDrawing() const;
    // Writes the picture into the configuration's drawImage.BMP; true only
    // when the file now holds it.
    bool saveDrawImage(int mouseType, const QString& configNumber);
    SaveResult saveDrawImageResult(int mouseType, const QString& configNumber);
    void setCanvasSize(int width, int height);

    // The picture as it would be stored now, at the screen's resolution.
    QImage composePicture() const;
    QSize canvasSize() const { return QSize(canvasWidth, canvasHeight); }
    const QVector<QVector<QPoint>>& strokeList() const { return strokes; }
    QString backgroundPicture() const { return picturePath; }
    QPoint textPosition() const;
    QString text() const;
    void setText(const QString& text);

signals:
    // Declared; never sent.
    void sig_DrawImage(QImage image);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTextStyle();
    void leaveTextMode();

    Ui::DrawBorderWidget* ui;
    int canvasWidth = 192;
    int canvasHeight = 144;
    double scale = kCanvasScale;
    bool brushMode = false;
    bool textMode = false;
    bool blackBackground = true;
    QVector<QVector<QPoint>> strokes;
    QString picturePath;
    QImage backgroundImage;
    int fontPixelSize = 81;
    QString styleHead;
    QString fontSizeStyle;
    QString colourStyle;
    QString styleTail;
};
