/*
 * Talks to the mouse through two HID collections, told apart by the length of their feature
 * reports. Commands leave on the short channel, while replies and bulk writes use the long one,
 * and each bulk write that goes out is followed by status polls. SetPidVid must come before
 * FindHIDDevice, which opens both channels. GetProfileData must succeed before SetProfileData,
 * because the write reuses the image and check bytes kept from that read. Once a request has been
 * held too long, HidAction's silent mark makes further feature requests fail at once.
 */
#include "USBDriver_810.h"

#include "DeviceClock.h"
#include "HidAction.h"
#include "HidSystem.h"
#include "Kx810ProfileCheck.h"
#include "ProgramLog.h"

#include <QDebug>
#include <cstring>

namespace {
constexpr int kFeatureDelayMs = 100;
constexpr int kProfileReadDelayMs = 50;
constexpr int kAfterWriteMs = 100;
constexpr int kAfterFailedWriteMs = 50;
constexpr int kAfterMacroReadMs = 50;
constexpr int kStatusPollGapMs = 100;
constexpr int kProductStringBytes = 128;
constexpr int kReplyDataStart = 8;
constexpr int kLongWriteHeader = 7;
constexpr int kProfileWriteLength = 512;
constexpr int kWholeSetMacroReads = 17;
// The model that stays usable when its profile fails the model check.
constexpr int kUncheckedModel = 18;

BYTE* bytes(QByteArray& a)
{
    return reinterpret_cast<BYTE*>(a.data());
}
} // namespace

void USBDriver_810::Channel::close()
{
    readHandle.reset();
    writeHandle.reset();
}

USBDriver_810::USBDriver_810(QObject* parent) : TalvoUSBDriver(parent)
{
    for (int i = 0; i < kMacroAddressCount; ++i)
        m_macroAddresses << BYTE(kFirstMacroAddress + 4 * i);
}

USBDriver_810::~USBDriver_810()
{
    CloseAllHandle();
}

void USBDriver_810::SetPidVid(USHORT pid, USHORT vid)
{
    m_pid = pid;
    m_vid = vid;
}

void USBDriver_810::UnInitDevice()
{
    CloseAllHandle();
}

void USBDriver_810::CloseAllHandle()
{
    // Forgetting the profile makes SetProfileData refuse until a new read, so the factory bytes of
    // one mouse are not sent to another found later.
    m_short.close();
    m_long.close();
    m_haveProfile = false;
}

USHORT USBDriver_810::GetVersionNumber()
{
    return m_versionNumber;
}

QString USBDriver_810::deviceStringToQString(const BYTE* bytes, int n)
{
    if (!bytes || n <= 0)
        return QString();
    // An odd count is rounded down (5 bytes give 4, two characters), and the added zero pair ends
    // the text when the buffer holds no terminator.
    QByteArray text(reinterpret_cast<const char*>(bytes), n & ~1);
    text.append(2, '\0');
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.constData()));
}

USHORT USBDriver_810::channelReportId(const HidDeviceInfo& info)
{
    if (info.usage != kVendorUsage || info.usagePage != kVendorUsagePage)
        return 0;
    for (BYTE id : info.featureReportIds)
        qCDebug(programLog) << QStringLiteral("out Usage: %1, UsagePage: %2")
                                   .arg(info.usage, 0, 16)
                                   .arg(info.usagePage, 0, 16)
                            << QStringLiteral("out  report id:%1 count:%2").arg(id, 0, 16).arg(1);
    // last() needs a non-empty list; probeCollection has turned away collections without feature
    // reports before it calls this.
    return info.featureReportIds.last();
}

BOOL USBDriver_810::FindHIDDevice()
{
    // Handles of an earlier search would otherwise count as found, and the loop could end with
    // channels of a mouse that has gone.
    CloseAllHandle();
    for (const HidDeviceInfo& info : HidSystem::enumerate()) {
        probeCollection(info);
        if (m_short.isOpen() && m_long.isOpen())
            return true;
    }
    return false;
}

void USBDriver_810::probeCollection(const HidDeviceInfo& info)
{
    HidError error = HidError::None;
    std::unique_ptr<HidHandle> probe = HidSystem::open(info.path, HidAccess::Probe, &error);
    if (!probe) {
        qCDebug(programLog) << "INVALID_HANDLE_VALUE" << info.path << int(error);
        return;
    }
    // The product string as the name check reads it: UTF-16 in a zeroed
    // buffer of 128 bytes.
    QByteArray name(kProductStringBytes, '\0');
    // 128 / 2 - 1 = 63 characters at most, which leaves a zero pair at the end of the buffer.
    const QString product = info.productString.left(kProductStringBytes / 2 - 1);
    std::memcpy(name.data(), product.utf16(), size_t(product.size()) * 2);
    const QString productName = deviceStringToQString(bytes(name), kProductStringBytes);
    qCDebug(programLog) << "name:" << productName;
    qCDebug(programLog) << QStringLiteral("Attributes: %1 %2 %3 %4")
                               .arg(info.vendorId, 0, 16)
                               .arg(info.productId, 0, 16)
                               .arg(m_vid, 0, 16)
                               .arg(m_pid, 0, 16);
    if (info.vendorId != m_vid || info.productId != m_pid)
        return;
    qCDebug(programLog) << "Usage" << info.usage << "UsagePage" << info.usagePage << "lengths"
                        << info.inputReportLength << info.outputReportLength
                        << info.featureReportLength;
    if (info.featureReportIds.isEmpty()) {
        qCDebug(programLog) << "NumberFeatureValueCaps == 0";
        return;
    }
    if (info.usage != kVendorUsage && info.usagePage != kVendorUsagePage) {
        qCDebug(programLog) << "Usage  UsagePage  error";
        return;
    }
    const USHORT reportId = channelReportId(info);
    probe.reset();

    std::unique_ptr<HidHandle> readHandle = HidSystem::open(info.path, HidAccess::Read);
    std::unique_ptr<HidHandle> writeHandle = HidSystem::open(info.path, HidAccess::ReadWrite);
    if (!readHandle || !writeHandle) {
        qCDebug(programLog) << "open channel failed" << info.path;
        return;
    }
    // Only the feature report length decides the channel. For another length the function returns
    // and both new handles are released.
    Channel* channel = nullptr;
    if (info.featureReportLength == kLongLength)
        channel = &m_long;
    else if (info.featureReportLength == kShortLength)
        channel = &m_short;
    if (!channel)
        return;
    // A later collection of the same length replaces the earlier one; the old handles go first.
    channel->close();
    channel->readHandle = std::move(readHandle);
    channel->writeHandle = std::move(writeHandle);
    channel->reportId = reportId;
    channel->length = info.featureReportLength;
    channel->productName = productName;
    m_versionNumber = info.versionNumber;
}

// buf holds the payload without the report id, which goes in front of it; hence the limit of
// length - 1. The rest of the report is sent as zeros, so callers may pass short payloads.
BOOL USBDriver_810::SetFeature(Channel* channel, BYTE* buf, int len)
{
    if (!channel || !channel->writeHandle || !buf || len < 0 || len > channel->length - 1)
        return false;
    if (silentEarlier())
        return false;
    QByteArray report(channel->length, '\0');
    report[0] = char(channel->reportId);
    std::memcpy(report.data() + 1, buf, size_t(len));
    const qint64 start = deviceNowMs();
    if (!channel->writeHandle->setFeatureReport(bytes(report), report.size())) {
        failedRequest("HidD_SetFeature", *channel->writeHandle, start);
        return false;
    }
    return true;
}

// Unlike in SetFeature, buf receives the report id as its byte 0, so reply offsets count from it
// and len may reach the full length.
BOOL USBDriver_810::GetFeature(Channel* channel, BYTE* buf, int len)
{
    if (!channel || !channel->readHandle || !buf || len < 0 || len > channel->length)
        return false;
    if (silentEarlier())
        return false;
    QByteArray report(channel->length, '\0');
    report[0] = char(channel->reportId);
    int received = 0;
    const qint64 start = deviceNowMs();
    if (!channel->readHandle->getFeatureReport(bytes(report), report.size(), &received)) {
        failedRequest("HidD_GetFeature", *channel->readHandle, start);
        return false;
    }
    // A report shorter than the caller needs is no answer: its missing
    // bytes would be read as zeros.
    if (received < len) {
        qCDebug(programLog) << "HidD_GetFeature: a report of" << received << "bytes for" << len;
        return false;
    }
    std::memcpy(buf, report.constData(), size_t(len));
    return true;
}

// Asked by SetFeature and GetFeature only; output and input reports are tried whatever the mark
// says.
bool USBDriver_810::silentEarlier()
{
    if (!HidAction::deviceSilent())
        return false;
    qCDebug(programLog) << "feature report not sent: the mouse did not answer the action's "
                           "earlier request";
    return true;
}

void USBDriver_810::failedRequest(const char* what, const HidHandle& handle, qint64 startMs)
{
    qCDebug(programLog).noquote() << QStringLiteral("%1 Failed, Error Code %2")
                                         .arg(QLatin1String(what))
                                         .arg(int(handle.lastError()));
    // Held before it failed (the kernel waits up to 5 s for a device that
    // does not answer): the rest of the action does not wait for it again.
    // One refused at once leaves the next request (a restore) to be tried.
    if (deviceNowMs() - startMs >= kHeldRequestMs)
        HidAction::noteSilentDevice();
}

// Same layout as SetFeature, sent as an output report; a failure here is logged but does not mark
// the mouse as silent.
BOOL USBDriver_810::WriteReport(Channel* channel, BYTE* buf, int len)
{
    if (!channel || !channel->writeHandle || !buf || len < 0 || len > channel->length - 1)
        return false;
    QByteArray report(channel->length, '\0');
    report[0] = char(channel->reportId);
    std::memcpy(report.data() + 1, buf, size_t(len));
    if (!channel->writeHandle->writeOutputReport(bytes(report), report.size())) {
        qCDebug(programLog) << QStringLiteral("WriteFile Failed, Error Code %1")
                                   .arg(int(channel->writeHandle->lastError()));
        return false;
    }
    return true;
}

BOOL USBDriver_810::ReadReport(Channel* channel, BYTE* buf, int len)
{
    if (!channel || !channel->readHandle || !buf || len < 0 || len > channel->length)
        return false;
    QByteArray report(channel->length, '\0');
    report[0] = char(channel->reportId);
    int received = 0;
    if (!channel->readHandle->readInputReport(bytes(report), report.size(), 0, &received)) {
        qCDebug(programLog) << QStringLiteral("HidD_GetInputReport Failed, Error Code %1")
                                   .arg(int(channel->readHandle->lastError()));
        return false;
    }
    if (received < len)
        return false;
    std::memcpy(buf, report.constData(), size_t(len));
    return true;
}

BOOL USBDriver_810::SetFeatureDelay(Channel* channel, BYTE* buf, int len)
{
    // The pause comes before the request, so a command and its reply take at least 200 ms
    // together.
    deviceSleep(kFeatureDelayMs);
    return SetFeature(channel, buf, len);
}

BOOL USBDriver_810::GetFeatureDelay(Channel* channel, BYTE* buf, int len)
{
    deviceSleep(kFeatureDelayMs);
    return GetFeature(channel, buf, len);
}

bool USBDriver_810::sendCommand(const QByteArray& payload)
{
    QByteArray command = payload;
    return SetFeatureDelay(&m_short, bytes(command), command.size());
}

bool USBDriver_810::readReply(BYTE* reply, int length)
{
    return GetFeatureDelay(&m_long, reply, length);
}

bool USBDriver_810::writeLong(const QByteArray& request)
{
    // Counted before the attempt, so a write that fails is counted as well.
    countWriteStarted();
    QByteArray copy = request;
    return SetFeatureDelay(&m_long, bytes(copy), copy.size());
}

QByteArray USBDriver_810::longWriteHeader(BYTE command, BYTE sub, BYTE lengthHigh)
{
    // Bytes 2 and 4 to 6 stay 0. With the report id that SetFeature puts in front, the data after
    // these 7 bytes starts at report byte 8, the same place as in a reply.
    QByteArray header(kLongWriteHeader, '\0');
    header[0] = char(command);
    header[1] = char(sub);
    header[3] = char(lengthHigh);
    return header;
}

// Asks the mouse for its status until the chosen byte is 0. index 1 to 6 selects reply byte index
// + 1, thus 2 to 7, inside the 8 bytes read. When the polls run out, status still holds the last
// non-zero value.
BOOL USBDriver_810::GetStatus(BYTE* status, int index)
{
    qCDebug(programLog) << "GetStatus";
    if (!status || index < 1 || index > 6)
        return false;
    // The deadline is tested from the second poll on, so it does not stop the first request.
    // Passing it marks the mouse as silent; using up the polls does not.
    const qint64 deadline = deviceNowMs() + kStatusDeadlineMs;
    for (int poll = 0; poll < kStatusPolls; ++poll) {
        // A request the kernel held counts against the polls' time.
        if (poll > 0 && deviceNowMs() >= deadline) {
            qCDebug(programLog) << "GetStatus: not done within" << kStatusDeadlineMs << "ms";
            HidAction::noteSilentDevice();
            return false;
        }
        if (!sendCommand(QByteArray(1, char(0x82))))
            return false;
        BYTE reply[8] = {0x82};
        if (!readReply(reply, int(sizeof reply)))
            return false;
        if (reply[0] != kReplyReportId || reply[1] != 0x82)
            return false;
        // Byte 7 ends the wait as a failure only in the first answer; later polls read it just
        // when index is 6.
        if (poll == 0 && reply[7] == 1)
            return false;
        *status = reply[index + 1];
        if (*status == 0)
            return true;
        deviceSleep(kStatusPollGapMs);
    }
    return false;
}

bool USBDriver_810::confirmWrite(int index)
{
    deviceSleep(kAfterWriteMs);
    BYTE status = 0xFF;
    if (GetStatus(&status, index) && status == 0)
        return true;
    deviceSleep(kAfterFailedWriteMs);
    return false;
}

BOOL USBDriver_810::GetProfileData(BYTE* profile)
{
    if (!profile)
        return false;
    deviceSleep(kProfileReadDelayMs);
    // The length is given because the payload holds a zero byte, at which a plain C string would
    // end.
    if (!sendCommand(QByteArray("\x83\x00", 2)))
        return false;
    qCDebug(programLog) << "GetProfileData len:" << m_long.length;
    QByteArray reply(kLongLength, '\0');
    if (!readReply(bytes(reply), reply.size()))
        return false;
    // Byte 0 is the report id of every long reply; only a reply that names
    // the profile command carries a profile.
    if (BYTE(reply[0]) != kReplyReportId || BYTE(reply[1]) != 0x83)
        return false;
    // Reads that failed above leave the earlier image and m_haveProfile as they were; from here on
    // both are replaced, even by a profile that then fails its check.
    std::memcpy(m_image, reply.constData() + kReplyDataStart, kImageLength);
    std::memcpy(profile, m_image, kProfileLength);
    // Taken before CheckProfileCrc, which compares with these members and not with the bytes in
    // the image.
    m_checkA = m_image[Kx810ProfileCheck::kCheckByteA];
    m_checkB = m_image[Kx810ProfileCheck::kCheckByteB];
    qCDebug(programLog) << "SetProfileData+++++";
    // The model whose profile need not pass the model check still keeps
    // the trailer its firmware checks: a profile whose trailer does not
    // match its record is no profile the mouse holds.
    const bool good = CheckProfileCrc(m_image) || (mouseType() == kUncheckedModel &&
                                                   Kx810ProfileCheck::trailerMatches(m_image));
    m_haveProfile = good;
    return good;
}

BOOL USBDriver_810::SetProfileData(BYTE* profile)
{
    if (!profile)
        return false;
    if (!m_haveProfile) {
        // The model data and the trailing bytes come from the last read.
        qCDebug(programLog) << "SetProfileData refused: no profile read yet";
        return false;
    }
    // Only the first kProfileLength bytes come from the caller; what follows them in the image is
    // still that of the last read.
    std::memcpy(m_image, profile, kProfileLength);
    QByteArray request = longWriteHeader(0x03, 0x00, 0x02);
    // 7 header bytes and 504 image bytes make 511, which the padding below brings to 512.
    request.append(reinterpret_cast<const char*>(m_image), Kx810ProfileCheck::kExchangedSize);
    qCDebug(programLog) << "SetProfileData+++++";
    // Taken after the append, which may move the array. The check then stamps the request itself
    // and not m_image.
    BYTE* written = bytes(request) + kLongWriteHeader;
    if (!CheckProfileCrc(written)) {
        if (mouseType() != kUncheckedModel)
            return false;
        // Its check bytes go back as read; the trailer must match the record
        // written, or the mouse refuses this and every later write.
        Kx810ProfileCheck::stamp(written, m_checkA, m_checkB);
    }
    request = request.leftJustified(kProfileWriteLength, '\0', true);
    if (!writeLong(request))
        return false;
    return confirmWrite(ProfileStatus);
}

// Reply data 01 00 05 04 85 04 00 00 gives the header 01 00 and two events; the end pair is not
// stored. A header of 00 00 or a list without events gives false, and in the second case out has
// already been changed.
bool USBDriver_810::parseMacroReply(const BYTE* reply, int length, MacroData_Vortane* out)
{
    constexpr int kHeader = kReplyDataStart;
    constexpr int kItems = kReplyDataStart + 2;
    if (!reply || !out || length < kItems)
        return false;
    if (reply[kHeader] == 0 && reply[kHeader + 1] == 0)
        return false;
    out->header[0] = reply[kHeader];
    out->header[1] = reply[kHeader + 1];
    out->events.clear();
    for (int i = kItems; i + 1 < length; i += 2) {
        if (reply[i] == 0 && reply[i + 1] == 0)
            break;
        out->events.append(MacroEvent_Vortane{reply[i], reply[i + 1]});
    }
    return !out->events.isEmpty();
}

// An empty slot and a failed read both come out as false; readMacro tells them apart.
BOOL USBDriver_810::GetMacroData(int addr, MacroData_Vortane* out)
{
    return readMacro(addr, out) == MacroRead::Read;
}

USBDriver_810::MacroRead USBDriver_810::readMacro(int addr, MacroData_Vortane* out)
{
    if (!out)
        return MacroRead::Failed;
    QByteArray command(3, '\0');
    command[0] = char(0x84);
    command[1] = char(addr);
    if (!sendCommand(command))
        return MacroRead::Failed;
    QByteArray reply(kLongLength, '\0');
    if (!readReply(bytes(reply), reply.size()))
        return MacroRead::Failed;
    // An answer that does not name this macro is another answer (a stale
    // one, or none), not an empty slot.
    const BYTE* r = bytes(reply);
    if (r[0] != kReplyReportId || r[1] != 0x84 || r[2] != BYTE(addr) || r[3] != 0)
        return MacroRead::Failed;
    if (!parseMacroReply(r, reply.size(), out))
        return MacroRead::Empty;
    deviceSleep(kAfterMacroReadMs);
    // The status poll that follows the read answers for the last write (a
    // refusal or a busy count of its own): a read is judged by its own
    // answer alone, so one status request is sent and its answer not used.
    pollStatusOnce();
    return MacroRead::Read;
}

void USBDriver_810::pollStatusOnce()
{
    qCDebug(programLog) << "GetStatus";
    BYTE reply[8] = {0x82};
    // A status poll between reads: a missed answer only means no status.
    if (!sendCommand(QByteArray(1, char(0x82))) || !readReply(reply, int(sizeof reply)))
        qCDebug(programLog) << "GetStatus: no answer";
}

BOOL USBDriver_810::SetMacroStruct(const MacroData_Vortane& record, BYTE addr)
{
    // The request grows by two bytes per event and the padding below does not shorten it, so this
    // limit is what bounds its length.
    if (record.events.size() > kMaxMacroItems) {
        qCDebug(programLog) << "SetMacroStruct refused: items" << record.events.size();
        return false;
    }
    QByteArray request = longWriteHeader(0x04, addr, 0x04);
    request.append(char(record.header[0]));
    request.append(char(record.header[1]));
    for (const MacroEvent_Vortane& item : record.events) {
        qCDebug(programLog)
            << QStringLiteral("item: %1 %2").arg(item.first, 0, 16).arg(item.second, 0, 16);
        request.append(char(item.first));
        request.append(char(item.second));
    }
    qCDebug(programLog) << "SetMacroStruct"
                        << "MacroItemLength" << record.events.size() * 2;
    request = request.leftJustified(kMacroWriteLength, '\0');
    if (!writeLong(request))
        return false;
    return confirmWrite(MacroStatus);
}

BOOL USBDriver_810::SetPicture(BYTE* data)
{
    if (!data)
        return false;
    QByteArray request = longWriteHeader(0x05, 0x80, 0x04);
    request.append(reinterpret_cast<const char*>(data), kPictureLength);
    if (!writeLong(request))
        return false;
    return confirmWrite(PictureStatus);
}

BOOL USBDriver_810::GetPicture(BYTE* data)
{
    if (!data)
        return false;
    if (!sendCommand(QByteArray("\x85\x80", 2)))
        return false;
    QByteArray reply(kLongLength, '\0');
    if (!readReply(bytes(reply), reply.size()))
        return false;
    // Byte 2 must repeat the 0x80 of the command; a reply to another request would otherwise be
    // copied out as a picture.
    if (BYTE(reply[0]) != kReplyReportId || BYTE(reply[1]) != 0x85 || BYTE(reply[2]) != 0x80)
        return false;
    std::memcpy(data, reply.constData() + kReplyDataStart, kPictureLength);
    return true;
}

BOOL USBDriver_810::GetAllMacroData(QList<MacroData_Vortane>* out)
{
    if (!out)
        return false;
    out->clear();
    for (int i = 0; i < kWholeSetMacroReads && i < m_macroAddresses.size(); ++i) {
        MacroData_Vortane macro;
        // An empty slot ends the read too, since GetMacroData answers false for it; out keeps the
        // macros read before.
        if (!GetMacroData(m_macroAddresses[i], &macro))
            return false;
        out->append(macro);
    }
    return true;
}

BOOL USBDriver_810::SetAllMacroData(const QList<MacroData_Vortane>& macros)
{
    // Macro i goes to address i. Macros beyond the address list are ignored, and a failure leaves
    // the earlier ones already written to the mouse.
    for (int i = 0; i < macros.size() && i < m_macroAddresses.size(); ++i) {
        if (!SetMacroStruct(macros[i], m_macroAddresses[i]))
            return false;
    }
    return true;
}

// Tests and stamps in one call: when the model matches, the check bytes of the last read, the zero
// gap and a new trailer are written into the buffer. On a mismatch the buffer is untouched, which
// leaves the decision about stamping it to SetProfileData.
bool USBDriver_810::CheckProfileCrc(BYTE* profile)
{
    if (!profile)
        return false;
    if (!Kx810ProfileCheck::modelMatches(profile, m_checkA, m_checkB, mouseType()))
        return false;
    Kx810ProfileCheck::stamp(profile, m_checkA, m_checkB);
    qCDebug(programLog) << QStringLiteral("ccrNumber %1 %2")
                               .arg(profile[Kx810ProfileCheck::kTrailerLow], 0, 16)
                               .arg(profile[Kx810ProfileCheck::kTrailerHigh], 0, 16);
    return true;
}
