/*
 * Keeps the drawing as data (strokes, a background image, one text and its style) and rebuilds the
 * picture from it for each paint and each save. composePicture gathers that state; paintEvent
 * enlarges the result, and saveDrawImageResult encodes it as a BMP, so display and file share one
 * path. Two line edits divide the text work: lineEdit holds the characters and takes the typing,
 * lineEditSaveFont holds the committed position and font. Pointer events extend strokes in brush
 * mode and drag the text when neither mode is on.
 */
#include "DrawBorderWidget.h"
#include "ui_DrawBorderWidget.h"

#include "AtomicFile.h"
#include "Paths.h"
#include "ProgramLog.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QtDebug>

namespace {
QFont defaultTextFont()
{
    QFont font(QStringLiteral("Source Han Sans CN"));
    font.setWeight(QFont::Bold);
    return font;
}
} // namespace

DrawBorderWidget::DrawBorderWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::DrawBorderWidget),
      styleHead(QStringLiteral("QLineEdit{border:none;background:transparent;font-weight:99;")),
      fontSizeStyle(QStringLiteral("font-size:81px;")), colourStyle(QStringLiteral("color:white;")),
      styleTail(QStringLiteral("}"))
{
    ui->setupUi(this);
    // The committed text's position and font; it never takes a click.
    ui->lineEditSaveFont->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QLineEdit* edit : {ui->lineEditSaveFont, ui->lineEdit}) {
        edit->setFont(defaultTextFont());
        edit->setEnabled(false);
        edit->setAlignment(Qt::AlignCenter);
    }
    ui->lineEdit->raise();
    applyTextStyle();
    ui->lineEditSaveFont->setStyleSheet(styleHead + fontSizeStyle + colourStyle + styleTail);
    setCanvasSize(canvasWidth, canvasHeight);
    ui->lineEdit->hide();
}

DrawBorderWidget::~DrawBorderWidget()
{
    delete ui;
}

// The sheet is joined in a fixed order, since styleHead opens the brace and styleTail closes it.
// Only the typing edit is restyled here; lineEditSaveFont gets its sheet in the constructor and in
// setTextFontSize.
void DrawBorderWidget::applyTextStyle()
{
    ui->lineEdit->setStyleSheet(styleHead + fontSizeStyle + colourStyle + styleTail);
}

// ------------------------------------------------------------------ modes

void DrawBorderWidget::setBrushMode(bool on)
{
    brushMode = on;
}

void DrawBorderWidget::setTextMode(bool on)
{
    textMode = on;
    if (!on)
        update();
    ui->lineEdit->setEnabled(on);
    ui->lineEditSaveFont->setEnabled(on);
    // The editor opens where the text was last dropped, because dragging moves only
    // lineEditSaveFont.
    ui->lineEdit->move(ui->lineEditSaveFont->pos());
    ui->lineEdit->setVisible(on);
    if (on)
        ui->lineEdit->setFocus();
}

void DrawBorderWidget::setBlackBackground(bool black)
{
    blackBackground = black;
    update();
    // The typed text takes the opposite colour of the background so that it stays readable while
    // being edited.
    colourStyle = black ? QStringLiteral("color:white;") : QStringLiteral("color:black;");
    applyTextStyle();
}

void DrawBorderWidget::setTextFontSize(int px)
{
    fontPixelSize = px;
    fontSizeStyle = QStringLiteral("font-size:%1px;").arg(px);
    applyTextStyle();
    ui->lineEditSaveFont->setStyleSheet(styleHead + fontSizeStyle + colourStyle + styleTail);
    update();
}

void DrawBorderWidget::setTextFont(const QFont& font)
{
    ui->lineEdit->setFont(font);
    ui->lineEditSaveFont->setFont(font);
    update();
}

void DrawBorderWidget::setBackgroundPicture(const QString& path)
{
    picturePath = path;
    // A file that does not load draws nothing.
    backgroundImage = path.isEmpty() ? QImage() : QImage(path);
    update();
}

void DrawBorderWidget::loadSavedPicture(int mouseType, const QString& configNumber)
{
    // The stored picture comes back as a flat background: its old strokes and text can no longer
    // be undone or edited. Without a file the present background stays.
    const QString path = currentPicturePath(mouseType, configNumber);
    if (QFile::exists(path))
        setBackgroundPicture(path);
}

// ----------------------------------------------------------------- editing

void DrawBorderWidget::undoStroke()
{
    if (strokes.isEmpty())
        return;
    // One entry is a whole line from press to release, so a single undo removes all its points.
    strokes.removeLast();
    update();
}

void DrawBorderWidget::eraseAll()
{
    // The empty path drops both the picture and its path, so that hasDrawing turns false once
    // strokes and text are gone too. Font, size and background colour are kept.
    setBackgroundPicture(QString());
    strokes.clear();
    ui->lineEdit->clear();
    ui->lineEdit->move(0, 0);
    update();
}

bool DrawBorderWidget::hasDrawing() const
{
    return !picturePath.isEmpty() || !strokes.isEmpty() || !ui->lineEdit->text().isEmpty();
}

void DrawBorderWidget::setCanvasSize(int width, int height)
{
    canvasWidth = width;
    canvasHeight = height;
    // Both edits are as large as the canvas and centre their text, so a position of (0, 0) means
    // text in the middle.
    ui->lineEdit->move(0, 0);
    ui->lineEdit->resize(width, height);
    ui->lineEditSaveFont->resize(width, height);
    resize(width, height);
}

QPoint DrawBorderWidget::textPosition() const
{
    return ui->lineEditSaveFont->pos();
}

QString DrawBorderWidget::text() const
{
    return ui->lineEdit->text();
}

void DrawBorderWidget::setText(const QString& text)
{
    ui->lineEdit->setText(text);
    update();
}

// ------------------------------------------------------------------ pointer

void DrawBorderWidget::mousePressEvent(QMouseEvent* event)
{
    if (brushMode && event->button() == Qt::LeftButton) {
        strokes.append(QVector<QPoint>{event->pos()});
        update();
    }
}

void DrawBorderWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->pos();
    if (brushMode) {
        // A drag begun with another button can arrive before the first stroke exists, and last()
        // needs an element.
        if (!strokes.isEmpty()) {
            strokes.last().append(at);
            update();
        }
        return;
    }
    if (textMode || ui->lineEdit->text().isEmpty())
        return;
    // The text's centre follows the pointer; the canvas edge is no place for it.
    if (at.x() > 0 && at.x() < canvasWidth && at.y() > 0 && at.y() < canvasHeight) {
        // The position is the pointer less half the canvas: on 192 x 144, a pointer at (150, 100)
        // gives (54, 28).
        ui->lineEditSaveFont->move(at.x() - canvasWidth / 2, at.y() - canvasHeight / 2);
        update();
    }
}

void DrawBorderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (brushMode && event->button() == Qt::LeftButton && !strokes.isEmpty()) {
        strokes.last().append(event->pos());
        update();
    }
}

// ------------------------------------------------------------ the picture

QImage DrawBorderWidget::composePicture() const
{
    ScreenPictureContent content;
    // The canvas is divided back to screen pixels: 192 x 144 at a scale of 3 gives 64 x 48.
    // Strokes and the text position are passed on undivided, in canvas pixels.
    content.pictureSize = QSize(int(canvasWidth / scale), int(canvasHeight / scale));
    content.blackBackground = blackBackground;
    content.background = backgroundImage;
    content.strokes = strokes;
    // During text mode the visible line edit shows the text itself; composing it as well would
    // draw it twice.
    if (!textMode) {
        content.text = ui->lineEdit->text();
        QFont font = ui->lineEditSaveFont->font();
        font.setBold(true);
        // 81 canvas pixels become 27 at a scale of 3. A size of 2 would become 0, which QFont does
        // not accept, hence the lower bound of 1.
        font.setPixelSize(qMax(1, int(fontPixelSize / scale)));
        content.textFont = font;
        content.textPosition = ui->lineEditSaveFont->pos();
    }
    return composeScreenPicture(content);
}

void DrawBorderWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Smoothing would blur the enlarged picture; without it each picture pixel stays a sharp
    // block.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QImage picture = composePicture();
    painter.drawImage(QRect(0, 0, int(picture.width() * scale), int(picture.height() * scale)),
                      picture);
}

void DrawBorderWidget::leaveTextMode()
{
    textMode = false;
    update();
    ui->lineEdit->setEnabled(false);
    ui->lineEditSaveFont->setEnabled(false);
    ui->lineEdit->move(ui->lineEditSaveFont->pos());
    ui->lineEdit->hide();
}

DrawBorderWidget::SaveResult DrawBorderWidget::saveDrawImageResult(int mouseType,
                                                                   const QString& configNumber)
{
    // Must come before composePicture, which omits the text while text mode is on.
    leaveTextMode();
    const QString path = currentPicturePath(mouseType, configNumber);
    qCDebug(programLog) << "saveDrawImage filePathName" << path;
    if (!hasDrawing())
        return SaveResult::NothingDrawn;
    const QByteArray bmp = screenPictureBmp(composePicture());
    // Written whole or not at all: a failed write leaves the earlier file.
    const bool written = !bmp.isEmpty() && writeFileAtomically(path, bmp);
    qCDebug(programLog) << (written ? "save widget screen succed" : "save widget screen failed");
    return written ? SaveResult::Saved : SaveResult::WriteFailed;
}

bool DrawBorderWidget::saveDrawImage(int mouseType, const QString& configNumber)
{
    return saveDrawImageResult(mouseType, configNumber) == SaveResult::Saved;
}
