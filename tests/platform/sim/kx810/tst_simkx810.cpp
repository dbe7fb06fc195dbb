/*
 * Checks a simulated mouse from both ends: tests send raw feature reports through handles opened
 * by HidSystem, then compare the replies with the state of the SimKx810Mouse object itself. A
 * fresh mouse is plugged into the shared SimHidBus before each test, and a Wire built after that
 * finds its two channels by enumeration. Commands go out on the short channel, while data writes
 * and replies use the long one. A write is followed by status polls until the mouse stops
 * reporting busy. The tests cover the factory image, profile, macro and picture transfers,
 * refusals, injected faults and creation by catalogue name.
 */
#include "HidSystem.h"
#include "Kx810ProfileCheck.h"
#include "SimDeviceCatalog.h"
#include "SimHidBus.h"
#include "SimKx810Mouse.h"

#include <QtTest>

namespace {
// The pointer looks into the array's own buffer, so it is valid only while that array lives and is
// not modified.
const BYTE* bytesOf(const QByteArray& a)
{
    return reinterpret_cast<const BYTE*>(a.constData());
}

// Talks to the simulated mouse the way the KX810 driver does: commands as
// 6-byte feature reports on the short channel, data as 1032-byte feature
// reports on the long one.
class Wire
{
public:
    // Both channels share product id and usage page, so the feature report length tells them
    // apart. A channel that is not found stays null, and the methods below use the handles
    // unchecked: plug the mouse before building a Wire.
    explicit Wire(USHORT pid)
    {
        for (const HidDeviceInfo& info : HidSystem::enumerate()) {
            if (info.productId != pid || info.usagePage != 0xFF00)
                continue;
            if (info.featureReportLength == SimKx810Mouse::kShortLength)
                m_short = HidSystem::open(info.path, HidAccess::ReadWrite);
            else if (info.featureReportLength == SimKx810Mouse::kLongLength)
                m_long = HidSystem::open(info.path, HidAccess::ReadWrite);
        }
    }
    bool hasBoth() const { return m_short && m_long; }

    bool command(const QByteArray& payload, BYTE reportId = SimKx810Mouse::kShortReportId)
    {
        // The payload starts at byte 1, after the report id, and must fit the 5 bytes left,
        // because replace() would otherwise lengthen the report.
        QByteArray r(SimKx810Mouse::kShortLength, 0);
        r[0] = char(reportId);
        r.replace(1, payload.size(), payload);
        return m_short->setFeatureReport(bytesOf(r), r.size());
    }
    bool write(const QByteArray& header, const QByteArray& body)
    {
        // The header fills bytes 1 to 7 and the body starts at byte 8. A longer body is cut to
        // 1024 bytes, and a shorter one leaves zeros behind it.
        QByteArray r(SimKx810Mouse::kLongLength, 0);
        r[0] = char(SimKx810Mouse::kLongReportId);
        r.replace(1, header.size(), header);
        r.replace(8, body.size(), body.left(SimKx810Mouse::kLongLength - 8));
        return m_long->setFeatureReport(bytesOf(r), r.size());
    }
    // The long channel's reply; empty when the read fails.
    QByteArray reply()
    {
        QByteArray r(SimKx810Mouse::kLongLength, 0);
        // The report id must be in byte 0 before the read, since that byte selects the feature
        // report to fetch.
        r[0] = char(SimKx810Mouse::kLongReportId);
        if (!m_long->getFeatureReport(reinterpret_cast<BYTE*>(r.data()), r.size()))
            return QByteArray();
        return r;
    }
    // An empty result means that either the command or the read failed; a mouse that merely has
    // nothing to say still yields a full 1032-byte reply.
    QByteArray ask(const QByteArray& payload) { return command(payload) ? reply() : QByteArray(); }
    QByteArray status() { return ask(QByteArray(1, char(0x82))).left(8); }
    // Polls the status until the byte of the write kind is no longer busy.
    QByteArray settle(int kind, int* polls)
    {
        // The count includes the poll that ends the loop, so one busy answer followed by a result
        // gives 2. A failed read ends it with an empty array, and after 20 polls the last status
        // is returned even if still busy.
        QByteArray s;
        *polls = 0;
        do {
            s = status();
            ++*polls;
        } while (!s.isEmpty() && BYTE(s[2 + kind]) == SimKx810Mouse::StatusBusy && *polls < 20);
        return s;
    }

private:
    std::unique_ptr<HidHandle> m_short;
    std::unique_ptr<HidHandle> m_long;
};

QByteArray profileHeader()
{
    // The explicit length is needed because the bytes contain zeros, at which a plain string
    // constructor would stop.
    return QByteArray("\x03\x00\x00\x02\x00\x00\x00", 7);
}
QByteArray macroHeader(int address)
{
    QByteArray h("\x04\x00\x00\x04\x00\x00\x00", 7);
    // The address lands in byte 2 of the report. Address 168 becomes 0xA8, the same byte that the
    // 0x84 read command carries after its code.
    h[1] = char(address);
    return h;
}
QByteArray pictureHeader()
{
    return QByteArray("\x05\x80\x00\x04\x00\x00\x00", 7);
}

// Positions count from the start of the reply and the end is exclusive: fillerFrom(4, 8) gives the
// bytes expected at 4 to 7.
QByteArray fillerFrom(int from, int to)
{
    QByteArray f;
    for (int i = from; i < to; ++i)
        f += char(SimKx810Mouse::fillerByte(i));
    return f;
}

// A valid profile with one settings byte changed and the trailer restamped.
QByteArray changedProfile(const QByteArray& image, int recordByte, BYTE value)
{
    // Writing to the copy detaches it, so the caller's image stays as it was. The stamp comes
    // after the change and reuses the check bytes the image already holds.
    QByteArray p = image;
    p[SimKx810Mouse::kRecordOffset + recordByte] = char(value);
    BYTE* b = reinterpret_cast<BYTE*>(p.data());
    Kx810ProfileCheck::stamp(b, b[Kx810ProfileCheck::kCheckByteA],
                             b[Kx810ProfileCheck::kCheckByteB]);
    return p;
}
} // namespace

class TstSimKx810 : public QObject
{
    Q_OBJECT
private:
    // The same object that sits on the bus, which lets tests read its stored data and add faults
    // without going through the wire.
    std::shared_ptr<SimKx810Mouse> m_mouse;

    void plug(USHORT pid)
    {
        // Clearing the bus first leaves one device to enumerate. A Wire opened earlier still
        // belongs to the former mouse, so build a new one after this.
        SimHidBus::instance().clear();
        m_mouse = std::make_shared<SimKx810Mouse>(pid);
        SimHidBus::instance().plug(m_mouse);
    }

private slots:
    // Qt Test runs this before each test function and each data row, so stored data and pending
    // faults do not carry over.
    void init()
    {
        HidSystem::setMode(HidBackendMode::Sim);
        plug(SimKx810Mouse::kDefaultProductId);
    }

    void factoryImagePassesItsOwnModelCheckOnly_data()
    {
        // The third column takes the type of another row, which the model check must reject for
        // this row's image.
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("otherType");
        QTest::newRow("KX520") << 0x4123 << 2 << 3;
        QTest::newRow("KX810") << 0x4122 << 3 << 5;
        QTest::newRow("KX410") << 0x4126 << 4 << 2;
        QTest::newRow("KX520S") << 0x4124 << 5 << 3;
        QTest::newRow("KX410S") << 0x4118 << 6 << 4;
        QTest::newRow("KW640") << 0x4162 << 18 << 6;
        QTest::newRow("KX530") << 0x4161 << 13 << 3;
    }
    void factoryImagePassesItsOwnModelCheckOnly()
    {
        QFETCH(int, pid);
        QFETCH(int, type);
        QFETCH(int, otherType);
        QCOMPARE(SimKx810Mouse::mouseTypeOf(USHORT(pid)), type);
        const QByteArray image = SimKx810Mouse::factoryImage(USHORT(pid));
        QCOMPARE(image.size(), SimKx810Mouse::kImageSize);
        const BYTE* p = bytesOf(image);
        const BYTE a = p[Kx810ProfileCheck::kCheckByteA];
        const BYTE b = p[Kx810ProfileCheck::kCheckByteB];
        QVERIFY(Kx810ProfileCheck::modelMatches(p, a, b, type));
        QVERIFY(!Kx810ProfileCheck::modelMatches(p, a, b, otherType));
        QVERIFY(Kx810ProfileCheck::trailerMatches(p));
        QCOMPARE(BYTE(p[0]), BYTE(1));
        // The record keeps its CPI copies and the left button's own code.
        QCOMPARE(image.mid(242 + 58, 7), image.mid(242 + 74, 7));
        // Each pair lies 16 bytes apart: bytes 300 to 306 match 316 to 322, and here 308 to 314
        // match 324 to 330.
        QCOMPARE(image.mid(242 + 66, 7), image.mid(242 + 82, 7));
        QCOMPARE(image.mid(242 + 90, 4), QByteArray("\x01\x00\xF0\x00", 4));
    }

    void profileReplyCarriesTheImageAfterFiller()
    {
        Wire wire(SimKx810Mouse::kDefaultProductId);
        QVERIFY(wire.hasBoth());
        const QByteArray r = wire.ask(QByteArray("\x83\x00", 2));
        QCOMPARE(r.size(), 1032);
        QCOMPARE(r.left(2), QByteArray("\x06\x83"));
        QCOMPARE(r.mid(2, 6), fillerFrom(2, 8));
        QCOMPARE(r.mid(8), m_mouse->image());
        // With no zero in the filler, reply bytes left at zero cannot pass the comparison above.
        QVERIFY(!fillerFrom(2, 8).contains('\0'));
    }

    void profileWriteIsBusyOnceThenStored()
    {
        Wire wire(SimKx810Mouse::kDefaultProductId);
        const QByteArray changed = changedProfile(m_mouse->image(), 0, 1);
        // Only the first 504 image bytes are sent, yet the stored image is compared whole below,
        // so the bytes beyond them must come out unchanged too.
        QVERIFY(wire.write(profileHeader(), changed.left(504)));
        int polls = 0;
        const QByteArray s = wire.settle(SimKx810Mouse::ProfileWrite, &polls);
        QCOMPARE(polls, 2);
        QCOMPARE(s, QByteArray("\x06\x82\x00\x00\x00\x00\x00\x00", 8));
        QCOMPARE(m_mouse->image(), changed);
        // Each status poll is itself a command, so the two polls appear as two 0x82 entries after
        // the write.
        QCOMPARE(m_mouse->receivedCommandCodes(), (QList<int>{0x03, 0x82, 0x82}));
    }

    void profileWithWrongChecksIsRefused_data()
    {
        QTest::addColumn<int>("pid");
        // This is an offset into the image, and it must stay below 504 or the spoilt byte would
        // not be sent.
        QTest::addColumn<int>("spoil");
        QTest::addColumn<bool>("refused");
        QTest::newRow("trailer") << 0x4122 << 479 << true;
        QTest::newRow("model data") << 0x4122 << 100 << true;
        QTest::newRow("check byte") << 0x4126 << 477 << true;
        QTest::newRow("KX530 checks nothing") << 0x4161 << 479 << false;
    }
    void profileWithWrongChecksIsRefused()
    {
        QFETCH(int, pid);
        QFETCH(int, spoil);
        QFETCH(bool, refused);
        plug(USHORT(pid));
        Wire wire{USHORT(pid)};
        const QByteArray before = m_mouse->image();
        QByteArray spoilt = before;
        // Flipping one bit guarantees a changed byte whatever its value was, and the trailer is
        // deliberately not restamped.
        spoilt[spoil] = char(spoilt[spoil] ^ 0x01);
        QVERIFY(wire.write(profileHeader(), spoilt.left(504)));
        int polls = 0;
        const QByteArray s = wire.settle(SimKx810Mouse::ProfileWrite, &polls);
        QCOMPARE(BYTE(s[2]), refused ? BYTE(SimKx810Mouse::StatusRefused) : BYTE(0));
        QCOMPARE(BYTE(s[7]), BYTE(refused ? 1 : 0));
        // A refusal must leave the old image whole, while the KX530 row stores even the spoilt
        // one.
        QCOMPARE(m_mouse->image(), refused ? before : spoilt);
    }

    void macroBlocksAreKeptPerAddress()
    {
        Wire wire(SimKx810Mouse::kDefaultProductId);
        const QByteArray block("\x00\x02\x05\x04\x85\x04\x00\x00", 8);
        QVERIFY(wire.write(macroHeader(168), block));
        int polls = 0;
        QCOMPARE(BYTE(wire.settle(SimKx810Mouse::MacroWrite, &polls)[3]), BYTE(0));
        const QByteArray r = wire.ask(QByteArray("\x84\xA8\x00", 3));
        QCOMPARE(r.left(4), QByteArray("\x06\x84\xA8\x00", 4));
        QCOMPARE(r.mid(4, 4), fillerFrom(4, 8));
        QCOMPARE(r.mid(8, 8), block);
        QCOMPARE(r.mid(16), QByteArray(1032 - 16, '\0'));
        QCOMPARE(m_mouse->macroBlock(168).left(8), block);
        // 0x8C is address 140, which was not written, so its block must still read as zeros.
        QCOMPARE(wire.ask(QByteArray("\x84\x8C\x00", 3)).mid(8, 2), QByteArray(2, '\0'));

        // An address between the slots is refused, and its read answers nothing.
        QVERIFY(wire.write(macroHeader(170), block));
        const QByteArray s = wire.settle(SimKx810Mouse::MacroWrite, &polls);
        QCOMPARE(BYTE(s[3]), BYTE(SimKx810Mouse::StatusRefused));
        QCOMPARE(BYTE(s[7]), BYTE(1));
        // Not even the command code is echoed here, unlike the 0x84 in the reply for address 168.
        QCOMPARE(wire.ask(QByteArray("\x84\xAA\x00", 3)).mid(1, 4), QByteArray(4, '\0'));
        QVERIFY(m_mouse->macroBlock(170).isEmpty());
    }

    void pictureIsWrittenAndReadBack()
    {
        Wire wire(SimKx810Mouse::kDefaultProductId);
        QByteArray picture(1024, 0);
        // The values wrap at 256 and repeat only every 256 bytes, so data shifted by less than
        // that would not compare equal.
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char(i * 3);
        QVERIFY(wire.write(pictureHeader(), picture));
        int polls = 0;
        QCOMPARE(BYTE(wire.settle(SimKx810Mouse::PictureWrite, &polls)[4]), BYTE(0));
        const QByteArray r = wire.ask(QByteArray("\x85\x80", 2));
        QCOMPARE(r.left(3), QByteArray("\x06\x85\x80"));
        QCOMPARE(r.mid(3, 5), fillerFrom(3, 8));
        QCOMPARE(r.mid(8), picture);
    }

    void shortChannelTakesOnlyItsLastReportId()
    {
        Wire wire(SimKx810Mouse::kDefaultProductId);
        // The two calls differ only in byte 0, so the report id alone decides whether the set call
        // succeeds.
        QVERIFY(!wire.command(QByteArray(1, char(0x82)), SimKx810Mouse::kOtherShortReportId));
        QVERIFY(wire.command(QByteArray(1, char(0x82)), SimKx810Mouse::kShortReportId));
    }

    void faultsApplyPerCommandAndAddress()
    {
        Wire wire(SimKx810Mouse::kDefaultProductId);
        int polls = 0;
        // The fault is bound to address 140, so the write to 144 takes the usual 2 polls. The
        // write to 140 then takes 5: four busy answers and the result.
        m_mouse->addFault(SimFault(SimFault::Busy, 0x04).atAddress(140).withBusyPolls(4));
        QVERIFY(wire.write(macroHeader(144), QByteArray(4, '\x01')));
        wire.settle(SimKx810Mouse::MacroWrite, &polls);
        QCOMPARE(polls, 2);
        QVERIFY(wire.write(macroHeader(140), QByteArray(4, '\x01')));
        wire.settle(SimKx810Mouse::MacroWrite, &polls);
        QCOMPARE(polls, 5);

        m_mouse->addFault(SimFault(SimFault::Refuse, 0x83));
        // A refused read is answered with a status reply whose byte 7 is 1. The fault is spent by
        // then, so the next read returns the profile.
        QCOMPARE(wire.ask(QByteArray("\x83\x00", 2)).left(8),
                 QByteArray("\x06\x82\x00\x00\x00\x00\x00\x01", 8));
        QCOMPARE(wire.ask(QByteArray("\x83\x00", 2)).left(2), QByteArray("\x06\x83"));

        m_mouse->addFault(SimFault(SimFault::NoAnswer, 0x85));
        // No answer means a successful read of zeros after the report id, whereas the failed read
        // below gives an empty reply.
        QCOMPARE(wire.ask(QByteArray("\x85\x80", 2)).mid(1), QByteArray(1031, '\0'));

        m_mouse->addFault(SimFault(SimFault::FailRead, 0x84).atAddress(148));
        QVERIFY(wire.command(QByteArray("\x84\x94\x00", 3)));
        QVERIFY(wire.reply().isEmpty());
        QVERIFY(!wire.reply().isEmpty());

        m_mouse->addFault(SimFault(SimFault::FailWrite, 0x05));
        QVERIFY(!wire.write(pictureHeader(), QByteArray(1024, '\x11')));
        // This second write stores the 0x11 picture that the stale write further down must leave
        // in place.
        QVERIFY(wire.write(pictureHeader(), QByteArray(1024, '\x11')));

        m_mouse->addFault(SimFault(SimFault::Stale, 0x84));
        // The stale read below must repeat this reply exactly, so no other command may come
        // between them.
        const QByteArray before = wire.ask(QByteArray("\x82", 1));
        QCOMPARE(wire.ask(QByteArray("\x84\x8C\x00", 3)), before);
        m_mouse->addFault(SimFault(SimFault::Stale, 0x05));
        QVERIFY(wire.write(pictureHeader(), QByteArray(1024, '\x22')));
        // The stale write reports success although nothing was stored, which only the picture
        // comparison reveals.
        QCOMPARE(BYTE(wire.settle(SimKx810Mouse::PictureWrite, &polls)[4]), BYTE(0));
        QCOMPARE(m_mouse->picture(), QByteArray(1024, '\x11'));

        // This fault comes last because it takes the mouse off the bus, after which the open
        // handles fail as well.
        m_mouse->addFault(SimFault(SimFault::Unplug, 0x03));
        QVERIFY(!wire.write(profileHeader(), m_mouse->image().left(504)));
        QVERIFY(SimHidBus::instance().devices().isEmpty());
        QVERIFY(wire.status().isEmpty());
    }

    void catalogNamesCreateTheFamily_data()
    {
        QTest::addColumn<QString>("list");
        // Type 0 marks a list entry that must be refused, giving no device and allKnown false.
        QTest::addColumn<int>("type");
        QTest::newRow("kx810") << "kx810" << 3;
        QTest::newRow("kx810 by id") << "kx810:4162" << 18;
        QTest::newRow("kx530") << "kx530" << 13;
        QTest::newRow("not a family id") << "kx810:4130" << 0;
        QTest::newRow("kx530 by another id") << "kx530:4122" << 0;
    }
    void catalogNamesCreateTheFamily()
    {
        QFETCH(QString, list);
        QFETCH(int, type);
        bool allKnown = false;
        const auto devices = SimDeviceCatalog::createDevices(list, &allKnown);
        QCOMPARE(allKnown, type != 0);
        QCOMPARE(devices.size(), type ? 1 : 0);
        if (type) {
            auto mouse = std::dynamic_pointer_cast<SimKx810Mouse>(devices[0]);
            QVERIFY(mouse);
            QCOMPARE(mouse->mouseType(), type);
        }
    }
};

QTEST_GUILESS_MAIN(TstSimKx810)
#include "tst_simkx810.moc"
