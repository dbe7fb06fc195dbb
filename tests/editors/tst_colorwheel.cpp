// The colour wheel: which presses pick a colour, that the colour is the one
// shown at the clicked point, and that the disc picture the build generates
// is the hue and saturation formula of ColorDisc.h.
#include "ColorDisc.h"
#include "ColorWheel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// A press at exactly that point (QTest takes the point 0, 0 for "the middle").
void press(QWidget* widget, const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}
} // namespace

class TstColorWheel : public QObject
{
    Q_OBJECT
private slots:
    void hitTest_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("picks");
        QTest::newRow("top of the rim") << QPoint(69, 0) << true;
        QTest::newRow("left of the rim") << QPoint(0, 69) << true;
        QTest::newRow("centre") << QPoint(69, 69) << true;
        QTest::newRow("corner") << QPoint(0, 0) << false;
        QTest::newRow("inside the corner") << QPoint(1, 1) << false;
        QTest::newRow("just outside the rim") << QPoint(20, 20) << false;
    }
    void hitTest()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, picks);
        ColorWheel wheel;
        QList<QPoint> sampled;
        wheel.setSampler([&](const QPoint& global) -> std::optional<QColor> {
            sampled << global;
            return QColor(1, 2, 3);
        });
        QSignalSpy colours(&wheel, &ColorWheel::sigColor);
        press(&wheel, at);
        QCOMPARE(colours.size(), picks ? 1 : 0);
        if (picks) {
            QCOMPARE(colours.at(0), (QList<QVariant>{1, 2, 3}));
            // The colour is read where the user clicked.
            QCOMPARE(sampled, QList<QPoint>{wheel.mapToGlobal(at)});
        }
    }

    void onlyTheLeftButtonWithAColour()
    {
        ColorWheel wheel;
        int samples = 0;
        std::optional<QColor> answer;
        wheel.setSampler([&](const QPoint&) {
            ++samples;
            return answer;
        });
        QSignalSpy colours(&wheel, &ColorWheel::sigColor);
        answer = QColor(9, 9, 9);
        press(&wheel, QPoint(69, 69), Qt::RightButton);
        press(&wheel, QPoint(69, 69), Qt::MiddleButton);
        QCOMPARE(samples, 0);
        // A screen that gives nothing (or an invalid colour) picks nothing.
        answer = std::nullopt;
        press(&wheel, QPoint(69, 69));
        answer = QColor();
        press(&wheel, QPoint(69, 69));
        QCOMPARE(samples, 2);
        QVERIFY(colours.isEmpty());
    }

    // The build's disc picture holds exactly the formula's colours.
    void theDiscPictureIsTheFormula()
    {
        const QImage disc = QImage(QStringLiteral(":/picture/picture/bg_light_color.png"))
                                .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(disc.size(), QSize(ColorDisc::kDiameter, ColorDisc::kDiameter));
        const QImage formula = ColorDisc::image(disc.size());
        for (int y = 0; y < disc.height(); ++y)
            for (int x = 0; x < disc.width(); ++x)
                QVERIFY2(disc.pixel(x, y) == formula.pixel(x, y),
                         qPrintable(QStringLiteral("pixel %1, %2: %3 against %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(disc.pixel(x, y), 8, 16)
                                        .arg(formula.pixel(x, y), 8, 16)));
        QCOMPARE(ColorDisc::colorAt(69, 69), QColor(Qt::white));
        QCOMPARE(ColorDisc::colorAt(69, 0), QColor(Qt::red));
        QVERIFY(!ColorDisc::colorAt(139, 69));
        QVERIFY(!ColorDisc::colorAt(0, 0));
        QCOMPARE(ColorDisc::colorAt(69, 137)->hue(), 180);
        QCOMPARE(qAlpha(disc.pixel(0, 0)), 0);
    }

    // Without an injected sampler the wheel reads what it shows (the screen,
    // or its own rendering where no screen can be read), so the colour
    // follows from the position through the formula.
    void theDefaultSamplerReadsTheDisc_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("centre") << QPoint(69, 69);
        QTest::newRow("right") << QPoint(130, 69);
        QTest::newRow("lower left") << QPoint(30, 110);
        QTest::newRow("half way up") << QPoint(69, 35);
        QTest::newRow("top rim") << QPoint(69, 1);
    }
    void theDefaultSamplerReadsTheDisc()
    {
        QFETCH(QPoint, at);
        QWidget window;
        window.resize(200, 200);
        auto* wheel = new ColorWheel(&window);
        wheel->move(20, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy colours(wheel, &ColorWheel::sigColor);
        press(wheel, at);
        QCOMPARE(colours.size(), 1);
        const QColor expected = *ColorDisc::colorAt(at.x(), at.y());
        QCOMPARE(colours.at(0),
                 (QList<QVariant>{expected.red(), expected.green(), expected.blue()}));
        QCOMPARE(widgetPixelAt(wheel, wheel->mapToGlobal(at)).value_or(QColor()).name(),
                 expected.name());
        QCOMPARE(widgetPixelAt(wheel, wheel->mapToGlobal(QPoint(-1, 5))), std::nullopt);
    }
};

QTEST_MAIN(TstColorWheel)
#include "tst_colorwheel.moc"
