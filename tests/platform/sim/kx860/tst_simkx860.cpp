/*
 * Checks the simulated KX860 mouse and its receiver at the level of single commands. Kx860Wire
 * sends a command with a target byte and polls for the reply, whose first byte is the status: 1
 * for done, 0 for refused. The tests then compare the reply with the memory and settings of the
 * simulated mouse, which they reach directly through m_mouse. Faults queued on the mouse change
 * how later commands are answered, so they must be added before the command they are meant for.
 */
#include "DeviceClock.h"
#include "HidLink.h"
#include "HidSystem.h"
#include "Kx860Wire.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"

#include <QtEndian>
#include <QtTest>

namespace {
// The filler expected at reply positions from up to, but not including, to. The value depends on
// the position, so data shifted by one byte would show.
QByteArray fillerFrom(int from, int to)
{
    QByteArray f;
    for (int i = from; i < to; ++i)
        f += char(SimKx860Mouse::fillerByte(i));
    return f;
}
} // namespace

class TstSimKx860 : public QObject
{
    Q_OBJECT
private:
    std::shared_ptr<SimKx860Mouse> m_mouse;

private slots:
    // The bus outlives a single test, so it is emptied and given a new mouse each time. That also
    // drops faults and memory changes left by the test before.
    void init()
    {
        HidSystem::setMode(HidBackendMode::Sim);
        SimHidBus::instance().clear();
        m_mouse = std::make_shared<SimKx860Mouse>();
        SimHidBus::instance().plug(m_mouse);
    }

    void factoryMemoryHoldsBothCopies()
    {
        const QByteArray m = m_mouse->memory();
        QCOMPARE(m.size(), SimKx860Mouse::kMemorySize);
        QCOMPARE(qFromLittleEndian<quint16>(m.constData() + 4), quint16(0x4130));
        // The second copy lies 0x400 above the first, for the 44 byte block as for the 68 byte
        // one.
        QCOMPARE(m.mid(0x200, 44), m.mid(0x600, 44));
        QCOMPARE(m.mid(0x480, 68), m.mid(0x880, 68));
        QCOMPARE(qFromLittleEndian<quint32>(m.constData() + 0x200), quint32(0x00010003));
        QCOMPARE(qFromLittleEndian<quint32>(m.constData() + 0x880), quint32(1));
        QCOMPARE(BYTE(m[0x896]), BYTE(4));
        // Macro slots are erased flash: their length word reads above 4096.
        QCOMPARE(qFromLittleEndian<quint16>(m.constData() + 0x1000), quint16(0xFFFF));
        QCOMPARE(SimKx860Mouse::mouseTypeOf(0x413b), 14);
        QCOMPARE(SimKx860Mouse::mouseTypeOf(0x1804), 0);
    }

    void memoryReadRepliesWithFillerAroundTheData()
    {
        Kx860Wire wire(0x4130);
        const QByteArray r = wire.exchange(0xFF, Kx860Wire::readCommand(0x880, 8));
        QCOMPARE(BYTE(r[0]), BYTE(1));
        // Bytes 1 to 3 are filler, the data starts at byte 4 and filler follows it again.
        QCOMPARE(r.mid(1, 3), fillerFrom(1, 4));
        QCOMPARE(r.mid(4, 8), m_mouse->readMemory(0x880, 8));
        // A numbered report has room for 31 reply bytes; byte 31 then reads 0.
        QCOMPARE(r.mid(12, 19), fillerFrom(12, 31));
        // The filler holds no zero, so a zero at byte 31 cannot be mistaken for it.
        QVERIFY(!fillerFrom(1, 32).contains('\0'));
    }

    void memoryWriteIsBusyOnceThenDone()
    {
        Kx860Wire wire(0x4130);
        int polls = 0;
        const QByteArray r =
            wire.exchange(0xFF, Kx860Wire::writeCommand(0x8B8, "\x11\x22\x33\x00"), &polls);
        QCOMPARE(BYTE(r[0]), BYTE(1));
        // The first poll finds the mouse busy, the second finds the write done.
        QCOMPARE(polls, 2);
        QCOMPARE(m_mouse->readMemory(0x8B8, 4), QByteArray("\x11\x22\x33\x00", 4));
        // Polling for the reply does not count as a command.
        QCOMPARE(m_mouse->receivedCommands().size(), 1);
    }

    void commandsAreRefusedWhenMalformed_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("wrong target on the cable") << 0xA5 << Kx860Wire::readCommand(0x880, 4);
        QTest::newRow("piece above 24") << 0xFF << Kx860Wire::readCommand(0x880, 25);
        QTest::newRow("empty piece") << 0xFF << Kx860Wire::readCommand(0x880, 0);
        // The piece size of 24 is allowed, but the read would end at 0x30008. The write below
        // would end at 0x30002.
        QTest::newRow("read past the memory") << 0xFF << Kx860Wire::readCommand(0x2FFF0, 24);
        QTest::newRow("write past the memory") << 0xFF << Kx860Wire::writeCommand(0x2FFFE, "abcd");
        QTest::newRow("profile 2") << 0xFF << QByteArray("\xA1\x02", 2);
        QTest::newRow("unknown command") << 0xFF << QByteArray("\xB0", 1);
    }
    void commandsAreRefusedWhenMalformed()
    {
        QFETCH(int, target);
        QFETCH(QByteArray, command);
        const QByteArray before = m_mouse->memory();
        Kx860Wire wire(0x4130);
        QCOMPARE(BYTE(wire.exchange(BYTE(target), command)[0]), BYTE(0));
        // The whole memory is compared, so a refused write may not leave even part of its bytes
        // behind.
        QCOMPARE(m_mouse->memory(), before);
    }

    void fixedCommandsAnswer()
    {
        // The three values have different bytes throughout, so the replies prove the order, lowest
        // byte first: 0x01000299 comes back as 99 02 00 01.
        m_mouse->setFirmwareVersion(0x04030201);
        m_mouse->setBatteryWord(0x01000299);
        m_mouse->setProfileWord(0xBEEF);
        Kx860Wire wire(0x4130);
        QCOMPARE(wire.exchange(0xFF, QByteArray("\xA3", 1)).mid(0, 5),
                 QByteArray("\x01\x01\x02\x03\x04", 5));
        QCOMPARE(wire.exchange(0xFF, QByteArray("\xAA", 1)).mid(0, 5),
                 QByteArray("\x01\x99\x02\x00\x01", 5));
        QCOMPARE(wire.exchange(0xFF, QByteArray("\xA9", 1)).mid(0, 3),
                 QByteArray("\x01\xEF\xBE", 3));
        QCOMPARE(BYTE(wire.exchange(0xFF, QByteArray("\xA1\x00", 2))[0]), BYTE(1));
        QCOMPARE(wire.exchange(0xFF, QByteArray("\xA2\x00", 2)).mid(0, 2),
                 QByteArray("\x01\x00", 2));
        QCOMPARE(m_mouse->currentProfile(), 0);
    }

    void faultsApplyPerCommandAndAddress()
    {
        Kx860Wire wire(0x4130);
        // Covers 0x8A0 to 0x8A3. A read of 24 bytes from 0x880 stops before 0x898 and passes; 12
        // bytes from 0x898 reach 0x8A3 and are refused. The fault strikes once and is then gone.
        m_mouse->addFault(SimFault(SimFault::Refuse, 0xA4).atAddress(0x8A0, 4));
        QCOMPARE(BYTE(wire.exchange(0xFF, Kx860Wire::readCommand(0x880, 24))[0]),
                 BYTE(1)); // ends at 0x898
        QCOMPARE(BYTE(wire.exchange(0xFF, Kx860Wire::readCommand(0x898, 12))[0]),
                 BYTE(0)); // touches 0x8A0
        QCOMPARE(BYTE(wire.exchange(0xFF, Kx860Wire::readCommand(0x898, 12))[0]), BYTE(1)); // spent

        m_mouse->addFault(SimFault(SimFault::Busy, 0xA2).withBusyPolls(30));
        int polls = 0;
        QCOMPARE(BYTE(wire.exchange(0xFF, QByteArray("\xA2", 1), &polls)[0]), BYTE(1));
        // 30 busy polls and the one that brings the answer.
        QCOMPARE(polls, 31);

        m_mouse->addFault(SimFault(SimFault::NoAnswer, 0xA3));
        QCOMPARE(BYTE(wire.exchange(0xFF, QByteArray("\xA3", 1))[0]), BYTE(0x55));

        // The third argument is how often the fault strikes: two writes fail and the third goes
        // through.
        m_mouse->addFault(SimFault(SimFault::FailWrite, 0xA5, 2));
        QVERIFY(!wire.send(0xFF, Kx860Wire::writeCommand(0x880, "\x08\0\0\0")));
        QVERIFY(!wire.send(0xFF, Kx860Wire::writeCommand(0x880, "\x08\0\0\0")));
        QVERIFY(wire.send(0xFF, Kx860Wire::writeCommand(0x880, QByteArray("\x08\0\0\0", 4))));

        m_mouse->addFault(SimFault(SimFault::FailRead, SimFault::kAnyCommand, SimFault::kForever));
        // The write itself succeeds; it is the reading of the reply that fails until the faults
        // are cleared. The last poll then gets a reply without a new command being sent.
        QVERIFY(wire.send(0xFF, QByteArray("\xA2", 1)));
        QVERIFY(wire.poll().isEmpty());
        QVERIFY(wire.poll().isEmpty());
        m_mouse->clearFaults();
        QVERIFY(!wire.poll().isEmpty());
    }

    void staleAnswerRepeatsThePreviousData()
    {
        Kx860Wire wire(0x4130);
        const QByteArray first = wire.exchange(0xFF, Kx860Wire::readCommand(0x880, 4));
        m_mouse->addFault(SimFault(SimFault::Stale, 0xA4).atAddress(0x8B8, 4));
        const QByteArray stale = wire.exchange(0xFF, Kx860Wire::readCommand(0x8B8, 4));
        // The whole reply is compared, status and filler included, though the second read asked
        // for another address.
        QCOMPARE(stale, first);
    }

    void unplugFaultRemovesTheDevice()
    {
        Kx860Wire wire(0x4130);
        // Bound to the write command, so the read from the same address passes first. The write
        // then fails, the bus is empty and the open handle gets no more replies.
        m_mouse->addFault(SimFault(SimFault::Unplug, 0xA5).atAddress(0x600, 44));
        QVERIFY(wire.send(0xFF, Kx860Wire::readCommand(0x600, 4)));
        QVERIFY(!wire.send(0xFF, Kx860Wire::writeCommand(0x600, "abcd")));
        QVERIFY(SimHidBus::instance().devices().isEmpty());
        QVERIFY(wire.poll().isEmpty());
    }

    void receiverForwardsMouseCommandsAndAnswersTheProductId()
    {
        // init() plugged the mouse by cable. It is taken off so that the receiver is the one way
        // to reach it, with target 0xA5 in place of 0xFF.
        SimHidBus::instance().clear();
        auto receiver = std::make_shared<SimKx860Receiver>(0x1804, m_mouse);
        SimHidBus::instance().plug(receiver);
        Kx860Wire wire(0x1804);
        QVERIFY(wire.isOpen());
        QCOMPARE(wire.exchange(0xA5, Kx860Wire::readCommand(0x880, 4)).mid(4, 4),
                 m_mouse->readMemory(0x880, 4));
        QVERIFY(BYTE(wire.exchange(0xA5, Kx860Wire::writeCommand(0x884, "\x05\0\0\0"))[0]) == 1);
        QCOMPARE(m_mouse->readMemory(0x884, 1), QByteArray("\x05"));

        // The word at address 4 is the mouse's product id, lowest byte first: 0x4130 reads as 30
        // 41. The receiver answers it from its own setting, so changing the paired id changes the
        // reply and an id of 0 gives two zero bytes.
        QCOMPARE(wire.exchange(0xA5, Kx860Wire::readCommand(0x0004, 4)).mid(4, 2),
                 QByteArray("\x30\x41"));
        receiver->setPairedMouseProductId(0x4137);
        QCOMPARE(wire.exchange(0xA5, Kx860Wire::readCommand(0x0004, 4)).mid(4, 2),
                 QByteArray("\x37\x41"));
        receiver->setPairedMouseProductId(0);
        QCOMPARE(wire.exchange(0xA5, Kx860Wire::readCommand(0x0004, 4)).mid(4, 2),
                 QByteArray(2, '\0'));

        // Its own commands (no target byte): the pairing set-up is
        // acknowledged, anything else refused.
        QCOMPARE(BYTE(wire.exchange(0xA0, QByteArray("\x81", 1))[0]), BYTE(1));
        QCOMPARE(BYTE(wire.exchange(0xA3, QByteArray("\x00", 1))[0]), BYTE(0));
        // A mouse that is switched off does not answer.
        m_mouse->setSwitchedOn(false);
        // 0x55 is also what the NoAnswer fault gives on the cable, and it differs from the 0 of a
        // refusal.
        QCOMPARE(BYTE(wire.exchange(0xA5, QByteArray("\xA2", 1))[0]), BYTE(0x55));
    }
};

QTEST_GUILESS_MAIN(TstSimKx860)
#include "tst_simkx860.moc"
