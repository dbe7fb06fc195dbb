#pragma once
// The protocol driver of the KX810 family (mouse types 2, 3, 4, 5, 6 and 18).
// The mouse has two feature-report channels in collections of usage 1 on the
// vendor page 0xFF00: a short one (6-byte reports) that takes commands and a
// long one (1032-byte reports) that takes data writes and gives every reply.
//
//   short commands   0x82 status, 0x83 0x00 profile, 0x84 addr 0x00 macro,
//                    0x85 0x80 screen picture
//   long writes      [0x03 0x00 0x00 0x02 0 0 0] + profile image bytes 0..503,
//                    [0x04 addr 0x00 0x04 0 0 0] + macro header and items,
//                    [0x05 0x80 0x00 0x04 0 0 0] + 1024 picture bytes
//   long replies     [6, 0x82, status bytes 2..7], [6, 0x83, .., image from 8],
//                    [6, 0x84, addr, 0, .., macro from 8], [6, 0x85, 0x80, ..,
//                    picture from 8]
//
// A write is confirmed by polling the status (up to 4 polls, 100 ms apart,
// within kStatusDeadlineMs of device time). Every report waits 100 ms first.
// A request that fails after being held (kHeldRequestMs or more; the kernel
// holds one for up to 5 s), or a status that is not done in time, finds the
// mouse silent for the rest of the action under way (HidAction): the
// action's later requests fail at once. The profile carries the model check and
// the trailer of Kx810ProfileCheck: a profile that is not the model's own
// is a failed read and is never written back; type 18 needs only a
// matching trailer, and its writes carry a trailer stamped anew and the
// check bytes as read. Nothing is
// written to the mouse's profile before a good profile read.
#include "FamilyCollections.h"
#include "HidHandle.h"
#include "MacroData_Vortane.h"
#include "ProductTable.h"
#include "TalvoUSBDriver.h"

#include <QList>
#include <memory>

class USBDriver_810 : public TalvoUSBDriver
{
    Q_OBJECT
public:
    // One of the two feature channels.
    struct Channel
    {
        QString productName; // of the HID interface (log only)
        std::unique_ptr<HidHandle> readHandle;
        std::unique_ptr<HidHandle> writeHandle;
        USHORT reportId = 0;
        USHORT length = 0; // report length, report id included

        [[nodiscard]] bool isOpen() const { return readHandle && writeHandle; }
        void close();
    };

    static constexpr USHORT kShortLength = FamilyCollections::kKx810ShortLength;
    static constexpr USHORT kLongLength = FamilyCollections::kKx810LongLength;
    static constexpr USHORT kVendorUsagePage = FamilyCollections::kVendorUsagePage;
    static constexpr USHORT kVendorUsage = FamilyCollections::kKx810Usage;
    static constexpr BYTE kReplyReportId = 6;
    static constexpr int kProfileLength = 476; // exchanged with the manager
    static constexpr int kImageLength = 1024;
    static constexpr int kPictureLength = 1024;
    // A macro write is 7 header bytes, 2 repeat bytes and the items within
    // the 1031 bytes after the report id.
    static constexpr int kMacroWriteLength = 1031;
    static constexpr int kMaxMacroItems = (kMacroWriteLength - 9) / 2;
    static constexpr int kMacroAddressCount = 24;
    static constexpr int kFirstMacroAddress = 140;
    static constexpr int kStatusPolls = 4;
    // The polls' 4 x 300 ms of pauses, and as much again for the requests.
    static constexpr int kStatusDeadlineMs = 2 * kStatusPolls * 300; // 2400
    // A request that fails after this long was held: no answer came.
    static constexpr int kHeldRequestMs = 1000;
    enum StatusIndex
    {
        ProfileStatus = 1,
        MacroStatus = 2,
        PictureStatus = 3
    };

    explicit USBDriver_810(QObject* parent = nullptr);
    ~USBDriver_810() override;

    [[nodiscard]] BOOL FindHIDDevice() override;
    void UnInitDevice() override;
    void SetPidVid(USHORT pid, USHORT vid) override;
    [[nodiscard]] BOOL SetAllMacroData(const QList<MacroData_Vortane>& macros) override;
    [[nodiscard]] BOOL SetPicture(BYTE* data) override;
    [[nodiscard]] BOOL GetPicture(BYTE* data) override;
    [[nodiscard]] BOOL GetProfileData(BYTE* profile) override;
    [[nodiscard]] BOOL SetProfileData(BYTE* profile) override;

    // The family's own operations.
    [[nodiscard]] virtual BOOL GetAllMacroData(QList<MacroData_Vortane>* out);
    [[nodiscard]] virtual BOOL GetMacroData(int addr, MacroData_Vortane* out);
    virtual USHORT GetVersionNumber();
    [[nodiscard]] virtual BOOL SetFeatureDelay(Channel* channel, BYTE* buf, int len);
    [[nodiscard]] virtual BOOL GetFeatureDelay(Channel* channel, BYTE* buf, int len);
    [[nodiscard]] virtual BOOL SetFeature(Channel* channel, BYTE* buf, int len);
    [[nodiscard]] virtual BOOL GetFeature(Channel* channel, BYTE* buf, int len);
    [[nodiscard]] virtual BOOL WriteReport(Channel* channel, BYTE* buf, int len);
    [[nodiscard]] virtual BOOL ReadReport(Channel* channel, BYTE* buf, int len);
    virtual void CloseAllHandle();
    // Model check and trailer; on a match stamps bytes 476..480 of profile.
    [[nodiscard]] virtual bool CheckProfileCrc(BYTE* profile);

    // Polls the status; *status := the status byte of the write kind.
    [[nodiscard]] BOOL GetStatus(BYTE* status, int index);
    // Writes one macro (repeat bytes and items) at a macro address.
    [[nodiscard]] BOOL SetMacroStruct(const MacroData_Vortane& record, BYTE addr);
    // GetMacroData telling a slot the mouse holds no macro in (an answer
    // without events) from a read that failed or was answered with
    // something else.
    enum class MacroRead
    {
        Read,
        Empty,
        Failed
    };
    MacroRead readMacro(int addr, MacroData_Vortane* out);

    // UTF-16 bytes of the given length to text.
    static QString deviceStringToQString(const BYTE* bytes, int n);
    // The macro of a macro reply (bytes 8.. of the 1032): header at 8 and 9,
    // items from 10 up to the first pair 0x00 0x00 or the end of the reply.
    [[nodiscard]] static bool parseMacroReply(const BYTE* reply, int length,
                                              MacroData_Vortane* out);

    Channel& shortChannel() { return m_short; }
    Channel& longChannel() { return m_long; }
    [[nodiscard]] bool hasGoodProfile() const { return m_haveProfile; }
    const BYTE* profileImage() const { return m_image; }

private:
    // Opens the collection as a channel when it is one of the mouse's.
    void probeCollection(const HidDeviceInfo& info);
    static USHORT channelReportId(const HidDeviceInfo& info);
    [[nodiscard]] bool sendCommand(const QByteArray& payload);
    [[nodiscard]] bool readReply(BYTE* reply, int length);
    [[nodiscard]] bool writeLong(const QByteArray& request);
    // After a data write: 100 ms, then the status of the kind must be 0.
    [[nodiscard]] bool confirmWrite(int index);
    // One status request whose answer nothing depends on.
    void pollStatusOnce();
    static QByteArray longWriteHeader(BYTE command, BYTE sub, BYTE lengthHigh);
    // Whether the action under way found the mouse silent (logged).
    static bool silentEarlier();
    static void failedRequest(const char* what, const HidHandle& handle, qint64 startMs);

    Channel m_short;
    Channel m_long;
    USHORT m_vid = ProductTable::kVendorId;
    USHORT m_pid = 0;
    USHORT m_versionNumber = 0;
    BYTE m_image[kImageLength] = {};
    BYTE m_checkA = 0;
    BYTE m_checkB = 0;
    bool m_haveProfile = false;
    // The whole-set macro operations' layout (nothing calls them).
    QList<BYTE> m_macroAddresses;
};
