// The screen dialog: what it asks of the device for each choice, the KX810's
// layout, the background picture chooser and the intensity slider.
#include "AnalyticsEventNames.h"
#include "DialogDriver.h"
#include "DrawBorderWidget.h"
#include "DrawDialog.h"
#include "MoveSlider.h"
#include "Paths.h"
#include "TestAppDir.h"
#include "TranslationFixture.h"
#include "UnprivilegedRun.h"
#include "WarningType.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// A missing or unopenable file yields an empty array, the same as an empty file, so a check
// against expected bytes or a size fails cleanly instead of stopping the run.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One left-button stroke from (10, 10) to (90, 60). Both points lie inside the 192 x 144 canvas
// and the 384 x 96 one, so the helper serves either layout. It draws only if the canvas is already
// in brush mode, so callers press Brush_Button first.
void drawStroke(QWidget* canvas)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(10, 10));
    // In a move event the button that caused it is NoButton, while the held buttons must name the
    // left one; that is how a drag differs from a mere hover.
    QMouseEvent move(QEvent::MouseMove, QPoint(90, 60), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent delivers at once, so the event may live on the stack and arrives between the press
    // and the release.
    QCoreApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(90, 60));
}
} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so a test starts
// with a fresh dialog for mouse type 11 and configuration 2, and with spies that have counted
// nothing.
class TstDrawDialog : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The fixtures are made before the dialog and released after it, so the directory and the
        // texts are there for the dialog's whole life.
        m_appDir.reset(new TestAppDir);
        m_texts.reset(new TranslationFixture);
        m_dialog.reset(new DrawDialog);
        m_dialog->setMouseParameter(11, 32, 2);
        m_dialog->show();
        // The spies are attached after the dialog is set up and shown. Signals sent during the
        // setup are therefore not counted, and a size of 1 in a test means the test's own action
        // sent it.
        m_images.reset(new QSignalSpy(m_dialog.get(), &DrawDialog::sig_SetImageOnMouse));
        m_displays.reset(new QSignalSpy(m_dialog.get(), &DrawDialog::sig_OLEDScreenParameter));
        m_events.reset(new QSignalSpy(m_dialog.get(), &DrawDialog::sig_SendEventMessageToGA));
    }
    // Releases in the reverse order of init(): the spies before the dialog they watch, the dialog
    // before the fixtures. QtTest calls it after a failed check too, so one failure does not carry
    // over into the next test.
    void cleanup()
    {
        m_events.reset();
        m_displays.reset();
        m_images.reset();
        m_dialog.reset();
        m_texts.reset();
        m_appDir.reset();
    }

    void form()
    {
        QCOMPARE(m_dialog->size(), QSize(960, 640));
        QVERIFY(m_dialog->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(child<QLabel>("OLEDShowLabel")->text(), QStringLiteral("T112"));
        QCOMPARE(child<QPushButton>("ShowCpiValueButton")->text(), QStringLiteral("T358"));
        QCOMPARE(child<QPushButton>("DrawOkButton")->text(), QStringLiteral("T116"));
        // init() has shown the dialog, so a false isVisible() is not merely the effect of a hidden
        // window.
        QVERIFY(!child<QPushButton>("Recall_Button")->isVisible());
        // Three canvas pixels stand for one picture pixel in each direction: 192 / 3 = 64 and 144
        // / 3 = 48, the size at which theBackgroundChooser() finds the stored picture.
        QCOMPARE(m_dialog->canvas()->canvasSize(), QSize(192, 144));
        QCOMPARE(m_dialog->canvas()->geometry(), QRect(8, 6, 192, 144));
        QCOMPARE(m_dialog->configNumber(), QStringLiteral("2"));
    }

    // OK with nothing drawn gives the mouse its own picture back and leaves
    // the stored picture alone.
    void okOnAnEmptyCanvas()
    {
        // The bytes "stored" are no picture at all, so any rewrite of the file by OK would show in
        // the comparison at the end.
        const QString path = currentPicturePath(11, QStringLiteral("2"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stored");
        old.close();
        // A change to modal has no effect on a window that is already visible, so the dialog shown
        // by init() is hidden before exec() shows it again.
        m_dialog->hide();
        DialogDriver driver;
        // exec() does not return until the dialog closes, so the press on OK has to be arranged
        // beforehand.
        driver.click("DrawDialog", QStringLiteral("DrawOkButton"));
        m_dialog->exec();
        QVERIFY(driver.waitUntilDone());
        QVERIFY(driver.errors().isEmpty());
        QCOMPARE(m_images->size(), 1);
        // "0" stands for the mouse's own picture; a drawn one is announced with the configuration
        // number instead, as "2" in okWithAStroke().
        QCOMPARE(m_images->at(0).at(0).toString(), QStringLiteral("0"));
        QCOMPARE(readAll(path), QByteArray("stored"));
        // The press itself is reported as well, so the operation is looked for in the last event
        // and not in the first.
        QCOMPARE(m_events->last().at(2).toString(), GA_SET_SCREEN + QString::fromUtf8("_复原图片"));
    }

    void okWithAStroke()
    {
        // The brush has to be on before the stroke is drawn, and Recall_Button appears with it.
        QTest::mouseClick(child<QPushButton>("Brush_Button"), Qt::LeftButton);
        QVERIFY(m_dialog->canvas()->isBrushMode());
        QVERIFY(child<QPushButton>("Recall_Button")->isVisible());
        drawStroke(m_dialog->canvas());
        QTest::mouseClick(child<QPushButton>("DrawOkButton"), Qt::LeftButton);
        QCOMPARE(m_images->size(), 1);
        QCOMPARE(m_images->at(0).at(0).toString(), QStringLiteral("2"));
        QVERIFY(QFile::exists(currentPicturePath(11, QStringLiteral("2"))));
        // A 24-bit BMP of 64 x 48: 54 bytes of headers and 64 * 3 = 192 bytes a row, already a
        // multiple of four and so without padding. 54 + 192 * 48 = 9270.
        QCOMPARE(readAll(currentPicturePath(11, QStringLiteral("2"))).size(), 9270);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_events->last().at(0).toString(), GA_OPERATION_EVENT);
        QCOMPARE(m_events->last().at(2).toString(), GA_SET_SCREEN + QString::fromUtf8("_设置图片"));
    }

    // A picture that could not be stored is not announced to the mouse; the
    // dialog says so and stays open with the drawing.
    void okWhenThePictureCannotBeStored()
    {
        // mkpath makes a directory at the very path of the picture, so no file can be written
        // there, whatever rights the user has.
        QVERIFY(QDir().mkpath(currentPicturePath(11, QStringLiteral("2"))));
        okWithAStrokeSaysThePictureIsNotStored();
    }

    // The same for a stored picture the user made read-only: it stays as it
    // was. Run as an ordinary user, to whom a file's mode applies.
    void okWhenTheStoredPictureIsReadOnly()
    {
        QZR07_RUN_UNPRIVILEGED();
        const QString path = currentPicturePath(11, QStringLiteral("2"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stored");
        old.close();
        QVERIFY(old.setPermissions(QFile::ReadOwner));
        okWithAStrokeSaysThePictureIsNotStored();
        // A failed check inside the helper returns from the helper alone. Without this test the
        // function would go on and report follow-up failures.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(readAll(path), QByteArray("stored"));
        // Hidden files are listed too, so a temporary file left over from the failed save would
        // show up beside the picture.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});

        // Writable again: the next OK stores the picture.
        QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        // The dialog stayed open with its stroke, so a second press is enough and nothing is drawn
        // again. The count of 1 below also shows that the first attempt announced nothing.
        QTest::mouseClick(child<QPushButton>("DrawOkButton"), Qt::LeftButton);
        QCOMPARE(m_images->size(), 1);
        QCOMPARE(readAll(path).size(), 9270);
    }

    // Each row pairs a button with the code its signal carries, 1 for CPI, 2 for APM and 3 for the
    // screen off, and with the text that ends the reported operation.
    void builtInDisplays_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<QString>("operation");
        QTest::newRow("CPI") << "ShowCpiValueButton" << 1 << QString::fromUtf8("CPI显示");
        QTest::newRow("APM") << "ShowApmButton" << 2 << QString::fromUtf8("APM显示");
        QTest::newRow("off") << "CloseOLEDScreenButton" << 3 << QString::fromUtf8("关闭屏幕");
    }
    void builtInDisplays()
    {
        QFETCH(QString, button);
        QFETCH(int, behaviour);
        QFETCH(QString, operation);
        QTest::mouseClick(child<QPushButton>("Brush_Button"), Qt::LeftButton);
        drawStroke(m_dialog->canvas()); // not saved by a display choice
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(m_displays->size(), 1);
        QCOMPARE(m_displays->at(0).at(0).toInt(), behaviour);
        QVERIFY(m_images->isEmpty());
        QVERIFY(!QFile::exists(currentPicturePath(11, QStringLiteral("2"))));
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_events->last().at(2).toString(),
                 GA_SET_SCREEN + QStringLiteral("_") + operation);
    }

    void cancelAndCloseSendNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("cancel") << "DrawCancleButton";
        QTest::newRow("close") << "closeButton";
    }
    // The stroke gives the dialog something it could save or send; on an empty canvas these checks
    // would prove little.
    void cancelAndCloseSendNothing()
    {
        QFETCH(QString, button);
        QTest::mouseClick(child<QPushButton>("Brush_Button"), Qt::LeftButton);
        drawStroke(m_dialog->canvas());
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(m_images->isEmpty());
        QVERIFY(m_displays->isEmpty());
        QVERIFY(!QFile::exists(currentPicturePath(11, QStringLiteral("2"))));
    }

    // The KX810's screen is 128 x 32: a 384 x 96 canvas, stored at 128 x 32.
    void theKx810Layout()
    {
        // A dialog of its own takes type 3 from the start, so nothing of the type 11 layout that
        // init() gave m_dialog can mix in.
        DrawDialog dialog;
        dialog.setMouseParameter(3, 8, 1);
        QCOMPARE(dialog.canvas()->canvasSize(), QSize(384, 96));
        QCOMPARE(dialog.canvas()->geometry(), QRect(4, 6, 384, 96));
        QCOMPARE(dialog.findChild<QWidget*>("widget")->geometry(), QRect(222, 170, 516, 300));
        // The frame is the canvas with its offsets on both sides: 4 + 384 + 4 = 392 wide and 6 +
        // 96 + 6 = 108 high.
        QCOMPARE(dialog.findChild<QWidget*>("DrawOutsideWidget")->geometry(),
                 QRect(11, 97, 392, 108));
        QVERIFY(dialog.findChild<QWidget*>("DrawOutsideWidget")
                    ->styleSheet()
                    .contains(QStringLiteral("DrawBorder810.png")));
        QCOMPARE(dialog.findChild<QWidget*>("DrawOkButton")->geometry(), QRect(422, 261, 80, 24));
        QCOMPARE(dialog.findChild<MoveSlider*>("OLEDDegreeHorizontalSlider")->size(),
                 QSize(333, 16));
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>("Brush_Button"), Qt::LeftButton);
        drawStroke(dialog.canvas());
        QSignalSpy images(&dialog, &DrawDialog::sig_SetImageOnMouse);
        QTest::mouseClick(dialog.findChild<QPushButton*>("DrawOkButton"), Qt::LeftButton);
        QCOMPARE(images.size(), 1);
        // The format is named, so reading the file does not depend on its suffix.
        QCOMPARE(QImage(currentPicturePath(3, QStringLiteral("1")), "BMP").size(), QSize(128, 32));
    }

    void theBackgroundChooser()
    {
        QStringList asked;
        QString answer;
        // The chooser replaces the file dialog and holds both locals by reference: changing answer
        // below changes what the next press gets. For the same reason it must not be called after
        // this function returns.
        m_dialog->setFileChooser([&](QWidget* parent) {
            asked << parent->objectName();
            return answer;
        });
        // Leaves only the events of the press that follows, so the count of 1 below is exact.
        m_events->clear();
        QTest::mouseClick(child<QPushButton>("AddPictureButton"), Qt::LeftButton);
        QCOMPARE(asked, QStringList{"DrawDialog"});
        QVERIFY(m_dialog->canvas()->backgroundPicture().isEmpty());
        QVERIFY(!m_dialog->canvas()->hasDrawing());
        QCOMPARE(m_events->size(), 1); // the click; no operation for a cancelled choice

        // The photo is 8 x 8, much smaller than the 64 x 48 screen, so storing it correctly means
        // enlarging it.
        answer = m_appDir->path() + QStringLiteral("/photo.bmp");
        QImage photo(8, 8, QImage::Format_RGB32);
        photo.fill(Qt::white);
        QVERIFY(photo.save(answer, "BMP"));
        QTest::mouseClick(child<QPushButton>("AddPictureButton"), Qt::LeftButton);
        QCOMPARE(m_dialog->canvas()->backgroundPicture(), answer);
        QCOMPARE(m_events->last().at(2).toString(), GA_DRAW + QString::fromUtf8("_添加图片"));
        // OK stores that picture at the screen's size.
        QTest::mouseClick(child<QPushButton>("DrawOkButton"), Qt::LeftButton);
        QCOMPARE(m_images->at(0).at(0).toString(), QStringLiteral("2"));
        const QImage stored(currentPicturePath(11, QStringLiteral("2")), "BMP");
        QCOMPARE(stored.size(), QSize(64, 48));
        // (30, 30) lies outside an unscaled 8 x 8 photo, and the plain background is black, so
        // white here shows that the photo was stretched over the screen.
        QCOMPARE(stored.pixel(30, 30), qRgb(255, 255, 255));
    }

    void theToolModes()
    {
        DrawBorderWidget* canvas = m_dialog->canvas();
        auto* text = child<QPushButton>("TextEditButton");
        auto* brush = child<QPushButton>("Brush_Button");
        // Brush first, then text: the second press has to end brush mode as well as start text
        // mode.
        QTest::mouseClick(brush, Qt::LeftButton);
        QTest::mouseClick(text, Qt::LeftButton);
        QVERIFY(canvas->isTextMode());
        QVERIFY(!canvas->isBrushMode());
        QVERIFY(!child<QPushButton>("Recall_Button")->isVisible());
        QCOMPARE(text->property("selected").toBool(), true);
        QCOMPARE(brush->property("selected").toBool(), false);
        // Pressed twice, the text button leaves both modes.
        QTest::mouseClick(text, Qt::LeftButton);
        QVERIFY(!canvas->isTextMode());
        QVERIFY(!canvas->isBrushMode());
        // The brush button toggles.
        QTest::mouseClick(brush, Qt::LeftButton);
        QVERIFY(canvas->isBrushMode());
        QTest::mouseClick(brush, Qt::LeftButton);
        QVERIFY(!canvas->isBrushMode());
        // The spy has run since init(), so event 0 is the first brush press. Its last field is the
        // text that OLEDShowLabel shows.
        QCOMPARE(m_events->at(0).at(1).toString(), QString::fromUtf8("画线") + GA_BUTTON);
        QCOMPARE(m_events->at(0).at(3).toString(), QStringLiteral("T112"));
    }

    // Values set in code are not sent; a release sends the slider's value,
    // never outside 5..100.
    void theIntensitySlider()
    {
        auto* slider = child<MoveSlider>("OLEDDegreeHorizontalSlider");
        QSignalSpy intensities(m_dialog.get(), &DrawDialog::sig_OLEDScreenLightIntensity);
        m_dialog->setOLEDScreenLightIntensity(40);
        QCOMPARE(slider->value(), 40);
        QVERIFY(intensities.isEmpty());
        const int y = slider->height() / 2;
        // The first and last points lie 30 pixels outside the slider; they check that the value is
        // held at the ends of the range. Each press and release sends one value, five in all.
        for (int x : {-30, 0, slider->width() / 2, slider->width() - 1, slider->width() + 30}) {
            QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(x, y));
            QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x, y));
        }
        QCOMPARE(intensities.size(), 5);
        for (const QList<QVariant>& sent : qAsConst(intensities)) {
            QVERIFY(sent.at(0).toInt() >= 5);
            QVERIFY(sent.at(0).toInt() <= 100);
        }
        // The points run from left to right, so the first must give the minimum and the last the
        // maximum.
        QCOMPARE(intensities.first().at(0).toInt(), 5);
        QCOMPARE(intensities.last().at(0).toInt(), 100);
        // Unread (below the range): the slider takes nothing until a value comes.
        intensities.clear();
        m_dialog->setOLEDScreenLightIntensity(0);
        QVERIFY(!slider->isEnabled());
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
        QVERIFY(intensities.isEmpty());
        m_dialog->setOLEDScreenLightIntensity(60);
        QVERIFY(slider->isEnabled());
        QCOMPARE(slider->value(), 60);
    }

    void backgroundAndTextSize()
    {
        auto* box = child<QWidget>("ChangeBackground_CheckBox");
        // The press goes near the left edge, where a check box has its indicator; the middle of a
        // wide widget may lie past its label and miss.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        // Nothing is drawn, so pixel (3, 3) shows the bare background: white with the box ticked,
        // black without.
        QCOMPARE(m_dialog->canvas()->composePicture().pixel(3, 3), qRgb(255, 255, 255));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QCOMPARE(m_dialog->canvas()->composePicture().pixel(3, 3), qRgb(0, 0, 0));
    }

private:
    // A stroke drawn and OK pressed, when the picture cannot be stored: the
    // mouse is not told, the dialog says so and stays open with the drawing.
    void okWithAStrokeSaysThePictureIsNotStored()
    {
        // The callers first make the picture's path unwritable. A failed check here ends only this
        // helper, so a caller with further steps must ask currentTestFailed() before it goes on.
        QSignalSpy warnings(m_dialog.get(), &DrawDialog::sig_WarningTypeOnMainWindow);
        QTest::mouseClick(child<QPushButton>("Brush_Button"), Qt::LeftButton);
        drawStroke(m_dialog->canvas());
        QTest::mouseClick(child<QPushButton>("DrawOkButton"), Qt::LeftButton);
        QVERIFY(m_images->isEmpty());
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.at(0).at(0).toInt(), int(Warning::ScreenPictureNotSaved));
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_dialog->canvas()->strokeList().size(), 1);
    }

    // Does not return null: a wrong name, or a widget that is not a T, ends the program through
    // qFatal with the name in the message. That lets the tests use the result without a check.
    template <typename T> T* child(const QString& name) const
    {
        T* widget = m_dialog->findChild<T*>(name);
        if (!widget)
            qFatal("no %s", qPrintable(name));
        return widget;
    }

    // Members are destroyed in the reverse order of declaration, so even without cleanup() the
    // spies go before the dialog and the dialog before its fixtures. Keep this order when adding
    // one.
    std::unique_ptr<TestAppDir> m_appDir;
    std::unique_ptr<TranslationFixture> m_texts;
    std::unique_ptr<DrawDialog> m_dialog;
    std::unique_ptr<QSignalSpy> m_images;
    std::unique_ptr<QSignalSpy> m_displays;
    std::unique_ptr<QSignalSpy> m_events;
};

// Supplies main() with an application object and runs the slots above. The class is declared in a
// .cpp, so moc's output has to be included after it.
QTEST_MAIN(TstDrawDialog)
#include "tst_drawdialog.moc"
