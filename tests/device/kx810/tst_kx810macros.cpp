/*
 * Checks how a recorded macro or a screen picture becomes bytes and how the manager puts them on
 * the simulated mouse. The encoding and bit packing tests call the encoder and the packer
 * directly. The others drive a manager from the fixture and compare the blocks and record the
 * mouse holds with the manager's mirror, and in places with the saved configuration. Commands seen
 * on the bus matter as much as results: several tests clear the received commands first and then
 * require that none, or just certain ones, arrive.
 */
#include "JsonHandle.h"
#include "Kx810Fixture.h"
#include "Refusals.h"
#include "Kx810MacroEncoder.h"
#include "Kx810ScreenPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

// Once the pair type is declared, a QVector of it is a metatype too, which lets Events serve as a
// column of test data.
Q_DECLARE_METATYPE(MacroEvent_Vortane)

namespace {
using Events = QVector<MacroEvent_Vortane>;
using Nodes = QList<MacroNode>;

// State 0 is a press and 1 a release; the delay is in milliseconds.
MacroNode key(int vk, int state, int delay)
{
    MacroNode n;
    n.ValueType = MacroNode::KeyOrButton;
    n.KeyValue = vk;
    n.State = state;
    n.TimeLapse = delay;
    return n;
}

MacroNode pointer(int x, int y, int delay)
{
    MacroNode n;
    n.ValueType = MacroNode::PointerPosition;
    n.CoordinateX = x;
    n.CoordinateY = y;
    n.TimeLapse = delay;
    return n;
}

MacroNode delayRow(int ms)
{
    MacroNode n;
    n.ValueType = MacroNode::Delay;
    n.TimeLapse = ms;
    return n;
}

// The block as the mouse stores it: the repeat count, high byte first, then two bytes for each
// event, then zeros up to 1024. A count of 3 starts the block with 00 03.
QByteArray blockOf(int repeat, const Events& events)
{
    QByteArray b;
    b.append(char(repeat >> 8));
    b.append(char(repeat & 0xFF));
    for (const MacroEvent_Vortane& e : events) {
        b.append(char(e.first));
        b.append(char(e.second));
    }
    return b.leftJustified(1024, '\0');
}

// A macro file as the macro page writes it.
QString macroFile(const QString& name, const Nodes& nodes, int repeat = 1, int type = 0,
                  int ignore = 0)
{
    JsonHandle json;
    const QString path = PlayerCustomDir() + "/" + name + ".json";
    // The file is written first with nothing but its name; the setters then work on that path.
    json.writeJsonFile(path, QJsonObject{{"Name", name}});
    json.setMacroNodeList(path, nodes);
    json.setRepeatTimes(path, repeat);
    json.setMacroType(path, type);
    json.setIgnoreDelayTime(path, ignore);
    return path;
}

const Nodes kTap = {key(65, 0, 0), key(65, 1, 250)};
// The press has no delay but is still coded with 1. The release sets bit 0x80 and carries 250 %
// 100 = 50, giving 0xB2; the pair 00 01 announces the hundreds, and 00 02 says there are two. A
// pair of zeros ends the list.
const Events kTapEvents = {{0x01, 0x04}, {0xB2, 0x04}, {0x00, 0x01}, {0x00, 0x02}, {0x00, 0x00}};

QImage pictureWithLitPixels(const QList<QPoint>& lit, int width = 128, int height = 32)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (const QPoint& p : lit)
        image.setPixel(p, qRgb(255, 255, 255));
    return image;
}
} // namespace

class TstKx810Macros : public QObject
{
    Q_OBJECT
private slots:
    void macroEventEncoding_data()
    {
        QTest::addColumn<Nodes>("nodes");
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<Events>("events");
        QTest::newRow("tap with a long release") << kTap << false << kTapEvents;
        // With delays ignored, 500 and 20 ms both become the smallest value 1, and the pointer
        // move loses its delay pairs.
        QTest::newRow("delays ignored")
            << Nodes{key(65, 0, 500), key(65, 1, 20), pointer(3, 4, 900)} << true
            << Events{{0x01, 0x04}, {0x81, 0x04}, {0x00, 0x02}, {0x03, 0xFC}, {0x00, 0x00}};
        // 127 is the largest delay that fits in the seven bits beside the release bit.
        QTest::newRow("127 ms fits one event")
            << Nodes{key(66, 0, 127)} << false << Events{{0x7F, 0x05}, {0x00, 0x00}};
        // 128 ms is split into 28 (0x1C) and one hundred.
        QTest::newRow("128 ms needs three")
            << Nodes{key(66, 0, 128)} << false
            << Events{{0x1C, 0x05}, {0x00, 0x01}, {0x00, 0x01}, {0x00, 0x00}};
        // The remainder of 200 is 0, which is raised to 1; with the release bit that gives 0x81.
        QTest::newRow("whole hundreds keep a 1")
            << Nodes{key(66, 1, 200)} << false
            << Events{{0x81, 0x05}, {0x00, 0x01}, {0x00, 0x02}, {0x00, 0x00}};
        // 60000 ms are 600 hundreds, 0x0258, high byte first.
        QTest::newRow("a minute") << Nodes{key(66, 0, 60000)} << false
                                  << Events{{0x01, 0x05}, {0x00, 0x01}, {0x02, 0x58}, {0x00, 0x00}};
        QTest::newRow("negative delay")
            << Nodes{key(66, 0, -40)} << false << Events{{0x01, 0x05}, {0x00, 0x00}};
        // 10000000 ms would be 100000 hundreds, so the count stops at 0xFFFF instead of wrapping
        // round.
        QTest::newRow("delay beyond two bytes")
            << Nodes{key(66, 0, 10000000)} << false
            << Events{{0x01, 0x05}, {0x00, 0x01}, {0xFF, 0xFF}, {0x00, 0x00}};
        // Key values 1, 2 and 4 become the codes F0, F1 and F2; delay and release bit are coded as
        // for keys.
        QTest::newRow("mouse buttons")
            << Nodes{key(1, 0, 5), key(2, 1, 6), key(4, 0, 7)} << false
            << Events{{0x05, 0xF0}, {0x86, 0xF1}, {0x07, 0xF2}, {0x00, 0x00}};
        // A move is the pair 00 02 followed by x and the negated y, so 5 becomes 0xFB. Its delay
        // follows after 00 03 as plain milliseconds: 300 is 0x012C, not split into hundreds.
        QTest::newRow("pointer move with its delay")
            << Nodes{pointer(10, 5, 300)} << false
            << Events{{0x00, 0x02}, {0x0A, 0xFB}, {0x00, 0x03}, {0x01, 0x2C}, {0x00, 0x00}};
        QTest::newRow("pointer move without delay")
            << Nodes{pointer(-3, -4, 0)} << false
            << Events{{0x00, 0x02}, {0xFD, 0x04}, {0x00, 0x00}};
        // A move by nothing is dropped together with its 50 ms, and delay rows and default nodes
        // add no event, so just the end pair is left.
        QTest::newRow("pointer at the origin, other kinds")
            << Nodes{pointer(0, 0, 50), delayRow(30), MacroNode()} << false << Events{{0x00, 0x00}};
    }
    void macroEventEncoding()
    {
        QFETCH(Nodes, nodes);
        QFETCH(bool, ignore);
        QFETCH(Events, events);
        QuietDebugLines quiet;
        QCOMPARE(Kx810MacroEncoder::encode(nodes, ignore), events);
    }

    void singleMacroGoesToTheButtonsAddress()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        QVERIFY(m->SetConfigureNumber(2));
        const QString path = macroFile("tap", kTap, 3, 2);
        QVERIFY(m->slot_WriteSingleMacro(6, path));
        QCOMPARE(f.mouse->macroBlock(144), blockOf(3, kTapEvents));
        // The entry of button 6 in the record: 09 for a macro, the macro type 2, and last the
        // block's address, 144 = 0x90.
        QCOMPARE(f.mouse->record().mid(94, 4), QByteArray("\x09\x02\x00\x90", 4));
        QCOMPARE(m->macro(1).events, kTapEvents);
        const MacroData_Vortane saved = JsonHandle().getMacroData_Vortane(3, 2, 1);
        QCOMPARE(saved.repeatCount(), 3);
        QCOMPARE(saved.events, kTapEvents);
        // The block goes out ahead of the profile that refers to it, so a block that fails can
        // leave the assignment as it was.
        QCOMPARE(f.mouse->receivedCommandCodes().first(), 0x04);
    }

    void singleMacroReportsTheAssignmentsResult()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        f.mouse->addFault(SimFault(SimFault::Refuse, 0x03));
        QVERIFY(!m->slot_WriteSingleMacro(5, macroFile("tap", kTap)));
        // The block had already gone in when the profile was refused; it stays at the address of
        // button 5, and the call still returns false.
        QCOMPARE(f.mouse->macroBlock(148).left(2), QByteArray("\x00\x01", 2));
    }

    void failedMacroBlockAssignsNothing()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        f.mouse->addFault(SimFault(SimFault::Refuse, 0x04));
        QVERIFY(!m->slot_WriteSingleMacro(5, macroFile("tap", kTap)));
        // Button 5 keeps its former entry, no profile write is tried, and the mirror takes no
        // events.
        QCOMPARE(f.mouse->record().mid(98, 4), QByteArray("\x01\x00\xF2\x00", 4));
        QVERIFY(f.writesReceived(0x03).isEmpty());
        QVERIFY(m->macro(2).events.isEmpty());
    }

    void macroLongerThanTheMouseTakesIsRefused()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        Nodes nodes;
        // A delay of 1 ms keeps each node to one event. With the end pair that makes 511 pairs,
        // and 2 + 2 x 511 fills the 1024 bytes exactly; one more node would need 1026.
        for (int i = 0; i < 255; ++i)
            nodes << key(65, 0, 1) << key(65, 1, 1); // 510 events and the end pair
        QVERIFY(m->slot_WriteSingleMacro(5, macroFile("longest", nodes)));
        nodes << key(66, 0, 1);
        f.mouse->clearReceivedCommands();
        QVERIFY(!m->slot_WriteSingleMacro(7, macroFile("too long", nodes)));
        QVERIFY(f.mouse->receivedCommands().isEmpty());
    }

    // Button 4 holds the only left click here, so neither a single macro nor the list may take it.
    // Each call gives one warning and sends nothing.
    void theLastLeftClickKeepsItsMacroOut()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        Refusals warnings;
        QVERIFY(warnings(m->slot_WriteSingleMacro(4, macroFile("tap", kTap))));
        QVERIFY(warnings(m->WriteListMacro({macroFile("a", kTap), macroFile("b", kTap)})));
        QCOMPARE(warnings.size(), 2);
        QVERIFY(f.mouse->receivedCommands().isEmpty());
    }

    void listMacrosGoToTheListSlots_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("addresses");
        // List slots lie four apart from 208 on. There are four of them, so a fifth macro is
        // written to 220 again.
        QTest::newRow("two") << 2 << QList<int>{208, 212};
        QTest::newRow("five: the fifth replaces the fourth")
            << 5 << QList<int>{208, 212, 216, 220, 220};
    }
    void listMacrosGoToTheListSlots()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, addresses);
        Kx810Fixture f;
        auto m = f.newManager();
        // Without this the list would be refused, since it takes the place of button 4.
        QVERIFY(m->SetChangeButtonToKey(17, 240, 0, 48, 1)); // a second left click
        // A value other than 0, so that the check below proves that writing the list resets it.
        m->record().bytes[8] = 4;
        QStringList paths;
        // Each macro differs in key, delay and repeat count, which shows whose block ended up in a
        // slot.
        for (int k = 0; k < count; ++k)
            paths << macroFile(QString::number(k), {key(65 + k, 0, 10 + k)}, k + 1);
        f.mouse->clearReceivedCommands();
        QVERIFY(m->WriteListMacro(paths));
        QList<int> written;
        // The address is byte 1 of the command. The cast to BYTE matters: 208 in a signed char
        // would read as negative.
        for (const QByteArray& w : f.writesReceived(0x04))
            written << BYTE(w[1]);
        QCOMPARE(written, addresses);
        // For five macros the last one has delay 14, code 0x08 and repeat count 5.
        const Events last = {{BYTE(10 + count - 1), BYTE(0x04 + count - 1)}, {0x00, 0x00}};
        QCOMPARE(f.mouse->macroBlock(addresses.last()), blockOf(count, last));
        // The list begins at mirror slot 12; the fifth macro shares slot 15 with the fourth.
        QCOMPARE(m->macro(12 + qMin(count, 4) - 1).events, last);
        QCOMPARE(int(m->record().bytes[8]), 0);
        // The count is that of the macros given, 5 in the second row, not of the slots used.
        QCOMPARE(int(m->record().bytes[9]), count);
        QCOMPARE(f.mouse->record().mid(90, 4), QByteArray("\x11\x01\x00\x00", 4));
    }

    // Button 6 keeps its macro in mirror slot 1, and the list hangs on button 4 with slots 12
    // onwards. Giving button 4 another function therefore empties every list slot filled here, in
    // the saved configuration as well for the one looked up.
    void aNewAssignmentDropsTheButtonsMacro()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        QVERIFY(m->SetChangeButtonToKey(17, 240, 0, 48, 1));
        QVERIFY(m->slot_WriteSingleMacro(6, macroFile("tap", kTap)));
        QVERIFY(m->WriteListMacro({macroFile("a", kTap), macroFile("b", kTap)}));
        QVERIFY(!m->macro(1).events.isEmpty());
        QVERIFY(!m->macro(13).events.isEmpty());
        QVERIFY(m->SetChangeButtonToKey(6, 66, 0, 29, 1));
        QVERIFY(m->macro(1).events.isEmpty());
        QVERIFY(m->SetChangeButtonToKey(4, 0, 0, 32, 1));
        QVERIFY(m->macro(12).events.isEmpty());
        QVERIFY(m->macro(13).events.isEmpty());
        QCOMPARE(JsonHandle().getMacroData_Vortane(3, 1, 12).events.size(), 0);
    }

    void buttonNineOfTheKw640SharesMirrorSlotZero()
    {
        Kx810Fixture f{0x4162};
        auto m = f.newManager();
        QVERIFY(m->slot_WriteSingleMacro(9, macroFile("tap", kTap)));
        QCOMPARE(f.mouse->macroBlock(188), blockOf(1, kTapEvents));
        QCOMPARE(m->macro(0).events, kTapEvents);
        QCOMPARE(f.mouse->record().mid(114, 4), QByteArray("\x09\x00\x00\xBC", 4));
    }

    void withoutTheMouseAMacroAssignmentFails()
    {
        Kx810Fixture f;
        f.unplugAll();
        auto m = f.newManager();
        const DWORD before = m->buttonWord(6);
        QVERIFY(!m->slot_WriteSingleMacro(6, macroFile("tap", kTap)));
        // The mirror keeps what it held; nothing is saved.
        QCOMPARE(m->buttonWord(6), before);
        QVERIFY(!QFile::exists(currentConfigJsonFilePath(3, 1)));
    }

    // A byte holds eight pixels of one column, the top one in bit 7. Pixel (x, y) is in byte (y /
    // 8) * 128 + x under the mask 0x80 >> (y % 8): (5, 9) gives byte 133 and 0x40, (127, 31) the
    // last byte, 511, and 0x01.
    void screenPictureBitPacking()
    {
        QuietDebugLines quiet;
        const QImage mono = pictureWithLitPixels({{0, 0}, {5, 9}, {127, 31}, {64, 16}})
                                .convertToFormat(QImage::Format_MonoLSB);
        // Filled with a pattern, so that a byte the packer leaves out shows up.
        QByteArray packed(512, '\x5A');
        QVERIFY(Kx810ScreenPicture::pack(mono, reinterpret_cast<BYTE*>(packed.data()), 512));
        QByteArray expected(512, '\0');
        expected[0] = char(0x80);
        expected[128 + 5] = char(0x40);
        expected[3 * 128 + 127] = char(0x01);
        expected[2 * 128 + 64] = char(0x80);
        QCOMPARE(packed, expected);

        // Only a 128 x 32 one-bit picture of 512 bytes is packed.
        const QImage square =
            pictureWithLitPixels({}, 64, 64).convertToFormat(QImage::Format_MonoLSB);
        // 64 x 64 pixels at one bit also take 512 bytes, so the size alone can't tell this picture
        // from a right one.
        QCOMPARE(square.sizeInBytes(), qsizetype(512));
        QVERIFY(!Kx810ScreenPicture::pack(square, reinterpret_cast<BYTE*>(packed.data()), 512));
        QVERIFY(!Kx810ScreenPicture::pack(pictureWithLitPixels({}, 64, 48),
                                          reinterpret_cast<BYTE*>(packed.data()), 512));
        QVERIFY(!Kx810ScreenPicture::pack(mono, reinterpret_cast<BYTE*>(packed.data()), 511));
        // The refused calls left the buffer as it was.
        QCOMPARE(packed, expected);
    }

    void screenPictureGoesToTheMouse()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        QVERIFY(m->SetConfigureNumber(2));
        QVERIFY(pictureWithLitPixels({{1, 0}, {2, 8}}).save(currentPicturePath(3, "2"), "BMP"));
        QVERIFY(m->slot_WriteImageToMouse(3, "2", 0, 1));
        // The mouse takes 1024 bytes, twice the packed 512.
        QByteArray half(512, '\0');
        half[1] = char(0x80);
        half[128 + 2] = char(0x80);
        QCOMPARE(f.mouse->picture(), half + half);
        QCOMPARE(int(BYTE(f.mouse->record()[11])), 7);
        QCOMPARE(m->GetOLEDScreenBehaviour(), 8);

        // "0": back to the built-in picture, which this installation lacks:
        // the screen is sent dark.
        QVERIFY(m->slot_WriteImageToMouse(3, "0", 0, 1));
        QVERIFY(!QFile::exists(currentPicturePath(3, "2")));
        QCOMPARE(f.mouse->picture(), QByteArray(1024, '\0'));
    }

    // A write that is taken but not stored fails on reading back, and a refused one fails too.
    // Each fault works once, so the third try goes through.
    void screenPictureMustReadBackTheSame()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        // QImage::save does not create missing directories.
        QDir().mkpath(QFileInfo(currentDefaultPicturePath(3)).path());
        QVERIFY(pictureWithLitPixels({{3, 3}}).save(currentDefaultPicturePath(3), "BMP"));
        f.mouse->addFault(SimFault(SimFault::Stale, 0x05));
        QVERIFY(!m->slot_WriteImageToMouse(3, "1", 0, 1));
        f.mouse->addFault(SimFault(SimFault::Refuse, 0x05));
        QVERIFY(!m->slot_WriteImageToMouse(3, "1", 0, 1));
        QVERIFY(m->slot_WriteImageToMouse(3, "1", 0, 1));
        // Pixel (3, 3) is in byte 3 under 0x80 >> 3.
        QCOMPARE(BYTE(f.mouse->picture()[3]), BYTE(0x10));
    }
};

// QImage, unlike QPixmap, needs no GUI application.
QTEST_GUILESS_MAIN(TstKx810Macros)
#include "tst_kx810macros.moc"
