/*
 * Runs a USBDriver860 against a simulated mouse and checks what goes over the wire, what changes
 * in the mouse's memory and what the caller gets back. Each test gets a new fixture from init(),
 * usually opens the driver through openedDriver(), may plant a fault in the simulated mouse, makes
 * its calls and then looks at the mouse's counters, received commands and memory. In those
 * commands 0xA4 reads memory and 0xA5 writes it. openedDriver() clears the counters and the
 * command list, so a test that checks them must call it before the commands it wants counted.
 */
#include "HidTrace.h"
#include "Kx860Fixture.h"
#include "Kx860MemoryMap.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

namespace {
QByteArray bytesOf(const BYTE* data, int n)
{
    return QByteArray(reinterpret_cast<const char*>(data), n);
}
} // namespace

class TstUsbDriver860 : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<Kx860Fixture> f;

    // Opens the driver unless it is open already and returns it with the mouse's counts at zero,
    // so that the search for the device cannot show up in a test's numbers.
    USBDriver860& openedDriver()
    {
        // With the test object as parent, Qt deletes the driver together with that object at the
        // latest. cleanup() normally deletes it sooner, which also takes it off the parent's list.
        f->driver->setParent(this);
        // QVERIFY contains a bare return, which does not compile in a function that returns a
        // reference, so qVerify is called directly. A failure is recorded here but the helper
        // still carries on.
        if (!f->driver->isOpen())
            QTest::qVerify(f->driver->FindHIDDevice(), "FindHIDDevice", "", __FILE__, __LINE__);
        f->mouse->resetCounters();
        f->mouse->clearReceivedCommands();
        return *f->driver;
    }

private slots:
    void init() { f = std::make_unique<Kx860Fixture>(); }
    void cleanup()
    {
        // The driver goes before the fixture, so it never outlives the simulated device it is open
        // on.
        delete f->driver;
        f.reset();
        // A failed check leaves its test early, before the test can turn its own trace off. The
        // trace file lies in the fixture's folder, so the setting must not carry over into the
        // next test.
        HidTrace::setFile(QString());
    }

    void opensTheVendorCollectionOfItsConnection()
    {
        QVERIFY(f->driver->FindHIDDevice());
        f->driver->setConnectionKind(1); // the receiver's id: not plugged in
        // The failed search also gives up the handle of the successful one before it, which is why
        // isOpen() is checked next.
        QVERIFY(!f->driver->FindHIDDevice());
        QVERIFY(!f->driver->isOpen());
        f->driver->setConnectionKind(2);
        QVERIFY(!f->driver->FindHIDDevice());
        // Without a handle every command fails at once, without sleeping long.
        BYTE profile = 0;
        QVERIFY(!f->driver->GetCurrentProfile(&profile));
    }

    // The rows fix the limits of one exchange: at most 4 sends, at most 25 polls in a row without
    // a usable answer, and at most 100 polls for a mouse that stays busy. faultKind -1 plants no
    // fault; times says how many commands the fault hits.
    void anExchangeSendsAgainAndPollsOnWithinItsLimits_data()
    {
        QTest::addColumn<int>("faultKind");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("busyPolls");
        QTest::addColumn<int>("sends");
        QTest::addColumn<int>("polls");
        QTest::addColumn<bool>("result");
        const int always = SimFault::kForever;
        QTest::newRow("done at once") << -1 << 0 << 0 << 1 << 1 << true;
        // A refusal is a complete answer, so it ends the polling after one poll and leads to a new
        // send: 2 sends with 1 poll each.
        QTest::newRow("refused once, sent again")
            << int(SimFault::Refuse) << 1 << 0 << 2 << 2 << true;
        QTest::newRow("refused four times")
            << int(SimFault::Refuse) << always << 0 << 4 << 4 << false;
        // The 24 busy answers are followed by the one that reports success, 25 polls in all.
        QTest::newRow("busy 24 polls") << int(SimFault::Busy) << 1 << 24 << 1 << 25 << true;
        // Poll 31 is past the limit of 25 that holds for missing answers. Busy answers therefore
        // do not use up that limit, and the command is not sent a second time while the mouse
        // works on it.
        QTest::newRow("busy 30 polls: polled on, not sent")
            << int(SimFault::Busy) << 1 << 30 << 1 << 31 << true;
        QTest::newRow("busy for ever") << int(SimFault::Busy) << 1 << 1000 << 1 << 100 << false;
        // The mouse can be read but its status says nothing, so the exchange gives up after 25
        // polls. Compare the last row, where failed reads do lead to new sends.
        QTest::newRow("meaningless status: no more sends")
            << int(SimFault::NoAnswer) << always << 0 << 1 << 25 << false;
        // A failed write counts as a send but is not polled for: 2 sends, and 1 poll for the
        // second.
        QTest::newRow("write fails once") << int(SimFault::FailWrite) << 1 << 0 << 2 << 1 << true;
        QTest::newRow("write always fails")
            << int(SimFault::FailWrite) << always << 0 << 4 << 0 << false;
        QTest::newRow("three reads fail") << int(SimFault::FailRead) << 3 << 0 << 1 << 4 << true;
        // 4 sends with 25 failed polls each make the 100 polls.
        QTest::newRow("every read fails: sent again after 25")
            << int(SimFault::FailRead) << always << 0 << 4 << 100 << false;
    }
    void anExchangeSendsAgainAndPollsOnWithinItsLimits()
    {
        QFETCH(int, faultKind);
        QFETCH(int, times);
        QFETCH(int, busyPolls);
        QFETCH(int, sends);
        QFETCH(int, polls);
        QFETCH(bool, result);
        USBDriver860& driver = openedDriver();
        // 0xA2 is the command behind GetCurrentProfile, so the fault meets the exchange under
        // test.
        if (faultKind >= 0)
            f->mouse->addFault(
                SimFault(SimFault::Kind(faultKind), 0xA2, times).withBusyPolls(busyPolls));
        const qint64 start = deviceNowMs();
        BYTE profile = 0x77;
        QCOMPARE(bool(driver.GetCurrentProfile(&profile)), result);
        QCOMPARE(f->mouse->outputCount(), sends);
        // The poll count also gives the least time the call may take: the rows with 100 polls need
        // at least 1000 ms of device time.
        QCOMPARE(f->mouse->inputPollCount(), polls);
        // 10 ms before every poll, including the polls skipped for a missing answer.
        QVERIFY(deviceNowMs() - start >= qint64(polls) * 10);
        // A failed exchange leaves the caller's variable alone, so the 0x77 put there beforehand
        // must still be in it.
        QCOMPARE(profile, result ? BYTE(1) : BYTE(0x77));
    }

    // 52 bytes split into 24 + 24 + 4. Each piece starts 0x18 after the last: 0x488, 0x4A0, 0x4B8.
    void memoryIsReadInPiecesOf24()
    {
        USBDriver860& driver = openedDriver();
        BYTE data[52] = {};
        QVERIFY(driver.ReadEEPROM(0x488, 52, data));
        QCOMPARE(f->addressesOf(0xA4), (QList<quint32>{0x488, 0x4A0, 0x4B8}));
        // Byte 1 of a read command holds the length of its piece.
        QList<int> lengths;
        for (const QByteArray& c : f->mouse->receivedCommands())
            lengths << BYTE(c[1]);
        QCOMPARE(lengths, (QList<int>{24, 24, 4}));
        QCOMPARE(bytesOf(data, 52), f->mouse->readMemory(0x488, 52));
    }

    void memoryIsWrittenInPiecesOf24()
    {
        USBDriver860& driver = openedDriver();
        // The bytes count up from 1 to 53, so pieces that were swapped or shifted would not
        // compare equal.
        QByteArray macro(53, 0);
        for (int i = 0; i < macro.size(); ++i)
            macro[i] = char(i + 1);
        QVERIFY(driver.WriteEEPROM(0x1000, 53, reinterpret_cast<const BYTE*>(macro.constData())));
        QCOMPARE(f->addressesOf(0xA5), (QList<quint32>{0x1000, 0x1018, 0x1030}));
        QCOMPARE(f->mouse->readMemory(0x1000, 53), macro);
        // The last piece carries 5 bytes, 0x1030 to 0x1034. The byte after it must still be erased
        // flash, which shows that the piece is not padded to 24.
        QCOMPARE(f->mouse->readMemory(0x1035, 1), QByteArray(1, char(0xFF)));
    }

    // The same length can be right in one area and wrong in another: 6 bytes are refused among the
    // settings at 0x880 but accepted in a macro slot, where a macro may have any length in bytes.
    void transferLengthsAreChecked_data()
    {
        QTest::addColumn<uint>("address");
        QTest::addColumn<uint>("length");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("6 bytes of settings") << 0x880u << 6u << false;
        QTest::newRow("8 bytes of settings") << 0x880u << 8u << true;
        QTest::newRow("6 bytes of a macro slot") << 0x1000u << 6u << true;
        QTest::newRow("nothing") << 0x1000u << 0u << false;
    }
    void transferLengthsAreChecked()
    {
        QFETCH(uint, address);
        QFETCH(uint, length);
        QFETCH(bool, allowed);
        USBDriver860& driver = openedDriver();
        BYTE data[8] = {};
        QCOMPARE(bool(driver.ReadEEPROM(address, length, data)), allowed);
        QCOMPARE(bool(driver.WriteEEPROM(address, length, data)), allowed);
        // A refused length is caught before a command is built, so the mouse sees nothing from
        // either call.
        if (!allowed)
            QCOMPARE(f->mouse->outputCount(), 0);
        // Length 4 is acceptable in both areas, so this failure comes from the null destination.
        QVERIFY(!driver.ReadEEPROM(address, 4, nullptr));
    }

    void aFailedPieceStopsTheTransfer()
    {
        USBDriver860& driver = openedDriver();
        // The fault is tied to 0x4A0, the second of the three pieces, so the first one still
        // succeeds.
        f->mouse->addFault(SimFault(SimFault::Refuse, 0xA4, SimFault::kForever).atAddress(0x4A0));
        QSignalSpy messages(&driver, &USBDriver860::sigMsg);
        BYTE data[52] = {};
        QVERIFY(!driver.ReadEEPROM(0x488, 52, data));
        // The third piece at 0x4B8 must not be requested once the second has failed.
        QCOMPARE(f->addressesOf(0xA4).last(), quint32(0x4A0));
        QCOMPARE(bytesOf(data, 24), f->mouse->readMemory(0x488, 24)); // the first piece stays
        // The message names the failing piece, not the whole transfer: its own address in hex
        // without a prefix, and its 24 bytes rather than 52.
        QCOMPARE(messages.last().at(0).toString(),
                 QStringLiteral("ReadEEPROM Failed, FW return 0, Addr=4a0, bytestoread=24"));
    }

    // A report holds 32 bytes. SendReport puts the report id and the target byte in front, leaving
    // 30 for the command; SendRawReport adds the report id alone, leaving 31. ExchangeCommand has
    // the limit of SendReport.
    void commandsLongerThanTheReportAreRefused()
    {
        USBDriver860& driver = openedDriver();
        BYTE command[32] = {0xA5};
        QVERIFY(!driver.SendReport(command, 31));
        QVERIFY(driver.SendReport(command, 30));
        QVERIFY(!driver.SendRawReport(command, 32));
        QVERIFY(driver.SendRawReport(command, 31));
        BYTE buf[32] = {0xA5};
        QVERIFY(!driver.ExchangeCommand(buf, 31, 1));
        // The two accepted sends are the only ones that reached the mouse.
        QCOMPARE(f->mouse->outputCount(), 2);
    }

    void targetBytePerConnectionKindOnTheWire()
    {
        // The trace shows the wire: report id, target, command.
        const QString tracePath = f->appDir.filePath(QStringLiteral("hid.trace"));
        // The trace is one setting for the whole process, so it records both the wired driver and
        // the one behind the receiver, in the order of their calls.
        HidTrace::setFile(tracePath);
        USBDriver860& wired = openedDriver();
        QVERIFY(wired.GetWorkModel());

        // A second fixture next to f, with a receiver between driver and mouse. Both must exist at
        // once for the two connection kinds to appear in one trace.
        Kx860Fixture wireless(0x4130, 0x1804);
        USBDriver860* viaReceiver = wireless.driver;
        viaReceiver->setParent(this);
        QVERIFY(viaReceiver->FindHIDDevice());
        QVERIFY(viaReceiver->GetWorkModel());
        // A raw report has no target byte, so it addresses the receiver itself instead of the
        // mouse behind it.
        const BYTE pairing[2] = {0xA0, 0x81};
        QVERIFY(viaReceiver->SendRawReport(pairing, 2));
        BYTE answer[2] = {};
        QVERIFY(viaReceiver->ReceiveRawReport(answer, 2));
        QCOMPARE(answer[0], BYTE(1)); // the receiver acknowledges the pairing start
        // Tracing ends before the file is read back.
        HidTrace::setFile(QString());

        const QStringList out = QString::fromLatin1(f->appDir.readFile(QStringLiteral("hid.trace")))
                                    .split('\n', Qt::SkipEmptyParts)
                                    .filter(QStringLiteral(" out "));
        QCOMPARE(out.size(), 3);
        // After the report id ba comes the target: ff for the wired mouse, a5 for a mouse behind
        // the receiver. The command byte a7 is the same in both. The raw pairing report has a0 81
        // straight after ba.
        QVERIFY2(out[0].contains(QStringLiteral("> 3f7c:4130 out baffa7000000")),
                 qPrintable(out[0]));
        QVERIFY2(out[1].contains(QStringLiteral("> 3f7c:1804 out baa5a7000000")),
                 qPrintable(out[1]));
        QVERIFY2(out[2].contains(QStringLiteral("> 3f7c:1804 out baa081000000")),
                 qPrintable(out[2]));
        QCOMPARE(f->mouse->receivedCommands().size(), 1);
        QCOMPARE(wireless.mouse->receivedCommands().size(),
                 1); // the pairing command stays in the receiver
    }

    // 0x04030201 travels as the bytes 01 02 03 04, and the message prints them in that order,
    // lowest byte first. The getters also refuse a null destination instead of writing through it.
    void firmwareVersionIsLittleEndian()
    {
        f->mouse->setFirmwareVersion(0x04030201);
        USBDriver860& driver = openedDriver();
        QSignalSpy messages(&driver, &USBDriver860::sigMsg);
        DWORD version = 0;
        QVERIFY(driver.GetFwVersion(&version));
        QCOMPARE(version, DWORD(0x04030201));
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("version: 1 2 3 4"));
        QVERIFY(!driver.GetFwVersion(nullptr));
        QVERIFY(!driver.GetProfileWord(nullptr));
        QVERIFY(!driver.GetBatteryPower(nullptr));
    }

    // The settings of copy 0 start at 0x480 and those of copy 1 at 0x880. The rows list the
    // addresses each operation really touches, because dwMode is not followed everywhere.
    void settingsCopiesFollowTheMemoryMap_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("dwMode");
        QTest::addColumn<QList<quint32>>("reads");
        QTest::addColumn<QList<quint32>>("writes");
        using L = QList<quint32>;
        QTest::newRow("report rate read, copy 0") << 0 << 0 << L{0x480} << L{};
        QTest::newRow("report rate write, copy 0") << 1 << 0 << L{} << L{0x480};
        QTest::newRow("report rate write, copy 1") << 1 << 1 << L{} << L{0x880};
        // The word is read from copy 0 but written to copy 1: the light mode set this way takes
        // its neighbouring bytes from the other copy.
        QTest::newRow("light mode, copy 0") << 2 << 0 << L{0x498} << L{0x898};
        QTest::newRow("light mode, copy 1") << 2 << 1 << L{0x898} << L{0x898};
        QTest::newRow("screen brightness, copy 0") << 3 << 0 << L{0x49C} << L{0x49C};
        // From here on several operations use the addresses of copy 1 although dwMode is 0; the
        // stage count is an exception and stays in copy 0.
        QTest::newRow("display mode, copy 0") << 4 << 0 << L{0x8AC} << L{0x8AC};
        // The count is one byte, but it is fetched as part of the aligned word at 0x494.
        QTest::newRow("stage count, copy 0") << 5 << 0 << L{0x494} << L{};
        QTest::newRow("colours, copy 0") << 6 << 0 << L{} << L{0x8B8};
        QTest::newRow("picture source, copy 0") << 7 << 0 << L{} << L{0x8A0};
        QTest::newRow("copy 2 is refused") << 1 << 2 << L{} << L{};
        QTest::newRow("light mode, copy 2 refused") << 2 << 2 << L{} << L{};
    }
    void settingsCopiesFollowTheMemoryMap()
    {
        QFETCH(int, operation);
        QFETCH(int, dwMode);
        QFETCH(QList<quint32>, reads);
        QFETCH(QList<quint32>, writes);
        USBDriver860& d = openedDriver();
        DWORD word = 0;
        BYTE byte = 0;
        DWORD colours[3] = {1, 2, 3};
        bool ok = false;
        switch (operation) {
        case 0:
            ok = d.GetReportRate(&word, dwMode);
            break;
        case 1:
            ok = d.SetReportRate(4, dwMode);
            break;
        case 2:
            ok = d.SetLedMode(2, dwMode);
            break;
        case 3:
            ok = d.SetOledLightIntensity(80, dwMode);
            break;
        case 4:
            ok = d.SetOledDisplayMode(3, 1, dwMode);
            break;
        case 5:
            ok = d.GetDpiStageCount(&byte, dwMode);
            break;
        case 6:
            ok = d.SetLedColorMatrixAll(colours, 3, dwMode);
            break;
        case 7:
            ok = d.SetOledPictureSource(8, dwMode);
            break;
        }
        // A row without addresses stands for a refused copy number, so the call must fail and the
        // two lists below must be empty.
        QCOMPARE(ok, !(reads.isEmpty() && writes.isEmpty()));
        QCOMPARE(f->addressesOf(0xA4), reads);
        QCOMPARE(f->addressesOf(0xA5), writes);
    }

    // These setters change a byte inside a larger word and must first read its neighbours. Writing
    // without that read would replace the neighbours with made-up values, so a failed read has to
    // end the call.
    void readModifyWriteFailsWithoutWritingWhenTheReadFails()
    {
        USBDriver860& driver = openedDriver();
        f->mouse->addFault(SimFault(SimFault::Refuse, 0xA4, SimFault::kForever));
        QVERIFY(!driver.SetLedMode(2, 1));
        QVERIFY(!driver.SetGunFireMode(1, 1));
        QVERIFY(!driver.SetScreenByte(2, 9, 1));
        QVERIFY(f->addressesOf(0xA5).isEmpty());
        // Unlike GetCurrentProfile, this getter clears the caller's variable when it fails.
        BYTE mode = 7;
        QVERIFY(!driver.GetOledDisplayMode(&mode, 1));
        QCOMPARE(mode, BYTE(0));
    }

    // The table is 16 bytes: seven stage words, then the last-stage number at byte 14 and one more
    // byte. The caller's 5 and 9 in those two bytes must be replaced by the mouse's own 03 00 from
    // 0x896, while the stage words come from the caller, even the seventh, which shares a word
    // with them.
    void stageTableKeepsTheMouseStageCount()
    {
        f->mouse->writeMemory(0x894, QByteArray("\x40\x01\x03\x00", 4));
        USBDriver860& driver = openedDriver();
        WORD table[8] = {16, 20, 40, 60, 0, 0, 0, 0};
        reinterpret_cast<BYTE*>(table)[14] = 5;
        reinterpret_cast<BYTE*>(table)[15] = 9;
        QVERIFY(driver.SetDpiStageMatrix(table, 16, 1));
        QCOMPARE(f->mouse->readMemory(0x888, 16), QByteArray::fromHex("100014002800"
                                                                      "3c00"
                                                                      "000000000000"
                                                                      "0300"));
    }

    void stageTableIsNotWrittenWhenTheCountCannotBeRead()
    {
        USBDriver860& driver = openedDriver();
        const QByteArray before = f->mouse->readMemory(0x888, 16);
        // Refuses just the read of the word at 0x894, the one that holds the stage count.
        f->mouse->addFault(
            SimFault(SimFault::Refuse, 0xA4, SimFault::kForever).atAddress(0x894, 4));
        WORD table[8] = {16, 20, 40, 60, 0, 0, 0, 0};
        QVERIFY(!driver.SetDpiStageMatrix(table, 16, 1));
        QVERIFY(f->addressesOf(0xA5).isEmpty());
        QCOMPARE(f->mouse->readMemory(0x888, 16), before);
    }

    // The record is 128 bytes: profile number at 0, profile word at 8, battery word at 12, 44
    // bytes of button codes at 16 and 68 bytes of settings at 60. Buttons come from 0x200 or 0x600
    // and settings from 0x480 or 0x880, by the profile the mouse reports.
    void profileReadUsesTheCopyOfTheReportedProfile()
    {
        f->mouse->writeMemory(0x600, QByteArray(44, char(0x31)));
        f->mouse->writeMemory(0x200, QByteArray(44, char(0x30)));
        f->mouse->setProfileWord(0x1234);
        f->mouse->setBatteryWord(0x01020304);
        USBDriver860& driver = openedDriver();
        BYTE record[128];
        // The fill pattern makes bytes that the read leaves out recognisable.
        memset(record, 0xAB, sizeof record);
        QVERIFY(driver.GetProfileData(record));
        QCOMPARE(record[0], BYTE(1));
        QCOMPARE(bytesOf(record + 4, 4), QByteArray(4, char(0xAB))); // not written by the read
        QCOMPARE(bytesOf(record + 8, 2), QByteArray("\x34\x12"));
        QCOMPARE(bytesOf(record + 12, 4), QByteArray("\x04\x03\x02\x01"));
        QCOMPARE(bytesOf(record + 16, 44), QByteArray(44, char(0x31)));
        QCOMPARE(bytesOf(record + 60, 68), f->mouse->readMemory(0x880, 68));

        // The profile changes without reopening the driver, so the number must be asked for again
        // on each read.
        f->mouse->setCurrentProfile(0);
        QVERIFY(driver.GetProfileData(record));
        QCOMPARE(bytesOf(record + 16, 44), QByteArray(44, char(0x30)));
        QCOMPARE(bytesOf(record + 60, 68), f->mouse->readMemory(0x480, 68));
    }

    void profileOutOfRangeReadsAndWritesNothing()
    {
        f->mouse->setCurrentProfile(3); // copy 3 would be at macro slot 0
        USBDriver860& driver = openedDriver();
        BYTE record[128] = {};
        QVERIFY(!driver.GetProfileData(record));
        QVERIFY(f->addressesOf(0xA4).isEmpty());
        const QByteArray before = f->mouse->memory();
        QVERIFY(!driver.SetProfileData(record));
        QVERIFY(f->addressesOf(0xA5).isEmpty());
        QCOMPARE(f->mouse->memory(), before);
    }

    // The mouse is on profile 1 here, so both parts land in copy 1. The settings of copy 0 are
    // compared with factory memory to show that they stay as they were.
    void profileWriteSendsButtonsToCopy1AndSettingsToTheProfile()
    {
        USBDriver860& driver = openedDriver();
        BYTE record[128];
        QVERIFY(driver.GetProfileData(record));
        memset(record + 16, 0x42, 44);
        memset(record + 60, 0x24, 68);
        f->mouse->clearReceivedCommands();
        QVERIFY(driver.SetProfileData(record));
        QCOMPARE(f->mouse->readMemory(0x600, 44), QByteArray(44, char(0x42)));
        QCOMPARE(f->mouse->readMemory(0x880, 68), QByteArray(68, char(0x24)));
        QCOMPARE(f->mouse->readMemory(0x480, 68),
                 SimKx860Mouse::factoryMemory(0x4130).mid(0x480, 68));
    }

    // A macro block starts with its length as a little-endian word that counts itself. 0 and
    // values above the block size of 4096 mean that the slot is empty, which covers erased flash
    // with 0xFFFF.
    void macroSlotsAndTheirLengths_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("empty");
        QTest::newRow("length 0") << 0 << true;
        QTest::newRow("length 5000") << 5000 << true;
        QTest::newRow("erased flash") << 0xFFFF << true;
        QTest::newRow("one event") << 7 << false;
        QTest::newRow("whole block") << 4096 << false;
    }
    void macroSlotsAndTheirLengths()
    {
        QFETCH(int, length);
        QFETCH(bool, empty);
        // For 5000 and 0xFFFF the block is cut to 4096 bytes but keeps the impossible length, so
        // the slot holds data that must still be treated as empty. Length 0 needs 2 bytes for the
        // length word itself.
        QByteArray block(qMin(length, 4096), char(0x5A));
        if (block.size() < 2)
            block.resize(2);
        qToLittleEndian<quint16>(quint16(length), block.data());
        // Slots are 0x1000 apart from 0x1000 on, so slot 2 is at 0x3000.
        f->mouse->writeMemory(0x3000, block);
        USBDriver860& driver = openedDriver();
        QCOMPARE(bool(driver.IsMacroSlotEmpty(2)), empty);
        BYTE dst[4096];
        // ReadMacro has to fill the whole 4096 bytes, zeros behind the macro included; any 0x77
        // left over would show.
        memset(dst, 0x77, sizeof dst);
        driver.ReadMacro(dst, 2, false);
        const QByteArray expected =
            empty ? QByteArray(4096, '\0') : block + QByteArray(4096 - block.size(), '\0');
        QCOMPARE(bytesOf(dst, 4096), expected);
    }

    void macroSlotsBeyondTheButtonsReadAsEmptyBlocks()
    {
        USBDriver860& driver = openedDriver();
        // Past the last button the answer is false, so false alone does not prove that a macro is
        // there.
        QVERIFY(!driver.IsMacroSlotEmpty(11));
        BYTE dst[4096];
        memset(dst, 0x77, sizeof dst);
        driver.ReadMacro(dst, 12, false);
        QCOMPARE(bytesOf(dst, 4096), QByteArray(4096, '\0'));
        QCOMPARE(f->mouse->outputCount(), 0);
        f->mouse->writeMemory(0x11000, QByteArray("\x07\x00\x01\x00\x10\x20\x30", 7));
        driver.ReadMacro(dst, 1, true); // list slot 1 at 0x11000
        // The macro is 7 bytes long; the eighth byte must be the zero fill.
        QCOMPARE(bytesOf(dst, 8), QByteArray("\x07\x00\x01\x00\x10\x20\x30\x00", 8));
    }

    void pictureBytesSurviveTheImageRoundTrip()
    {
        BYTE data[384];
        // A fixed seed gives the same bytes on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (BYTE& b : data)
            b = BYTE(random.bounded(256));
        QImage image;
        QVERIFY(USBDriver860::ByteArrToImage(&image, data, 384));
        QCOMPARE(image.size(), QSize(64, 48));
        QCOMPARE(image.format(), QImage::Format_MonoLSB);
        // Pixel (x, y) is bit y % 8 of byte (y / 8) * 64 + x; a lit pixel is white.
        QCOMPARE(image.pixel(5, 10) == qRgb(255, 255, 255), bool(data[64 + 5] & 4));
        BYTE back[384];
        QVERIFY(USBDriver860::ImageToByteArr(&image, back, 384));
        QCOMPARE(bytesOf(back, 384), bytesOf(data, 384));
        QVERIFY(!USBDriver860::ByteArrToImage(&image, data, 383));
        QVERIFY(!USBDriver860::ImageToByteArr(&image, back, 383));
        // 96 * 32 and 64 * 48 are both 3072 pixels, so comparing byte counts would let this image
        // through; width and height must be checked.
        const QImage wrongSize(96, 32, QImage::Format_MonoLSB); // also 384 bytes
        QVERIFY(!USBDriver860::ImageToByteArr(&wrongSize, back, 384));
    }

    void pictureGoesToItsNumberedArea()
    {
        USBDriver860& driver = openedDriver();
        BYTE data[384];
        for (int i = 0; i < 384; ++i)
            data[i] = BYTE(i);
        QVERIFY(driver.SetPictureByNumber(1, data));
        // Picture 1 starts at 0x23000. Its 384 bytes go out in several pieces, and reading them
        // back checks both directions.
        QCOMPARE(f->mouse->readMemory(0x23000, 384), bytesOf(data, 384));
        BYTE back[384] = {};
        QVERIFY(driver.GetPictureByNumber(1, back));
        QCOMPARE(bytesOf(back, 384), bytesOf(data, 384));
    }

    void receiverAnswersWithThePairedMouse()
    {
        Kx860Fixture wireless(0x4130, 0x1804);
        USBDriver860* driver = wireless.driver;
        driver->setParent(this);
        QVERIFY(driver->FindHIDDevice());
        BYTE lo = 0, hi = 0;
        QVERIFY(driver->GetMousePidBytes(&lo, &hi));
        QCOMPARE(hi * 256 + lo, 0x4130);
        // The receiver stays plugged in while the mouse behind it is off, so the driver remains
        // open but a command meant for the mouse must fail.
        wireless.mouse->setSwitchedOn(false);
        BYTE profile = 0;
        QVERIFY(!driver->GetCurrentProfile(&profile));
    }
};

QTEST_GUILESS_MAIN(TstUsbDriver860)
#include "tst_usbdriver860.moc"
