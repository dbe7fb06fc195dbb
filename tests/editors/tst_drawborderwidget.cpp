// The screen picture canvas: strokes, text and background composed into the
// screen's picture, and the drawImage.BMP file it stores.
#include "DrawBorderWidget.h"
#include "Paths.h"
#include "ScreenPicture.h"
#include "TestAppDir.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>

namespace {
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 le32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint16 le16(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// A stroke drawn with the mouse, through the given canvas points.
void drawStroke(QWidget* canvas, const QVector<QPoint>& points)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, points.first());
    for (int i = 1; i < points.size(); ++i) {
        QMouseEvent move(QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, points.last());
}

// A drag with neither mode on, which moves the text.
void dragTo(QWidget* canvas, const QPoint& to)
{
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
}

int countPixels(const QImage& picture, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixel(x, y) == colour ? 1 : 0;
    return count;
}
} // namespace

class TstDrawBorderWidget : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_appDir.reset(new TestAppDir); }
    void cleanup() { m_appDir.reset(); }

    void canvasPointsToPicturePixels_data()
    {
        QTest::addColumn<QPoint>("canvas");
        QTest::addColumn<QPoint>("picture");
        QTest::newRow("4,4") << QPoint(4, 4) << QPoint(1, 1);
        QTest::newRow("5,5") << QPoint(5, 5) << QPoint(2, 2);
        QTest::newRow("0,0") << QPoint(0, 0) << QPoint(0, 0);
        QTest::newRow("191,143") << QPoint(191, 143) << QPoint(64, 48);
    }
    void canvasPointsToPicturePixels()
    {
        QFETCH(QPoint, canvas);
        QFETCH(QPoint, picture);
        QCOMPARE(canvasToPicturePoint(canvas), picture);
    }

    void strokes()
    {
        DrawBorderWidget canvas;
        canvas.setBrushMode(true);
        drawStroke(&canvas, {QPoint(4, 4), QPoint(4, 5)});
        QImage picture = canvas.composePicture();
        QCOMPARE(picture.size(), QSize(64, 48));
        QCOMPARE(picture.pixel(1, 1), qRgb(255, 255, 255));
        QCOMPARE(picture.pixel(1, 2), qRgb(255, 255, 255)); // (4, 5) rounds to (1, 2)
        QCOMPARE(countPixels(picture, qRgb(255, 255, 255)), 2);

        // A stroke of one point draws nothing, but it is a drawing.
        DrawBorderWidget dot;
        dot.setBrushMode(true);
        QTest::mousePress(&dot, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(dot.strokeList().size(), 1);
        QVERIFY(dot.hasDrawing());
        QCOMPARE(countPixels(dot.composePicture(), qRgb(0, 0, 0)), 64 * 48);

        // Without brush mode, or with another button, no stroke starts.
        DrawBorderWidget idle;
        drawStroke(&idle, {QPoint(4, 4), QPoint(40, 40)});
        idle.setBrushMode(true);
        QTest::mousePress(&idle, Qt::RightButton, {}, QPoint(4, 4));
        QTest::mouseRelease(&idle, Qt::RightButton, {}, QPoint(9, 9));
        QVERIFY(idle.strokeList().isEmpty());
        QVERIFY(!idle.hasDrawing());

        // White ground: black drawing.
        canvas.setBlackBackground(false);
        picture = canvas.composePicture();
        QCOMPARE(picture.pixel(1, 1), qRgb(0, 0, 0));
        QCOMPARE(picture.pixel(10, 10), qRgb(255, 255, 255));
    }

    void undoAndErase()
    {
        DrawBorderWidget canvas;
        canvas.setBrushMode(true);
        drawStroke(&canvas, {QPoint(3, 3), QPoint(30, 3)});
        drawStroke(&canvas, {QPoint(3, 30), QPoint(30, 30)});
        canvas.undoStroke();
        QCOMPARE(canvas.strokeList().size(), 1);
        QCOMPARE(canvas.composePicture().pixel(5, 1), qRgb(255, 255, 255));
        QCOMPARE(canvas.composePicture().pixel(5, 10), qRgb(0, 0, 0));

        // The text, moved away from the middle, then everything erased.
        canvas.setBrushMode(false);
        canvas.setText(QStringLiteral("Hi"));
        dragTo(&canvas, QPoint(120, 100));
        const QPoint textAt(120 - 96, 100 - 72);
        QCOMPARE(canvas.textPosition(), textAt);
        canvas.setBackgroundPicture(QStringLiteral("/nowhere/picture.bmp"));
        canvas.eraseAll();
        QVERIFY(canvas.strokeList().isEmpty());
        QVERIFY(canvas.text().isEmpty());
        QVERIFY(canvas.backgroundPicture().isEmpty());
        QVERIFY(!canvas.hasDrawing());
        QCOMPARE(canvas.textPosition(), textAt); // the committed text's place stays
        canvas.undoStroke();                     // nothing left to undo
        QVERIFY(canvas.strokeList().isEmpty());
        QCOMPARE(countPixels(canvas.composePicture(), qRgb(0, 0, 0)), 64 * 48);
    }

    void movingTheText()
    {
        DrawBorderWidget canvas;
        dragTo(&canvas, QPoint(50, 50)); // no text: nothing moves
        QCOMPARE(canvas.textPosition(), QPoint(0, 0));
        canvas.setText(QStringLiteral("A"));
        dragTo(&canvas, QPoint(100, 80));
        QCOMPARE(canvas.textPosition(), QPoint(4, 8));
        // The canvas edge is no place for it.
        for (const QPoint& edge :
             {QPoint(0, 50), QPoint(192, 50), QPoint(50, 0), QPoint(50, 144)}) {
            dragTo(&canvas, edge);
            QCOMPARE(canvas.textPosition(), QPoint(4, 8));
        }
        // Not while writing or drawing either.
        canvas.setTextMode(true);
        dragTo(&canvas, QPoint(60, 60));
        canvas.setTextMode(false);
        canvas.setBrushMode(true);
        dragTo(&canvas, QPoint(60, 60));
        QCOMPARE(canvas.textPosition(), QPoint(4, 8));
        // The committed text is drawn into the picture, not while writing.
        canvas.setBrushMode(false);
        canvas.setTextFontSize(99);
        QVERIFY(countPixels(canvas.composePicture(), qRgb(0, 0, 0)) < 64 * 48);
        canvas.setTextMode(true);
        QCOMPARE(countPixels(canvas.composePicture(), qRgb(0, 0, 0)), 64 * 48);
    }

    void theSavedFile_data()
    {
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("fileSize");
        QTest::newRow("QZR07") << 11 << QSize(64, 48) << 9270;
        QTest::newRow("KX810") << 3 << QSize(128, 32) << 12342;
    }
    void theSavedFile()
    {
        QFETCH(int, mouseType);
        QFETCH(QSize, size);
        QFETCH(int, fileSize);
        DrawBorderWidget canvas;
        const QSize canvasSize = screenCanvasSize(mouseType);
        canvas.setCanvasSize(canvasSize.width(), canvasSize.height());
        canvas.setBrushMode(true);
        drawStroke(&canvas, {QPoint(3, 3), QPoint(60, 3), QPoint(60, 60)});
        canvas.setText(QStringLiteral("X")); // typed, still being written
        canvas.setTextMode(true);
        QVERIFY(canvas.saveDrawImage(mouseType, QStringLiteral("2")));
        QVERIFY(!canvas.isTextMode()); // saving leaves text mode

        const QByteArray file = readAll(currentPicturePath(mouseType, QStringLiteral("2")));
        QCOMPARE(file.size(), fileSize);
        QCOMPARE(file.left(2), QByteArray("BM"));
        QCOMPARE(le32(file, 2), quint32(fileSize));
        QCOMPARE(le32(file, 10), quint32(54));           // data offset
        QCOMPARE(qint32(le32(file, 18)), size.width());  // width
        QCOMPARE(qint32(le32(file, 22)), size.height()); // height: positive, rows bottom-up
        QCOMPARE(le16(file, 28), quint16(24));           // bits per pixel
        QCOMPARE(le32(file, 30), quint32(0));            // no compression

        QImage stored;
        QVERIFY(stored.loadFromData(file, "BMP"));
        QCOMPARE(stored.size(), size);
        // The stroke's pixels are pure white; ground pure black (the text
        // sits elsewhere and may be grey at its edges).
        QCOMPARE(stored.pixel(1, 1), qRgb(255, 255, 255));
        QCOMPARE(stored.pixel(20, 1), qRgb(255, 255, 255));
        QCOMPARE(stored.pixel(20, 20), qRgb(255, 255, 255));
        QCOMPARE(stored.pixel(0, size.height() - 1), qRgb(0, 0, 0));
        QCOMPARE(stored.convertToFormat(QImage::Format_RGB32),
                 canvas.composePicture().convertToFormat(QImage::Format_RGB32));

        // Strokes alone: every pixel exactly 255 or 0.
        canvas.setText(QString());
        QVERIFY(canvas.saveDrawImage(mouseType, QStringLiteral("2")));
        QVERIFY(stored.load(currentPicturePath(mouseType, QStringLiteral("2")), "BMP"));
        const int white = countPixels(stored, qRgb(255, 255, 255));
        QVERIFY(white > 0);
        QCOMPARE(white + countPixels(stored, qRgb(0, 0, 0)), size.width() * size.height());
    }

    // Nothing drawn, or a file that cannot be written: false, and whatever
    // file was there stays as it was.
    void nothingIsWrittenWithoutADrawing()
    {
        const QString path = currentPicturePath(11, QStringLiteral("1"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier picture");
        old.close();
        DrawBorderWidget canvas;
        QCOMPARE(canvas.saveDrawImageResult(11, QStringLiteral("1")),
                 DrawBorderWidget::SaveResult::NothingDrawn);
        QVERIFY(!canvas.saveDrawImage(11, QStringLiteral("1")));
        QCOMPARE(readAll(path), QByteArray("earlier picture"));
    }

    void aFailedWriteIsReported()
    {
        // A folder where the file belongs: the file cannot be written.
        const QString path = currentPicturePath(11, QStringLiteral("4"));
        QVERIFY(QDir().mkpath(path));
        QVERIFY(QFile(path + QStringLiteral("/inside")).open(QIODevice::WriteOnly));
        DrawBorderWidget canvas;
        canvas.setBrushMode(true);
        drawStroke(&canvas, {QPoint(3, 3), QPoint(30, 30)});
        QCOMPARE(canvas.saveDrawImageResult(11, QStringLiteral("4")),
                 DrawBorderWidget::SaveResult::WriteFailed);
        QVERIFY(!canvas.saveDrawImage(11, QStringLiteral("4")));
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QFile::exists(path + QStringLiteral("/inside")));
        QCOMPARE(QDir(QFileInfo(path).absolutePath())
                     .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList()); // no temporary left behind
    }

    // A background picture alone counts as a drawing and is stored at the
    // screen's size; the stored picture is shown again by the next canvas.
    void aBackgroundPicture()
    {
        const QString source = m_appDir->path() + QStringLiteral("/photo.bmp");
        QImage photo(16, 12, QImage::Format_RGB32);
        photo.fill(qRgb(255, 255, 255));
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 12; ++y)
                photo.setPixel(x, y, qRgb(0, 0, 0));
        QVERIFY(photo.save(source, "BMP"));
        DrawBorderWidget canvas;
        canvas.setBackgroundPicture(source);
        QVERIFY(canvas.hasDrawing());
        QVERIFY(canvas.saveDrawImage(11, QStringLiteral("3")));
        QImage stored(currentPicturePath(11, QStringLiteral("3")), "BMP");
        QCOMPARE(stored.size(), QSize(64, 48));
        QCOMPARE(stored.pixel(5, 20), qRgb(0, 0, 0));
        QCOMPARE(stored.pixel(50, 20), qRgb(255, 255, 255));

        DrawBorderWidget next;
        next.loadSavedPicture(11, QStringLiteral("3"));
        QCOMPARE(next.backgroundPicture(), currentPicturePath(11, QStringLiteral("3")));
        DrawBorderWidget none;
        none.loadSavedPicture(11, QStringLiteral("5"));
        QVERIFY(none.backgroundPicture().isEmpty());

        // A picture that does not load draws nothing.
        DrawBorderWidget broken;
        broken.setBackgroundPicture(m_appDir->path() + QStringLiteral("/missing.bmp"));
        QCOMPARE(countPixels(broken.composePicture(), qRgb(0, 0, 0)), 64 * 48);
    }

    // The widget shows the picture three times enlarged: each picture pixel
    // is a 3 x 3 block.
    void theCanvasShowsThePictureEnlarged()
    {
        DrawBorderWidget canvas;
        canvas.setBrushMode(true);
        drawStroke(&canvas, {QPoint(6, 6), QPoint(6, 7)});
        const QImage shown = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = shown.devicePixelRatio();
        for (int dx = 0; dx < 3; ++dx)
            for (int dy = 0; dy < 3; ++dy)
                QCOMPARE(shown.pixel(int((6 + dx) * ratio), int((6 + dy) * ratio)),
                         qRgb(255, 255, 255));
        QCOMPARE(shown.pixel(int(9 * ratio), int(9 * ratio)), qRgb(0, 0, 0));
    }

private:
    std::unique_ptr<TestAppDir> m_appDir;
};

QTEST_MAIN(TstDrawBorderWidget)
#include "tst_drawborderwidget.moc"
