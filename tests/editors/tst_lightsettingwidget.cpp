// The lighting page on its own: what each control sends, tagged with its
// zone, and how the page shows the lighting state the device sends back.
#include "AnalyticsEventNames.h"
#include "LightSettingWidget.h"
#include "LightingRules.h"
#include "MouseModels.h"
#include "MoveSlider.h"
#include "TranslationFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QWheelEvent>
#include <QtTest>

// Lets a QVariant hold the colour list, which is how a spy's argument is read back with
// value<QList<COLORREF>>(). The macro specialises a Qt template, so it stands outside any
// namespace.
Q_DECLARE_METATYPE(QList<COLORREF>)

namespace {
// Builds one zone's record from plain ints. They are narrowed to bytes, so they must lie in
// 0..255; everything not given, such as the colours after the first, is zero.
LightZoneParam zone(int mode, int speed, int brightness, COLORREF colour)
{
    LightZoneParam z{};
    z.lightMode = BYTE(mode);
    z.breathingSpeed = BYTE(speed);
    z.brightness = BYTE(brightness);
    z.colors[0] = colour;
    return z;
}

// Every mode request, as "wheel:mode" or "logo:mode", in order.
QStringList modeRequests(const QSignalSpy& spy)
{
    QStringList requests;
    // Argument 0 is the zone, true for the wheel, and argument 1 the mode: a call with (false, 5)
    // becomes "logo:5".
    for (const QList<QVariant>& call : spy)
        requests << QStringLiteral("%1:%2")
                        .arg(call.at(0).toBool() ? QStringLiteral("wheel") : QStringLiteral("logo"))
                        .arg(call.at(1).toInt());
    return requests;
}

// Turns the mouse wheel over the middle of the widget. 120 is one notch away from the user and
// -120 one notch towards them.
void wheelOver(QWidget* widget, int notch)
{
    const QPoint at(widget->width() / 2, widget->height() / 2);
    // The pixel delta is left empty, so the receiver has only the angle delta to go by, as with an
    // ordinary notched wheel.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}
} // namespace

// Each test function and data row gets a page of its own. There is no device: a test plays its
// part by passing a lighting state to slot_SetLightParameter() and watches through spies what the
// page sends.
class TstLightSettingWidget : public QObject
{
    Q_OBJECT
private slots:
    // A spy can record an argument only if its type is registered under the name used in the
    // signal. This runs once, before the first spy on sig_MouseColor is made.
    void initTestCase() { qRegisterMetaType<QList<COLORREF>>("QList<COLORREF>"); }

    // The page starts without a model. Tests that depend on one call setMouseType() themselves;
    // the others work on the wheel zone, which a new page has selected.
    void init()
    {
        m_texts.reset(new TranslationFixture);
        m_page.reset(new LightSettingWidget);
        m_page->show();
    }
    // The page goes before the texts it was built with.
    void cleanup()
    {
        m_page.reset();
        m_texts.reset();
    }

    void texts()
    {
        QCOMPARE(child<QLabel>("TitleLabel_1")->text(), QStringLiteral("T151"));
        QCOMPARE(child<QRadioButton>("BrethModeRaioButton")->text(), QStringLiteral("T154"));
        QCOMPARE(child<QRadioButton>("LightCirleRaioButton")->text(), QStringLiteral("T152"));
        QCOMPARE(child<QLabel>("CustomLightLabel")->text(), QStringLiteral("T160"));
        // The slider captions come from the texts table too.
        const QPair<const char*, const char*> captions[] = {
            {"Ponit_SpeedLabel_3", "T400"}, {"Ponit_SpeedLabel_4", "T401"},
            {"Ponit_SpeedLabel_5", "T402"}, {"Ponit_SpeedLabel_6", "T403"},
            {"RedText_Label", "T404"},      {"GreenText_Label", "T405"},
            {"BlueText_Label", "T406"},     {"BrightnessLabel", "T407"}};
        // Compares label by label, so a failure shows the caption that is wrong.
        for (const auto& caption : captions)
            QCOMPARE(child<QLabel>(caption.first)->text(), QLatin1String(caption.second));
        QCOMPARE(child<QPushButton>("WheelLightButton")->text(), QStringLiteral("T161"));
        // Type 18 gives the zone buttons other names: the wheel zone's button reads as the logo
        // light and the logo zone's as the light strip. Changing to type 4 below must bring the
        // wheel caption back.
        m_page->setMouseType(18);
        // The full caption is the tool tip, whatever the font makes it fit.
        QCOMPARE(child<QPushButton>("WheelLightButton")->toolTip(), QString::fromUtf8("LOGO灯"));
        QCOMPARE(child<QPushButton>("LogoLightButton")->toolTip(), QString::fromUtf8("灯带"));
        m_page->setMouseType(4);
        QCOMPARE(child<QPushButton>("WheelLightButton")->toolTip(), QString::fromUtf8("滚轮灯"));
    }

    // The slider's right end ("Fast") sends code 0, its left end the slowest.
    void breathingByModel_data()
    {
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<int>("maximum");
        // The expected maximum is worked out here, independently of the page: types 7 to 12 and 14
        // have 4, the rest of 2 to 18 have 9. Type 13, for one, sits between two of the first
        // group and still has 9.
        for (int type = 2; type <= 18; ++type) {
            const bool kx860Family = (type >= 7 && type <= 12) || type == 14;
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type)))
                << type << (kx860Family ? 4 : 9);
        }
    }
    void breathingByModel()
    {
        QFETCH(int, mouseType);
        QFETCH(int, maximum);
        m_page->setMouseType(mouseType);
        // The ranges are set after the model, in the kind that belongs to it, before the maximum
        // is read.
        m_page->setLightSliderRanges(lightSliderRangeKindFor(mouseType));
        QCOMPARE(m_page->breathSpeedMaximum(), maximum);
        auto* slider = child<MoveSlider>("BreathSlider");
        QCOMPARE(slider->maximum(), maximum);
        QSignalSpy speeds(m_page.get(), &LightSettingWidget::sig_MouseBreathSpeed);
        // The code sent is the maximum less the slider's value. With a maximum of 4 the values 4,
        // 0 and 1 send 0, 4 and 3; with 9 the values 9, 0 and 1 send 0, 9 and 8.
        for (int value : {slider->maximum(), 0, 1}) {
            slider->setValue(value);
            // A page that knows only its model has its sliders disabled and would ignore a mouse
            // press, so the release slot is called directly.
            slider->slot_MoveSliderValueChange(); // a user's release
        }
        QCOMPARE(speeds.size(), 3);
        QCOMPARE(speeds.at(0).at(1).toInt(), 0);
        QCOMPARE(speeds.at(1).at(1).toInt(), maximum);
        QCOMPARE(speeds.at(2).at(1).toInt(), maximum - 1);
        // The wheel zone, or the logo's on a model with only a logo light.
        const bool wheel = !hasOnlyLogoLight(mouseType);
        QCOMPARE(speeds.at(0).at(0).toBool(), wheel);
        // The page keeps the code it sent and not the slider's position; the last value, 1, leaves
        // maximum - 1 in the record of the zone concerned.
        QCOMPARE(int(m_page->lightParameters().zones[wheel ? 0 : 1].breathingSpeed), maximum - 1);
    }

    // Brightness runs from 0 to 9: a value above or below is brought to the nearer end, and one
    // within the range passes unchanged.
    void brightnessIsClamped_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("sent");
        QTest::newRow("12") << 12 << 9;
        QTest::newRow("-3") << -3 << 0;
        QTest::newRow("5") << 5 << 5;
    }
    void brightnessIsClamped()
    {
        QFETCH(int, value);
        QFETCH(int, sent);
        QSignalSpy degrees(m_page.get(), &LightSettingWidget::sig_MouseContinueLightDegree);
        QSignalSpy events(m_page.get(), &LightSettingWidget::sig_SendEventMessageToGA);
        // The slot is called directly because the slider could not be relied on to deliver a value
        // outside its own range.
        m_page->slot_ContinueLightSliderChange(value);
        QCOMPARE(degrees.size(), 1);
        QCOMPARE(degrees.at(0).at(0).toBool(), true);
        QCOMPARE(degrees.at(0).at(1).toInt(), sent);
        // The page's own record must hold the clamped value too, so that what it shows later
        // agrees with what it sent.
        QCOMPARE(int(m_page->lightParameters().zones[0].brightness), sent);
        // One change gives two events in this order: the use of the control, then the operation
        // with the zone and the value actually sent.
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).at(0).toString(), GA_UI_EVENT);
        QCOMPARE(events.at(0).at(2).toString(), QStringLiteral("T190"));
        QCOMPARE(events.at(1).at(0).toString(), GA_OPERATION_EVENT);
        QCOMPARE(events.at(1).at(2).toString(),
                 GA_CHANGE_BRIGHTNESS + QString::fromUtf8("_滚轮_") + QString::number(sent));
        // One row is compared with the whole text written out, so a change to GA_CHANGE_BRIGHTNESS
        // itself is noticed; the check above would change along with it.
        if (value == 12)
            QCOMPARE(events.at(1).at(2).toString(), QString::fromUtf8("改灯光常亮亮度_滚轮_9"));
    }

    // Colour intrigue runs on both zones: turning it on or off sets both,
    // logo zone first.
    void colourIntrigue()
    {
        m_page->setMouseType(4);
        // A state of all zeros is still a state: it ends the unread condition that setMouseType()
        // leaves, so the presses below change the page at once.
        m_page->slot_SetLightParameter(LightColorParam{});
        auto* box = child<QCheckBox>("ColorIntrigueCheckBox_2");
        QVERIFY(box->isVisible());
        QSignalSpy modes(m_page.get(), &LightSettingWidget::sig_MouseLightMode);
        // Here and in the tests below, check boxes and radio buttons are pressed 5 pixels from the
        // left edge. They react only over their indicator and label, and the middle of a wide one
        // may lie outside both.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QCOMPARE(modeRequests(modes), (QStringList{"logo:5", "wheel:5"}));
        QVERIFY(!child<QRadioButton>("LightCirleRaioButton")->isChecked());
        modes.clear();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        // Turning it off does not restore an earlier mode: both zones go to 4, the mode of
        // LightCirleRaioButton, though the page was given mode 0.
        QCOMPARE(modeRequests(modes), (QStringList{"logo:4", "wheel:4"}));
        QCOMPARE(int(m_page->lightParameters().zones[0].lightMode), 4);
        QCOMPARE(int(m_page->lightParameters().zones[1].lightMode), 4);
        QVERIFY(child<QRadioButton>("LightCirleRaioButton")->isChecked());

        // Type 2 does not offer colour intrigue, so the box must disappear when the model changes.
        m_page->setMouseType(2);
        QVERIFY(!box->isVisible());
    }

    // Leaving colour intrigue on one zone leaves it on the other too.
    void aModeWhileTheLogoRunsColourIntrigue()
    {
        m_page->setMouseType(6);
        LightColorParam param{};
        // Both zones run mode 5, which is what ticks the colour intrigue box.
        param.zones[0] = zone(5, 0, 9, 0);
        param.zones[1] = zone(5, 0, 9, 0);
        m_page->slot_SetLightParameter(param);
        QVERIFY(child<QCheckBox>("ColorIntrigueCheckBox_2")->isChecked());
        QSignalSpy modes(m_page.get(), &LightSettingWidget::sig_MouseLightMode);
        auto* breathing = child<QRadioButton>("BrethModeRaioButton");
        QTest::mouseClick(breathing, Qt::LeftButton, {}, QPoint(5, breathing->height() / 2));
        // The press is meant for the selected wheel zone, but the logo zone is changed as well and
        // comes first.
        QCOMPARE(modeRequests(modes), (QStringList{"logo:2", "wheel:2"}));
        QCOMPARE(int(m_page->lightParameters().zones[0].lightMode), 2);
        QCOMPARE(int(m_page->lightParameters().zones[1].lightMode), 2);
        QVERIFY(!child<QCheckBox>("ColorIntrigueCheckBox_2")->isChecked());
    }

    // Given its model at an open, the page is unread until the mouse's
    // lighting arrives: no mode checked, no colour, the sliders disabled,
    // and nothing of the mouse shown before taken for this one's. A mode or
    // a whole colour may be chosen; it is sent, then the mouse's lighting is
    // asked for. Once it arrives the page shows it and asks for nothing more.
    void anOpenedPageIsUnreadUntilTheMousesLightingArrives_data()
    {
        // modes lists the expected mode requests in order and colours counts the colour signals.
        // In each row one request to read the lighting must follow.
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("modes");
        QTest::addColumn<int>("colours");
        // Choosing a zone changes nothing in the mouse, yet on an unread page it still asks for
        // the lighting.
        QTest::newRow("zone") << 6 << "LogoLightButton" << QStringList{} << 0;
        // Before, the logo ran colour intrigue: were that still believed, the
        // wheel would be changed as well.
        QTest::newRow("mode") << 6 << "BrethModeRaioButton" << QStringList{"wheel:2"} << 0;
        // A model with only a logo light: the change is the logo's.
        QTest::newRow("mode, logo light only")
            << 11 << "BrethModeRaioButton" << QStringList{"logo:2"} << 0;
        QTest::newRow("palette") << 6 << "colorButton3" << QStringList{} << 1;
    }
    void anOpenedPageIsUnreadUntilTheMousesLightingArrives()
    {
        QFETCH(int, mouseType);
        QFETCH(QString, action);
        QFETCH(QStringList, modes);
        QFETCH(int, colours);
        m_page->setMouseType(mouseType);
        LightColorParam earlier{};
        // A state that would be easy to notice if the page kept it: mode 5 in both zones and a
        // colour that is not black.
        earlier.zones[0] = zone(5, 1, 7, colorRefOf(1, 2, 3));
        earlier.zones[1] = zone(5, 1, 7, colorRefOf(1, 2, 3));
        m_page->slot_SetLightParameter(earlier);
        QVERIFY(!m_page->isUnread());

        // The same type again must still reset the page; the model being unchanged does not mean
        // that it is the same mouse.
        m_page->setMouseType(mouseType); // the next open
        QVERIFY(m_page->isUnread());
        const QStringList radios{"CloseLightModeRadioButton", "ContinueLightModeRadioButton",
                                 "BrethModeRaioButton", "ApmBreathModeRaidoButton",
                                 "LightCirleRaioButton", "ColorIntrigueRadioButton"};
        for (const QString& radio : radios)
            QVERIFY2(!child<QRadioButton>(radio)->isChecked(), qPrintable(radio));
        QVERIFY(!child<QCheckBox>("ColorIntrigueCheckBox_2")->isChecked());
        for (const char* slider :
             {"BreathSlider", "ContinueLightSlider", "Red_Slider", "Green_Slider", "Blue_Slider"})
            QVERIFY2(!child<QSlider>(slider)->isEnabled(), slider);
        // An en dash takes the place of the number, so an unknown colour cannot be mistaken for 0.
        QCOMPARE(child<QLabel>("RedValue_Label")->text(), QStringLiteral("\u2013"));
        // Once a colour is known its rgb(...) stands in this style sheet, so the absence of that
        // text means no colour is shown.
        QVERIFY(!child<QPushButton>("ShowColor_Button")->styleSheet().contains("rgb("));
        // A press or a wheel notch on a disabled slider takes no value.
        {
            // The inner block keeps these two spies apart from the ones made below for the chosen
            // action, where colourSpy is used as a name again.
            QSignalSpy colourSpy(m_page.get(), &LightSettingWidget::sig_MouseColor);
            QSignalSpy breathSpy(child<MoveSlider>("BreathSlider"), &MoveSlider::sig_ValueChange);
            for (const char* name : {"BreathSlider", "Red_Slider"}) {
                auto* slider = child<QSlider>(name);
                const int before = slider->value();
                // On an enabled colour slider a press at three quarters of the width would jump to
                // about 255 * 3 / 4 = 191, so an accepted press would be seen.
                const QPoint at(slider->width() * 3 / 4, slider->height() / 2);
                QTest::mousePress(slider, Qt::LeftButton, {}, at);
                QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
                QWheelEvent notch(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(slider, &notch);
                QCOMPARE(slider->value(), before);
            }
            QCOMPARE(colourSpy.count(), 0);
            QCOMPARE(breathSpy.count(), 0);
            QCOMPARE(child<QLabel>("RedValue_Label")->text(), QStringLiteral("\u2013"));
        }

        QSignalSpy modeSpy(m_page.get(), &LightSettingWidget::sig_MouseLightMode);
        QSignalSpy colourSpy(m_page.get(), &LightSettingWidget::sig_MouseColor);
        QSignalSpy reads(m_page.get(), &LightSettingWidget::sig_ReadLightAgain);
        // Separate spies cannot tell which of two signals came first, so the three connections
        // write into one list. It is a local held by reference: the page must not send these
        // signals once the function has returned.
        QStringList order;
        connect(m_page.get(), &LightSettingWidget::sig_MouseLightMode, this,
                [&order] { order << "change"; });
        connect(m_page.get(), &LightSettingWidget::sig_MouseColor, this,
                [&order] { order << "change"; });
        connect(m_page.get(), &LightSettingWidget::sig_ReadLightAgain, this,
                [&order] { order << "read"; });
        // The action is a push button in some rows and a radio button in others, hence their
        // common base class.
        auto* target = child<QAbstractButton>(action);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, target->height() / 2));
        QCOMPARE(modeRequests(modeSpy), modes);
        QCOMPARE(colourSpy.count(), colours);
        // The change has to go out before the request to read. The other way round, the lighting
        // read could be that from before the change, and the page would show the old state.
        QCOMPARE(order.last(), QStringLiteral("read"));
        QCOMPARE(order.count(QStringLiteral("read")), 1);
        // Asking is not enough to end the unread state; that takes the answer, which the test
        // supplies further down.
        QVERIFY(m_page->isUnread());
        // What was sent is shown once the read says the mouse holds it.
        for (const QString& radio : radios)
            QVERIFY2(!child<QRadioButton>(radio)->isChecked(), qPrintable(radio));
        QVERIFY(!child<QPushButton>("ShowColor_Button")->styleSheet().contains("rgb("));
        QCOMPARE(child<QLabel>("RedValue_Label")->text(), QStringLiteral("\u2013"));

        // The two zones differ in every field, as the answer of a real mouse might.
        LightColorParam read{};
        read.zones[0] = zone(2, 3, 4, colorRefOf(10, 20, 30));
        read.zones[1] = zone(1, 0, 9, colorRefOf(40, 50, 60));
        m_page->slot_SetLightParameter(read);
        QVERIFY(!m_page->isUnread());
        QVERIFY(child<QSlider>("Blue_Slider")->isEnabled());
        QVERIFY(child<QSlider>("BreathSlider")->isEnabled());
        QVERIFY(child<QPushButton>("ShowColor_Button")->styleSheet().contains("rgb("));
        // The same press is repeated on the page that now knows its lighting. It may send a
        // change, but it must not ask for another read.
        reads.clear();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, target->height() / 2));
        QCOMPARE(reads.count(), 0);
    }

    // n counts from 1, as in the object names colorButton1 and up; the table below is indexed with
    // n - 1.
    void paletteButtons_data()
    {
        QTest::addColumn<int>("n");
        for (int n = 1; n <= kPaletteSize; ++n)
            QTest::newRow(qPrintable(QStringLiteral("colorButton%1").arg(n))) << n;
    }
    void paletteButtons()
    {
        // The table of colours as the page must send them.
        static const int kExpected[kPaletteSize][3] = {
            {255, 69, 110}, {255, 94, 67},   {255, 150, 67}, {206, 255, 66},  {154, 255, 67},
            {67, 255, 66},  {75, 159, 96},   {68, 210, 188}, {69, 198, 233},  {67, 149, 255},
            {69, 119, 255}, {66, 103, 255},  {102, 65, 255}, {127, 74, 223},  {149, 74, 221},
            {216, 74, 221}, {186, 255, 108}, {63, 177, 87},  {255, 116, 118}, {186, 105, 80},
            {216, 71, 64},  {75, 116, 166},  {63, 177, 87},  {101, 100, 181}, {135, 101, 239}};
        QFETCH(int, n);
        const int* rgb = kExpected[n - 1];
        // Red is the lowest byte, then green, then blue. The first entry gives 255 + 69 * 256 +
        // 110 * 65536 = 7226879, the number checked next.
        const COLORREF colour = COLORREF(rgb[0] + rgb[1] * 256 + rgb[2] * 65536);
        if (n == 1)
            QCOMPARE(colour, COLORREF(7226879));

        auto* button = child<QPushButton>(QStringLiteral("colorButton%1").arg(n));
        // Seven buttons to a row, 36 pixels apart. Button 8 is column 0 of row 1, at (10, 46);
        // button 25 is column 3 of row 3, at (118, 123).
        const int column = (n - 1) % 7;
        const int row = (n - 1) / 7;
        // The rows are not evenly spaced, with steps of 36, 41 and 36, so their positions are
        // listed and not calculated.
        static const int kRowY[] = {10, 46, 87, 123};
        QCOMPARE(button->geometry(), QRect(10 + 36 * column, kRowY[row], 28, 28));
        QVERIFY(button->styleSheet().contains(paletteSwatchPath(n)));
        // The swatch shows exactly the colour the button sends.
        const QImage swatch(paletteSwatchPath(n));
        // A missing image would otherwise show up below as a wrong colour, which would hide the
        // real cause.
        QVERIFY(!swatch.isNull());
        QCOMPARE(swatch.pixelColor(14, 14), QColor(rgb[0], rgb[1], rgb[2]));

        // Gives the page a known state first, so the press is taken as a change to lighting that
        // has been read.
        m_page->slot_SetLightParameter(LightColorParam{});
        QSignalSpy colours(m_page.get(), &LightSettingWidget::sig_MouseColor);
        QSignalSpy events(m_page.get(), &LightSettingWidget::sig_SendEventMessageToGA);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(colours.size(), 1);
        QCOMPARE(colours.at(0).at(0).toBool(), true);
        // The list sent holds the one colour chosen and nothing else.
        QCOMPARE(colours.at(0).at(1).value<QList<COLORREF>>(), QList<COLORREF>{colour});
        QCOMPARE(m_page->lightParameters().zones[0].colors[0], colour);
        QCOMPARE(child<QLabel>("GreenValue_Label")->text(), QString::number(rgb[1]));
        // First the use of the palette with its zone, then the change with the colour in decimal
        // numbers.
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).at(1).toString(), QString::fromUtf8("按钮取色_滚轮"));
        QCOMPARE(events.at(1).at(2).toString(),
                 GA_CHANGE_COLOR + QString::fromUtf8("_滚轮_") +
                     QStringLiteral("(%1,%2,%3)").arg(rgb[0]).arg(rgb[1]).arg(rgb[2]));
        QVERIFY(child<QPushButton>("ShowColor_Button")
                    ->styleSheet()
                    .contains(QStringLiteral("rgb(%1,%2,%3)").arg(rgb[0]).arg(rgb[1]).arg(rgb[2])));
    }

    // A mouse with only a logo light: the refresh hides the zone buttons and
    // shows the logo record; later changes go to the logo zone.
    void aLogoOnlyRefresh()
    {
        m_page->setMouseType(11);
        m_page->setLightSliderRanges(1);
        LightColorParam param{};
        // The wheel record differs from the logo's in mode, speed, brightness and colour, so a
        // page that showed the wrong zone would fail the checks below.
        param.zones[0] = zone(1, 0, 9, 0xFFFFFF);
        param.zones[1] = zone(2, 1, 6, 0x00FF8040); // r 0x40, g 0x80, b 0xFF
        QSignalSpy requests(m_page.get(), &LightSettingWidget::sig_MouseLightMode);
        QSignalSpy speeds(m_page.get(), &LightSettingWidget::sig_MouseBreathSpeed);
        m_page->slot_SetLightParameter(param);
        QVERIFY(!child<QPushButton>("WheelLightButton")->isVisible());
        QVERIFY(!child<QPushButton>("LogoLightButton")->isVisible());
        QVERIFY(!m_page->isWheelZoneSelected());
        QVERIFY(child<QRadioButton>("BrethModeRaioButton")->isChecked());
        // The speed is shown reversed: the maximum is 4 on this model, so code 1 puts the slider
        // at 4 - 1 = 3. Brightness, checked next, is shown as it is.
        QCOMPARE(child<MoveSlider>("BreathSlider")->value(), 3);
        QCOMPARE(child<MoveSlider>("ContinueLightSlider")->value(), 6);
        QCOMPARE(child<QSlider>("Red_Slider")->value(), 0x40);
        QCOMPARE(child<QSlider>("Green_Slider")->value(), 0x80);
        QCOMPARE(child<QSlider>("Blue_Slider")->value(), 0xFF);
        QCOMPARE(child<QLabel>("BlueValue_Label")->text(), QStringLiteral("255"));
        // Showing the state sends nothing back.
        QVERIFY(requests.isEmpty());
        QVERIFY(speeds.isEmpty());

        auto* steady = child<QRadioButton>("ContinueLightModeRadioButton");
        QTest::mouseClick(steady, Qt::LeftButton, {}, QPoint(5, steady->height() / 2));
        QCOMPARE(modeRequests(requests), QStringList{"logo:1"});

        // A two-zone mouse shows both buttons again and starts on the wheel.
        m_page->setMouseType(2);
        // The same state is used again, but the page must now take it from the wheel record.
        m_page->slot_SetLightParameter(param);
        QVERIFY(child<QPushButton>("WheelLightButton")->isVisible());
        QVERIFY(m_page->isWheelZoneSelected());
        // Mode 1 comes from the wheel record; the logo's mode 2 would have checked the breathing
        // button.
        QVERIFY(steady->isChecked());
    }

    void zoneButtons()
    {
        m_page->setMouseType(2);
        LightColorParam param{};
        // Modes 3 and 0 belong to different radio buttons, so the change of zone is visible in
        // which one is checked.
        param.zones[0] = zone(3, 0, 0, 0);
        param.zones[1] = zone(0, 0, 0, 0);
        m_page->slot_SetLightParameter(param);
        QVERIFY(child<QRadioButton>("ApmBreathModeRaidoButton")->isChecked());
        QSignalSpy events(m_page.get(), &LightSettingWidget::sig_SendEventMessageToGA);
        QTest::mouseClick(child<QPushButton>("LogoLightButton"), Qt::LeftButton);
        QVERIFY(!m_page->isWheelZoneSelected());
        QVERIFY(child<QRadioButton>("CloseLightModeRadioButton")->isChecked());
        // The event names the zone selected before the click.
        QCOMPARE(events.at(0).at(1).toString(), QString::fromUtf8("T162_滚轮"));
        // The selected zone's button is marked with this colour in its style sheet.
        QVERIFY(child<QPushButton>("LogoLightButton")->styleSheet().contains("#00D862"));
        QSignalSpy colours(m_page.get(), &LightSettingWidget::sig_MouseColor);
        QTest::mouseClick(child<QPushButton>("colorButton3"), Qt::LeftButton);
        // The zone flag is false for the logo. The palette press must change that zone's record
        // and leave the wheel's colour at 0.
        QCOMPARE(colours.at(0).at(0).toBool(), false);
        QCOMPARE(m_page->lightParameters().zones[1].colors[0], colorRefOf(255, 150, 67));
        QCOMPARE(m_page->lightParameters().zones[0].colors[0], COLORREF(0));
    }

    // The colour sliders change only their number until a handle is released:
    // one wheel notch moves one step; the release sends the colour.
    void colourSliders()
    {
        auto* red = child<QSlider>("Red_Slider");
        auto* green = child<QSlider>("Green_Slider");
        QSignalSpy colours(m_page.get(), &LightSettingWidget::sig_MouseColor);
        // Blue is left at 0, which is why the colour expected at the end is (r, 20, 0).
        red->setValue(100);
        green->setValue(20);
        QCOMPARE(child<QLabel>("RedValue_Label")->text(), QStringLiteral("100"));
        // A notch away from the user lowers the value and a notch towards them raises it: 100 goes
        // to 99, and two notches back bring it to 101.
        wheelOver(red, 120);
        QCOMPARE(red->value(), 99);
        wheelOver(red, -120);
        wheelOver(red, -120);
        QCOMPARE(red->value(), 101);
        QCOMPARE(child<QLabel>("RedValue_Label")->text(), QStringLiteral("101"));
        // A click on the groove jumps to the point.
        QTest::mousePress(red, Qt::LeftButton, {}, QPoint(red->width() / 4, red->height() / 2));
        // The value is the share of the full width, cut to a whole number. With a width of 200,
        // for example, the point is 50 and the value int(255 * 0.25) = 63.
        QCOMPARE(red->value(), int(255 * (double(red->width() / 4) / red->width())));
        QTest::mouseRelease(red, Qt::LeftButton, {}, QPoint(red->width() / 4, red->height() / 2));
        // Exactly one colour was sent: the values set in code, the three wheel notches and the
        // press itself sent none.
        QCOMPARE(colours.size(), 1);
        const int r = red->value();
        QCOMPARE(colours.at(0).at(1).value<QList<COLORREF>>(),
                 QList<COLORREF>{colorRefOf(r, 20, 0)});
        QCOMPARE(m_page->lightParameters().zones[0].colors[0], colorRefOf(r, 20, 0));
    }

    // A colour picked on the wheel is sent without waiting for a slider release, and the sliders
    // move to match it.
    void aWheelPick()
    {
        QSignalSpy colours(m_page.get(), &LightSettingWidget::sig_MouseColor);
        m_page->slot_GetWheelColor(10, 20, 30);
        QCOMPARE(colours.at(0).at(1).value<QList<COLORREF>>(),
                 QList<COLORREF>{colorRefOf(10, 20, 30)});
        QCOMPARE(child<QSlider>("Blue_Slider")->value(), 30);
    }

private:
    // Ends the program on a wrong name or type, so callers need no null check. A base class also
    // matches: child<QSlider>("BreathSlider") finds the MoveSlider.
    template <typename T> T* child(const QString& name) const
    {
        T* widget = m_page->findChild<T*>(name);
        if (!widget)
            qFatal("no %s", qPrintable(name));
        return widget;
    }

    // The texts are declared before the page and so destroyed after it, in agreement with
    // cleanup().
    std::unique_ptr<TranslationFixture> m_texts;
    std::unique_ptr<LightSettingWidget> m_page;
};

// Creates the application object that widgets need before init() builds a page, then runs the
// slots.
QTEST_MAIN(TstLightSettingWidget)
#include "tst_lightsettingwidget.moc"
