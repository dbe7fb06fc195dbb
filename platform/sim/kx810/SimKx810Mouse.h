#pragma once
// A simulated KX810-family mouse: mouse types 2, 3, 4, 5, 6 and 18, and the
// KX530 (type 13), chosen by product id (0x4123 2, 0x4122 3 (the default),
// 0x4126 4, 0x4124 5, 0x4118 6, 0x4162 18, 0x4161 13).
//
// Besides its pointer collection it has two collections of usage 1 on the
// vendor page 0xFF00, both reached by feature reports only:
//
//   short channel  6-byte reports, feature report ids 4 and 5; the mouse
//                  takes commands with id 5 (the last one) and refuses others
//   long channel   1032-byte reports, report id 6: data writes, and the reply
//                  to the last short command
//
// Short commands (after the report id): 0x82 status; 0x83 0x00 profile;
// 0x84 addr 0x00 macro at address addr; 0x85 0x80 screen picture. The next
// get-feature on the long channel answers
//
//   status   [6, 0x82, s2..s7]: s2 profile write, s3 macro write, s4 picture
//            write, 0 = done, 1 = busy, 0xEE = refused; s7 = 1 when the last
//            write was refused
//   profile  [6, 0x83, filler 2..7, the 1024-byte image from byte 8]
//   macro    [6, 0x84, addr, 0, filler 4..7, the 1024-byte block from byte 8]
//   picture  [6, 0x85, 0x80, filler 3..7, the 1024 picture bytes from byte 8]
//
// Long writes: [0x03 0x00 0x00 0x02 0 0 0] + image bytes 0..503 (profile),
// [0x04 addr 0x00 0x04 0 0 0] + 1024 bytes (macro block),
// [0x05 0x80 0x00 0x04 0 0 0] + 1024 bytes (picture). A write is busy for one
// status poll before it is done (setBusyPollsPerWrite). A profile whose model
// check or trailer is wrong is refused (the firmware's checks, computed here
// with code of its own, not the driver's; the KW640, type 18, checks only
// the trailer, the KX530 neither), as is a macro block at an
// address outside 140, 144, ..., 232.
//
// Faults (SimFault) match the command code (0x82..0x85 short, 0x03..0x05
// long) and, for 0x84 and 0x04, the macro address: Busy (writes: busy for
// the fault's polls), Refuse (writes refused; reads answered by a status
// reply with s7 = 1), NoAnswer (a reply of zeros after the report id),
// FailRead (the get-feature after the command fails), FailWrite (the
// set-feature fails), Stale (reads: the previous reply again; writes: done
// without storing), Unplug.
#include "SimHidDevice.h"

#include <QMap>

class SimKx810Mouse : public SimHidDevice
{
public:
    static constexpr USHORT kVendorId = 0x3F7C;
    static constexpr USHORT kDefaultProductId = 0x4122;
    static constexpr USHORT kKx530ProductId = 0x4161;
    static constexpr USHORT kShortLength = 6;
    static constexpr USHORT kLongLength = 1032;
    static constexpr BYTE kShortReportId = 5;
    static constexpr BYTE kOtherShortReportId = 4;
    static constexpr BYTE kLongReportId = 6;
    static constexpr int kImageSize = 1024;
    static constexpr int kBlockSize = 1024;
    static constexpr int kFirstMacroAddress = 140;
    static constexpr int kLastMacroAddress = 232;
    static constexpr int kMacroAddressStep = 4;
    static constexpr int kRecordOffset = 242;
    // The bytes a profile write carries, and the end of the settings record
    // in the image (the firmware's checks follow it).
    static constexpr int kWrittenBytes = 504;
    static constexpr int kSettingsEnd = 476;
    enum Status : BYTE
    {
        StatusDone = 0,
        StatusBusy = 1,
        StatusRefused = 0xEE
    };
    enum WriteKind
    {
        ProfileWrite = 0,
        MacroWrite = 1,
        PictureWrite = 2
    };

    // The collections of the real mouse: pointer, short channel, long channel.
    static QList<SimCollection> standardCollections();
    // Only one of the two vendor channels (to test a driver that must find both).
    static QList<SimCollection> collectionsWithoutShortChannel();

    explicit SimKx810Mouse(USHORT productId = kDefaultProductId);
    SimKx810Mouse(USHORT productId, const QList<SimCollection>& collections);

    static bool isMouseProductId(USHORT productId);
    static int mouseTypeOf(USHORT productId); // 0 for an id of no KX810-family mouse
    int mouseType() const;
    // The HID version number of a model, the firmware version the family
    // reports.
    static USHORT factoryFirmwareVersion(USHORT productId);

    // The factory image of a model: model data with its check bytes, the
    // settings record, the trailer and the bytes that follow.
    static QByteArray factoryImage(USHORT productId);

    QByteArray image() const;
    void setImage(const QByteArray& image);   // 1024 bytes, stored as given
    QByteArray record() const;                // image bytes 242..475
    QByteArray macroBlock(int address) const; // empty for an address the mouse has not
    void setMacroBlock(int address, const QByteArray& block);
    QByteArray picture() const;
    void setPicture(const QByteArray& picture);
    void setBusyPollsPerWrite(int polls);

    // The profile image, the macro blocks and the screen picture.
    QJsonObject memoryState() const override;
    bool restoreMemoryState(const QJsonObject& state, QString* why) override;

    // "kx810", or "kx530" for the KX530; the word "ready" finishes every
    // write at once.
    QString kindName() const override;
    bool takeEntryWord(const QString& word) override;
    int busyPollsPerWrite() const { return m_busyPollsPerWrite; }

    // Every command and write accepted, as sent after the report id (short
    // commands 5 bytes, long writes 1031 bytes).
    QList<QByteArray> receivedCommands() const;
    void clearReceivedCommands();
    // The command codes of receivedCommands, in order.
    QList<int> receivedCommandCodes() const;

    static BYTE fillerByte(int index);

protected:
    HidError onSetFeature(int collection, const QByteArray& report) override;
    HidError onGetFeature(int collection, QByteArray& report) override;

private:
    enum Channel
    {
        NoChannel,
        ShortChannel,
        LongChannel
    };
    Channel channelOf(int collection) const;

    HidError acceptLocked(Channel channel, const QByteArray& payload);
    QByteArray answerShortCommand(const QByteArray& command);
    void acceptWrite(const QByteArray& write, bool store);
    bool storeWrite(int kind, const QByteArray& write);
    bool profileAcceptable(const QByteArray& image) const;
    // The status bytes; a poll uses up one busy answer of each pending write.
    QByteArray statusReply(bool countsAsPoll);
    QByteArray dataReply(BYTE command, const QByteArray& header, const QByteArray& data) const;
    QByteArray emptyReply() const;
    static int writeKindOf(int code);
    static bool isMacroAddress(int address);
    static qint64 faultAddress(const QByteArray& payload);

    QByteArray m_image;
    QMap<int, QByteArray> m_macros;
    QByteArray m_picture;
    int m_busyPollsPerWrite = 1;
    BYTE m_status[3] = {StatusDone, StatusDone, StatusDone};
    int m_busyLeft[3] = {0, 0, 0};
    bool m_lastWriteRefused = false;

    QByteArray m_reply;
    QByteArray m_previousReply;
    QByteArray m_lastCommand;
    QList<QByteArray> m_received;
};
