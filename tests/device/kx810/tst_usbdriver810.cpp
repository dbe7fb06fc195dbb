/*
 * Tests the USB driver alone against the simulated mouse: the bytes it sends, how it finds its two
 * channels, and when it believes an answer. Commands go out on a short or a long channel, and the
 * tests read them back from the mouse or from a trace of the transfers. Writes are confirmed by
 * polling the status. A profile can be written only after a good one was read, because the bytes
 * behind its 476 come from that read. Most failures are produced by a fault set on the mouse after
 * the driver has found it.
 */
#include "HidTrace.h"
#include "Kx810Fixture.h"
#include "Kx810ProfileCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {
QByteArray bytesOf(const BYTE* data, int n)
{
    return QByteArray(reinterpret_cast<const char*>(data), n);
}

// Plain enums like this one go through the test data as int, which needs no metatype.
enum Layout
{
    StandardLayout,
    LongChannelOnly,
    AmongOtherCollections
};

QList<SimCollection> collectionsOf(int layout)
{
    QList<SimCollection> c = SimKx810Mouse::standardCollections();
    if (layout == LongChannelOnly)
        return SimKx810Mouse::collectionsWithoutShortChannel();
    // The extra collections go in front of the later standard ones. Each resembles a channel in
    // part, so a search by length or by usage alone would stop at the wrong one.
    if (layout == AmongOtherCollections) {
        c.insert(1, SimCollection{0xFF01, 0x0002, 0, 0, 6, {9}});  // another usage
        c.insert(1, SimCollection{0xFF00, 0x0001, 0, 0, 65, {7}}); // another length
        c.insert(1, SimCollection{0xFF00, 0x0001, 64, 64, 0, {}}); // no feature report
    }
    return c;
}

// An image whose record bytes all hold `value`, stamped as the mouse of the
// type would stamp it.
QByteArray imageWithRecordOf(USHORT pid, BYTE value)
{
    QByteArray image = SimKx810Mouse::factoryImage(pid);
    for (int i = Kx810ProfileCheck::kRecordFirst; i < Kx810ProfileCheck::kRecordEnd; ++i)
        image[i] = char(value);
    // The record was changed, so its sum has to be made anew. The check pair is passed back as it
    // stands, which keeps the image that of the same model.
    BYTE* p = reinterpret_cast<BYTE*>(image.data());
    Kx810ProfileCheck::stamp(p, p[Kx810ProfileCheck::kCheckByteA],
                             p[Kx810ProfileCheck::kCheckByteB]);
    return image;
}

MacroData_Vortane macroOf(int repeat, const QVector<MacroEvent_Vortane>& events)
{
    MacroData_Vortane m;
    m.setRepeatCount(repeat);
    m.events = events;
    return m;
}

// First bytes run from 1 to 200 and second bytes from 4 to 53, so no item can be mistaken for the
// end pair of zeros.
QVector<MacroEvent_Vortane> items(int count)
{
    QVector<MacroEvent_Vortane> v;
    for (int i = 0; i < count; ++i)
        v.append(MacroEvent_Vortane{BYTE(1 + i % 200), BYTE(4 + i % 50)});
    return v;
}

enum Operation
{
    StatusPoll,
    ProfileRead,
    MacroRead,
    PictureRead,
    ProfileWrite,
    MacroWrite,
    PictureWrite
};
} // namespace

class TstUsbDriver810 : public QObject
{
    Q_OBJECT
private slots:
    // Short commands are 5 bytes. Long ones are 1031: a 7 byte header and 1024 bytes of data. A
    // read has the code of its write with 0x80 added, as 0x83 to 0x03.
    void eachCommandHasItsWireBytes_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<int>("length");
        // The length is given because the literals contain zero bytes, at which a plain C string
        // would end.
        QTest::newRow("status") << int(StatusPoll) << QByteArray("\x82\0\0\0\0", 5) << 5;
        QTest::newRow("profile read") << int(ProfileRead) << QByteArray("\x83\0\0\0\0", 5) << 5;
        QTest::newRow("macro read") << int(MacroRead) << QByteArray("\x84\xA8\0\0\0", 5) << 5;
        QTest::newRow("picture read") << int(PictureRead) << QByteArray("\x85\x80\0\0\0", 5) << 5;
        QTest::newRow("profile write")
            << int(ProfileWrite) << QByteArray("\x03\x00\x00\x02\0\0\0", 7) << 1031;
        // Behind the header come the repeat count 00 03 and the two events; the address 0x8C is in
        // byte 1.
        QTest::newRow("macro write")
            << int(MacroWrite) << QByteArray("\x04\x8C\x00\x04\0\0\0\x00\x03\x05\x04\x85\x04", 13)
            << 1031;
        QTest::newRow("picture write")
            << int(PictureWrite) << QByteArray("\x05\x80\x00\x04\0\0\0\x11\x11", 9) << 1031;
    }
    void eachCommandHasItsWireBytes()
    {
        QFETCH(int, operation);
        QFETCH(QByteArray, first);
        QFETCH(int, length);
        Kx810Fixture f;
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        QVERIFY(driver->FindHIDDevice());
        BYTE profile[476];
        // The driver refuses to write a profile before it has read a good one. The read comes
        // before the list of commands is cleared, so that the write is the first command in it.
        if (operation == ProfileWrite)
            QVERIFY(driver->GetProfileData(profile));
        f.mouse->clearReceivedCommands();
        BYTE status = 0;
        QByteArray picture(1024, '\x11');
        MacroData_Vortane macro;
        switch (operation) {
        case StatusPoll:
            QVERIFY(driver->GetStatus(&status, 1));
            break;
        case ProfileRead:
            QVERIFY(driver->GetProfileData(profile));
            break;
        case MacroRead:
            // The block needs a repeat count and an item, or the read would be reported as failed.
            f.mouse->setMacroBlock(0xA8, QByteArray("\x00\x01\x05\x04", 4));
            QVERIFY(driver->GetMacroData(0xA8, &macro));
            break;
        case PictureRead:
            QVERIFY(driver->GetPicture(reinterpret_cast<BYTE*>(picture.data())));
            break;
        case ProfileWrite:
            QVERIFY(driver->SetProfileData(profile));
            break;
        case MacroWrite:
            QVERIFY(driver->SetMacroStruct(macroOf(3, {{0x05, 0x04}, {0x85, 0x04}}), 0x8C));
            break;
        case PictureWrite:
            QVERIFY(driver->SetPicture(reinterpret_cast<BYTE*>(picture.data())));
            break;
        }
        // A status poll may follow, so just the first command is looked at. With no command at
        // all, value(0) gives an empty array and the size check fails.
        const QByteArray sent = f.mouse->receivedCommands().value(0);
        QCOMPARE(sent.size(), length);
        QCOMPARE(sent.left(first.size()), first);
        if (operation == ProfileWrite) {
            // A profile write carries 504 bytes of the image, more than the 476 the caller passes;
            // the other 520 bytes of data are zeros.
            QCOMPARE(sent.mid(7, 504), f.mouse->image().left(504));
            QCOMPARE(sent.mid(7 + 504), QByteArray(1031 - 7 - 504, '\0'));
        }
        if (operation == MacroWrite)
            QCOMPARE(sent.mid(13), QByteArray(1031 - 13, '\0'));
        if (operation == PictureWrite)
            QCOMPARE(sent.mid(7), picture);
    }

    void reportsTravelWithTheChannelsIdsAndLengths()
    {
        Kx810Fixture f;
        QTemporaryDir dir;
        HidTrace::setFile(dir.filePath("trace.txt"));
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        QVERIFY(driver->FindHIDDevice());
        BYTE status = 0;
        QVERIFY(driver->GetStatus(&status, 1));
        // Tracing to the file stops before it is read.
        HidTrace::setFile(QString());
        QFile file(dir.filePath("trace.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList transfers;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            // A transfer is a line of five fields, the fourth its kind and the fifth its bytes in
            // hex. Four digits show the report id and the command, and two digits make one byte.
            if (fields.size() == 5)
                transfers << QString::fromLatin1(fields[3] + ' ' + fields[4].left(4)) + ' ' +
                                 QString::number(fields[4].size() / 2);
        }
        // The id adds one byte to each length: 5 becomes 6, and 1031 becomes 1032. Even the answer
        // to a short command is fetched on the long channel.
        QCOMPARE(transfers, (QStringList{"setf 0582 6", "getf 0682 1032"}));
    }

    void channelsAreFoundByUsageAndLength_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("shortId");
        QTest::newRow("the mouse's own") << int(StandardLayout) << true << 5;
        // One channel is not enough: without the short one the mouse does not count as found.
        QTest::newRow("long channel only") << int(LongChannelOnly) << false << 0;
        QTest::newRow("among other collections") << int(AmongOtherCollections) << true << 5;
    }
    void channelsAreFoundByUsageAndLength()
    {
        QFETCH(int, layout);
        QFETCH(bool, found);
        QFETCH(int, shortId);
        Kx810Fixture f(SimKx810Mouse::kDefaultProductId, collectionsOf(layout));
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        QCOMPARE(bool(driver->FindHIDDevice()), found);
        if (!found)
            return;
        QCOMPARE(int(driver->shortChannel().reportId), shortId);
        QCOMPARE(int(driver->shortChannel().length), 6);
        QCOMPARE(int(driver->longChannel().reportId), 6);
        QCOMPARE(int(driver->longChannel().length), 1032);
        QCOMPARE(driver->longChannel().productName, QStringLiteral("KX810 Gaming Mouse"));
        QCOMPARE(driver->GetVersionNumber(), SimKx810Mouse::factoryFirmwareVersion(0x4122));
        // A status poll uses both channels, so it shows that the ones found also work.
        BYTE status = 0xFF;
        QVERIFY(driver->GetStatus(&status, 1));
    }

    // The same driver object is given a wrong product id, then the right one, and is then closed.
    // Whenever no device is open a status poll has to fail rather than use an old handle.
    void anotherProductIsNotOpened()
    {
        Kx810Fixture f;
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        driver->SetPidVid(0x4123, SimKx810Mouse::kVendorId);
        QVERIFY(!driver->FindHIDDevice());
        BYTE status = 0;
        QVERIFY(!driver->GetStatus(&status, 1));
        driver->SetPidVid(f.mouse->productId(), SimKx810Mouse::kVendorId);
        QVERIFY(driver->FindHIDDevice());
        driver->UnInitDevice();
        QVERIFY(!driver->shortChannel().isOpen());
        QVERIFY(!driver->GetStatus(&status, 1));
    }

    void statusPollsUpToFourTimes_data()
    {
        QTest::addColumn<int>("busyPolls");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("polls");
        QTest::newRow("done at once") << 0 << true << 1;
        QTest::newRow("busy once") << 1 << true << 2;
        QTest::newRow("busy three times") << 3 << true << 4;
        // The fourth poll is the last, so a mouse still busy then makes the write fail.
        QTest::newRow("busy four times") << 4 << false << 4;
    }
    void statusPollsUpToFourTimes()
    {
        QFETCH(int, busyPolls);
        // The compare is exact, so a changed wait in the driver shows here. Busy once takes 200 +
        // 400 + 100 = 700 ms. The failing row takes 200 + 800 + 300 + 150 = 1450 ms, since it
        // waits 100 ms after its fourth poll too.
        QFETCH(bool, ok);
        QFETCH(int, polls);
        Kx810Fixture f;
        f.mouse->setBusyPollsPerWrite(busyPolls);
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        QVERIFY(driver->FindHIDDevice());
        QByteArray picture(1024, '\x5A');
        const qint64 start = deviceNowMs();
        QCOMPARE(bool(driver->SetPicture(reinterpret_cast<BYTE*>(picture.data()))), ok);
        QCOMPARE(f.mouse->receivedCommandCodes().count(0x82), polls);
        // 100 ms before the write, 100 after it, 200 per poll, 100 between
        // polls, and 50 after a write that was not confirmed.
        QCOMPARE(deviceNowMs() - start,
                 qint64(200 + 200 * polls + 100 * (polls - 1) + (ok ? 0 : 100 + 50)));
    }

    // After a refused write the mouse goes on reporting the error, while its status byte already
    // says done. The poll has to fail on the flag, whatever the status byte says.
    void errorFlagOnTheFirstPollFailsEvenADoneStatus()
    {
        Kx810Fixture f;
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        QVERIFY(driver->FindHIDDevice());
        f.mouse->setMacroBlock(0x8C, QByteArray("\x00\x01\x05\x04", 4));
        f.mouse->addFault(SimFault(SimFault::Refuse, 0x05));
        QByteArray picture(1024, '\x01');
        QVERIFY(!driver->SetPicture(reinterpret_cast<BYTE*>(picture.data())));
        f.mouse->clearReceivedCommands();
        BYTE status = 0xFF;
        QVERIFY(!driver->GetStatus(&status, 2)); // its status byte is 0, byte 7 is 1
        // A macro read is judged by its own answer: the status poll after it
        // still tells of the refused write, which is no fault of the read.
        f.mouse->clearReceivedCommands();
        MacroData_Vortane macro;
        QVERIFY(driver->GetMacroData(0x8C, &macro));
        QCOMPARE(macro.events.size(), 1);
        // The read is followed by one poll and is not repeated.
        QCOMPARE(f.mouse->receivedCommandCodes(), (QList<int>{0x84, 0x82}));
    }

    void trailerOfAKnownProfile()
    {
        Kx810Fixture f;
        // With every record byte equal, the sum can be worked out by hand.
        f.mouse->setImage(imageWithRecordOf(f.mouse->productId(), 1));
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        QVERIFY(driver->FindHIDDevice());
        BYTE profile[476];
        QVERIFY(driver->GetProfileData(profile));
        // 117 odd and 117 even positions: 117 + 3 x 117 = 468 for ones,
        // 936 = 0x03A8 for twos.
        QCOMPARE(bytesOf(driver->profileImage() + 479, 2), QByteArray("\xD4\x01", 2));
        // 242 to 475 is the whole record, 234 bytes.
        std::memset(profile + 242, 2, 476 - 242);
        QVERIFY(driver->SetProfileData(profile));
        const QByteArray sent = f.writesReceived(0x03).value(0).mid(7);
        // Bytes 476 and 477 are the model's check pair and stay as they were; 478 is zero, and the
        // new sum follows.
        QCOMPARE(sent.mid(476, 5), f.mouse->factoryImage(f.mouse->productId()).mid(476, 2) +
                                       QByteArray("\x00\xA8\x03", 3));
        QCOMPARE(f.mouse->image().mid(242, 234), QByteArray(234, '\x02'));
    }

    void modelCheckGuardsReadAndWrite_data()
    {
        QTest::addColumn<int>("mousePid");
        QTest::addColumn<int>("assumedType");
        QTest::addColumn<bool>("readOk");
        QTest::addColumn<bool>("written");
        QTest::newRow("own model") << 0x4122 << 3 << true << true;
        QTest::newRow("a KX410 taken for a KX810") << 0x4126 << 3 << false << false;
        QTest::newRow("a KX810 taken for a KX520") << 0x4122 << 2 << false << false;
        // Type 18 is read and written without the model check, even when the image belongs to
        // another model.
        QTest::newRow("type 18 whatever the check") << 0x4122 << 18 << true << true;
    }
    void modelCheckGuardsReadAndWrite()
    {
        QFETCH(int, mousePid);
        QFETCH(int, assumedType);
        QFETCH(bool, readOk);
        QFETCH(bool, written);
        Kx810Fixture f{USHORT(mousePid)};
        // A broken check pair, so that the row passes only if the check is really left out.
        if (assumedType == 18) // a KW640 whose check pair does not fit its data
            f.mouse->setImage(f.mouse->image().replace(477, 1, "\x77"));
        const QByteArray before = f.mouse->image();
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        driver->setModel(assumedType);
        QVERIFY(driver->FindHIDDevice());
        BYTE profile[476];
        QCOMPARE(bool(driver->GetProfileData(profile)), readOk);
        // The bytes read are handed over even when the model check fails, so a caller has to go by
        // the result and not by the buffer.
        QCOMPARE(bytesOf(profile, 476), before.left(476));
        f.mouse->clearReceivedCommands();
        // What reached the mouse is checked below.
        static_cast<void>(driver->SetProfileData(profile));
        // A profile that failed the check on reading must not be written back: the mouse would get
        // the settings of another model.
        QCOMPARE(f.writesReceived(0x03).size(), written ? 1 : 0);
        if (written) // bytes 476..480 as read, whether stamped or not
            QCOMPARE(f.writesReceived(0x03)[0].mid(7 + 476, 28), before.mid(476, 28));
    }

    void kx530NeitherChecksNorStamps()
    {
        Kx810Fixture f(SimKx810Mouse::kKx530ProductId);
        QByteArray image = f.mouse->image();
        // Values that fit neither a check pair nor a sum. They must come back unchanged, although
        // a record byte is altered before the write; stamping would replace them.
        image[476] = char(0x12);
        image[479] = char(0x34);
        f.mouse->setImage(image);
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        QVERIFY(driver->FindHIDDevice());
        BYTE profile[476];
        QVERIFY(driver->GetProfileData(profile));
        profile[242] = 0x01;
        QVERIFY(driver->SetProfileData(profile));
        const QByteArray sent = f.writesReceived(0x03).value(0).mid(7);
        QCOMPARE(sent.mid(476, 28), image.mid(476, 28));
        QCOMPARE(BYTE(sent[242]), BYTE(0x01));
    }

    void aProfileIsTakenOnlyFromAProfileReply_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("pid");
        QTest::newRow("refused") << int(SimFault::Refuse) << 0x4122;
        QTest::newRow("no answer") << int(SimFault::NoAnswer) << 0x4122;
        QTest::newRow("stale status reply") << int(SimFault::Stale) << 0x4122;
        // For these two models there is no model check to catch a wrong answer, so the driver has
        // to notice from the reply itself that it is no profile.
        QTest::newRow("no answer, type 18") << int(SimFault::NoAnswer) << 0x4162;
        QTest::newRow("no answer, KX530") << int(SimFault::NoAnswer) << 0x4161;
    }
    void aProfileIsTakenOnlyFromAProfileReply()
    {
        QFETCH(int, fault);
        QFETCH(int, pid);
        Kx810Fixture f{USHORT(pid)};
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        QVERIFY(driver->FindHIDDevice());
        BYTE status = 0;
        QVERIFY(driver->GetStatus(&status, 1)); // leaves a status reply behind
        f.mouse->addFault(SimFault(SimFault::Kind(fault), 0x83));
        BYTE profile[476] = {};
        QVERIFY(!driver->GetProfileData(profile));
        QVERIFY(!driver->hasGoodProfile());
        // With no good profile nothing may be written: the model data would
        // be zeros.
        f.mouse->clearReceivedCommands();
        // The refusal comes before anything is sent, as the empty list of commands shows.
        QVERIFY(!driver->SetProfileData(profile));
        QVERIFY(f.mouse->receivedCommands().isEmpty());
    }

    void transportFailuresFailTheOperation_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("command");
        QTest::newRow("command not sent") << int(SimFault::FailWrite) << 0x83;
        QTest::newRow("reply not read") << int(SimFault::FailRead) << 0x83;
        QTest::newRow("status not read") << int(SimFault::FailRead) << 0x82;
        QTest::newRow("mouse unplugged") << int(SimFault::Unplug) << 0x82;
    }
    void transportFailuresFailTheOperation()
    {
        QFETCH(int, fault);
        QFETCH(int, command);
        Kx810Fixture f;
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        QVERIFY(driver->FindHIDDevice());
        // Set after the device was found, so that the fault meets the operation under test and not
        // the search.
        f.mouse->addFault(SimFault(SimFault::Kind(fault), command));
        BYTE profile[476];
        BYTE status = 0;
        // The fault is tied to one command, so the operation that sends this command is run.
        const bool ok =
            command == 0x83 ? driver->GetProfileData(profile) : driver->GetStatus(&status, 1);
        QVERIFY(!ok);
    }

    void macroReplyParsing_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("events");
        // Items end at the first pair of zeros; the 07 07 behind it must not be taken for a third.
        QTest::newRow("two items then the end pair")
            << QByteArray("\x00\x02\x05\x04\x85\x04\x00\x00\x07\x07", 10) << true << 2;
        // An item follows, but the header of zeros alone means that there is no macro.
        QTest::newRow("no macro: header 0 0") << QByteArray("\x00\x00\x05\x04", 4) << false << 0;
        // The first pair is already the end pair, and a macro without items counts as a failed
        // read.
        QTest::newRow("header without items") << QByteArray("\x00\x01\x00\x00", 4) << false << 0;
        // With no end pair the end of the block stops the parsing: (1024 - 2) / 2 = 511 items.
        QTest::newRow("items up to the end of the reply")
            << QByteArray(1024, '\x33') << true << 511;
    }
    void macroReplyParsing()
    {
        QFETCH(QByteArray, block);
        QFETCH(bool, ok);
        QFETCH(int, events);
        Kx810Fixture f;
        f.mouse->setMacroBlock(0xD0, block);
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        QVERIFY(driver->FindHIDDevice());
        MacroData_Vortane macro;
        QCOMPARE(bool(driver->GetMacroData(0xD0, &macro)), ok);
        if (!ok)
            return;
        QCOMPARE(macro.events.size(), events);
        QCOMPARE(macro.header[0], BYTE(block[0]));
        QCOMPARE(macro.header[1], BYTE(block[1]));
        QCOMPARE(macro.events.first(), (MacroEvent_Vortane{BYTE(block[2]), BYTE(block[3])}));
        // The end pair is a mark and not an item, so it must not turn up in the list.
        QVERIFY(!macro.events.contains(MacroEvent_Vortane{0, 0}));
    }

    void macroReplyFromAnotherAddressIsRefused()
    {
        Kx810Fixture f;
        f.mouse->setMacroBlock(0x8C, QByteArray("\x00\x01\x05\x04", 4));
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        QVERIFY(driver->FindHIDDevice());
        MacroData_Vortane macro;
        // This read leaves a valid macro reply behind. With the stale fault the next read gets
        // that reply again, and only its address tells that it does not belong to 0x90.
        QVERIFY(driver->GetMacroData(0x8C, &macro));
        f.mouse->addFault(SimFault(SimFault::Stale, 0x84));
        QVERIFY(!driver->GetMacroData(0x90, &macro));
    }

    // The header and 511 items fill the 1024 bytes, with no room for an end pair; the reader stops
    // at the end of the block instead. A longer macro is refused whole and not cut short.
    void macroWriteTakesAtMost511Items_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("sent");
        QTest::newRow("511") << 511 << true;
        QTest::newRow("512") << 512 << false;
        QTest::newRow("513") << 513 << false;
    }
    void macroWriteTakesAtMost511Items()
    {
        QFETCH(int, count);
        QFETCH(bool, sent);
        Kx810Fixture f;
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        QVERIFY(driver->FindHIDDevice());
        f.mouse->clearReceivedCommands();
        const MacroData_Vortane macro = macroOf(2, items(count));
        QCOMPARE(bool(driver->SetMacroStruct(macro, 0x8C)), sent);
        QCOMPARE(f.writesReceived(0x04).size(), sent ? 1 : 0);
        if (sent) {
            const QByteArray block = f.mouse->macroBlock(0x8C);
            QCOMPARE(block.left(2), QByteArray("\x00\x02", 2));
            // The last item has index 510 and lies in bytes 1022 and 1023, the end of the block.
            QCOMPARE(BYTE(block[2 + 2 * 510]), macro.events[510].first);
            QCOMPARE(BYTE(block[3 + 2 * 510]), macro.events[510].second);
        }
    }

    void pictureTravelsBothWays()
    {
        Kx810Fixture f;
        std::unique_ptr<USBDriver_810> driver(f.newDriver());
        QVERIFY(driver->FindHIDDevice());
        QByteArray picture(1024, '\0');
        // Runs through all byte values from 255 down to 0, four times over, so a shifted or
        // shortened transfer shows.
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char(255 - i % 256);
        QVERIFY(driver->SetPicture(reinterpret_cast<BYTE*>(picture.data())));
        QByteArray back(1024, '\0');
        QVERIFY(driver->GetPicture(reinterpret_cast<BYTE*>(back.data())));
        QCOMPARE(back, picture);
        // Without a fresh answer the read must fail, even though the same picture was read just
        // before.
        f.mouse->addFault(SimFault(SimFault::NoAnswer, 0x85));
        QVERIFY(!driver->GetPicture(reinterpret_cast<BYTE*>(back.data())));
    }

    void productStringConversion()
    {
        // char16_t has two bytes on every platform the text is built for here, while wchar_t may
        // have four.
        const char16_t text[] = u"KX810";
        // The length counts bytes, not characters: 10 bytes are the five characters, 4 bytes the
        // first two.
        QCOMPARE(USBDriver_810::deviceStringToQString(reinterpret_cast<const BYTE*>(text), 10),
                 QStringLiteral("KX810"));
        QCOMPARE(USBDriver_810::deviceStringToQString(reinterpret_cast<const BYTE*>(text), 4),
                 QStringLiteral("KX"));
        // A null pointer gives an empty string, whatever length comes with it.
        QCOMPARE(USBDriver_810::deviceStringToQString(nullptr, 4), QString());
    }
};

QTEST_GUILESS_MAIN(TstUsbDriver810)
#include "tst_usbdriver810.moc"
