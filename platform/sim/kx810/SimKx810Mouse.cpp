// A simulated KX810-family mouse at work: its memory, the reports it takes on
// its channels, the writes it stores and the replies it gives.
#include "SimKx810Mouse.h"

#include "SimBytes.h"
#include "SimStateFile.h"

QByteArray SimKx810Mouse::image() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_image;
}

// An image of another size is ignored and the old one stays. The content is not put through
// profileAcceptable, as a profile write from the host is.
void SimKx810Mouse::setImage(const QByteArray& image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (image.size() == kImageSize)
        m_image = image;
}

// The part of the image from kRecordOffset up to, but not including, kSettingsEnd.
QByteArray SimKx810Mouse::record() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_image.mid(kRecordOffset, kSettingsEnd - kRecordOffset);
}

// An address that holds no block gives an empty array.
QByteArray SimKx810Mouse::macroBlock(int address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_macros.value(address);
}

// Brings the block to exactly kBlockSize, padding with zeros or cutting the end; an address that
// isMacroAddress rejects changes nothing.
void SimKx810Mouse::setMacroBlock(int address, const QByteArray& block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (isMacroAddress(address))
        m_macros[address] = block.leftJustified(kBlockSize, '\0', true);
}

QByteArray SimKx810Mouse::picture() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_picture;
}

void SimKx810Mouse::setPicture(const QByteArray& picture)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_picture = picture.leftJustified(kBlockSize, '\0', true);
}

QJsonObject SimKx810Mouse::memoryState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonObject macros;
    // The keys are the addresses in decimal, as restoreMemoryState looks them up. It asks for
    // every macro address, so a block missing here makes the whole state unacceptable there.
    for (auto it = m_macros.constBegin(); it != m_macros.constEnd(); ++it)
        macros.insert(QString::number(it.key()), SimStateFile::bytesValue(it.value()));
    QJsonObject state;
    state.insert(QStringLiteral("profile"), SimStateFile::bytesValue(m_image));
    state.insert(QStringLiteral("macros"), macros);
    state.insert(QStringLiteral("picture"), SimStateFile::bytesValue(m_picture));
    return state;
}

// Reads everything into locals first and assigns under the lock only at the end, so a state
// refused halfway leaves the memory as it was.
bool SimKx810Mouse::restoreMemoryState(const QJsonObject& state, QString* why)
{
    QByteArray image;
    QByteArray picture;
    QJsonObject macroState;
    if (!SimStateFile::readBytes(state, QStringLiteral("profile"), kImageSize, &image, why) ||
        !SimStateFile::readBytes(state, QStringLiteral("picture"), kBlockSize, &picture, why) ||
        !SimStateFile::readObject(state, QStringLiteral("macros"), &macroState, why))
        return false;
    QMap<int, QByteArray> macros;
    // Goes by the valid addresses, not by the keys in the object: a missing or wrongly sized block
    // refuses the state, and keys of other addresses are ignored.
    for (int address = kFirstMacroAddress; address <= kLastMacroAddress;
         address += kMacroAddressStep) {
        QByteArray block;
        if (!SimStateFile::readBytes(macroState, QString::number(address), kBlockSize, &block, why))
            return false;
        macros.insert(address, block);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_image = image;
    m_picture = picture;
    m_macros = macros;
    return true;
}

QString SimKx810Mouse::kindName() const
{
    // Only the product id decides, so a mouse made with the KX530's id under another entry name
    // still calls itself kx530.
    return productId() == kKx530ProductId ? QStringLiteral("kx530") : QStringLiteral("kx810");
}

bool SimKx810Mouse::takeEntryWord(const QString& word)
{
    if (word.compare(QLatin1String("ready"), Qt::CaseInsensitive) != 0)
        return false;
    // With no busy polls, an accepted write shows its final status at the first status command.
    setBusyPollsPerWrite(0);
    return true;
}

// Applies to later writes; a write already counting down keeps its count in m_busyLeft.
void SimKx810Mouse::setBusyPollsPerWrite(int polls)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busyPollsPerWrite = polls;
}

QList<QByteArray> SimKx810Mouse::receivedCommands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void SimKx810Mouse::clearReceivedCommands()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
}

// Does not lock here: receivedCommands takes m_mutex, and a std::mutex must not be locked twice by
// one thread.
QList<int> SimKx810Mouse::receivedCommandCodes() const
{
    QList<int> codes;
    for (const QByteArray& command : receivedCommands())
        codes << simByteAt(command, 0);
    return codes;
}

// Recognizable non-zero filler made from the low five bits of the index: 2 gives 0xA2, 7 gives
// 0xA7, and 33 wraps round to 0xA1.
BYTE SimKx810Mouse::fillerByte(int index)
{
    return BYTE(0xA0 | (index & 0x1F));
}

SimKx810Mouse::Channel SimKx810Mouse::channelOf(int collection) const
{
    if (collection < 0 || collection >= collections().size())
        return NoChannel;
    const HidTopLevelCollection& c = collections()[collection];
    if (c.usagePage != 0xFF00 || c.usage != 0x0001)
        return NoChannel;
    // Both channels have the same usage page and usage, so only the feature report length tells
    // them apart.
    if (c.featureReportLength == kShortLength)
        return ShortChannel;
    return c.featureReportLength == kLongLength ? LongChannel : NoChannel;
}

bool SimKx810Mouse::isMacroAddress(int address)
{
    return address >= kFirstMacroAddress && address <= kLastMacroAddress &&
           (address - kFirstMacroAddress) % kMacroAddressStep == 0;
}

// The result is also the index into m_status and m_busyLeft; -1 means the code is no write.
int SimKx810Mouse::writeKindOf(int code)
{
    switch (code) {
    case 0x03:
        return ProfileWrite;
    case 0x04:
        return MacroWrite;
    case 0x05:
        return PictureWrite;
    default:
        return -1;
    }
}

// Only the macro read (0x84) and the macro write (0x04) carry an address, in the byte after the
// code; -1 stands for no address. The payload must come without its report id.
qint64 SimKx810Mouse::faultAddress(const QByteArray& payload)
{
    const BYTE code = simByteAt(payload, 0);
    return (code == 0x84 || code == 0x04) ? qint64(simByteAt(payload, 1)) : -1;
}

HidError SimKx810Mouse::onSetFeature(int collection, const QByteArray& report)
{
    const Channel channel = channelOf(collection);
    if (channel == NoChannel)
        return HidError::IoError;
    const BYTE wantedId = channel == ShortChannel ? kShortReportId : kLongReportId;
    if (simByteAt(report, 0) != wantedId)
        return HidError::IoError;
    // Drops the report id, so from here on byte 0 is the command code.
    return acceptLocked(channel, report.mid(1));
}

// Answers are fetched on the long channel although their commands go out on the short one. Reading
// does not use up m_reply: a second read without a new command gives the same bytes, and a busy
// count moves only when a status command is sent.
HidError SimKx810Mouse::onGetFeature(int collection, QByteArray& report)
{
    if (channelOf(collection) != LongChannel || simByteAt(report, 0) != kLongReportId)
        return HidError::IoError;
    // The last short-channel command, whose answer is being fetched; writes on the long channel do
    // not change it.
    const int code = simByteAt(m_lastCommand, 0);
    const HidError transport =
        takeTransportFault(SimFault::Hits::Read, code, faultAddress(m_lastCommand), 1);
    if (transport != HidError::None)
        return transport;
    SimFault wrong(SimFault::WrongAnswer);
    // The status built here passes false, so a wrong answer does not use up a busy poll.
    if (takeFault(SimFault::WrongAnswer, code, faultAddress(m_lastCommand), 1, &wrong)) {
        // Another command's answer: the status's, or for the status the
        // profile's. A data answer's header runs to its data (byte 8).
        const QByteArray other =
            code == 0x82 ? dataReply(0x83, QByteArray(), m_image) : statusReply(false);
        report = wrong.wrongAnswer(m_reply, other, code == 0x82 ? 2 : 8);
        return HidError::None;
    }
    report = m_reply;
    return HidError::None;
}

// A transport fault comes first, so a report that fails that way is neither recorded in m_received
// nor carried out.
HidError SimKx810Mouse::acceptLocked(Channel channel, const QByteArray& payload)
{
    const int code = simByteAt(payload, 0);
    const qint64 address = faultAddress(payload);
    const HidError transport = takeTransportFault(SimFault::Hits::Write, code, address, 1);
    if (transport != HidError::None)
        return transport;
    m_received << payload;
    if (channel == LongChannel) {
        // A stale fault on a write skips the storing but still goes through the status, so the
        // write can look done while the memory keeps its old content.
        acceptWrite(payload, !takeFault(SimFault::Stale, code, address, 1));
        return HidError::None;
    }
    // The reply is prepared now and fetched later by onGetFeature. The old one is saved before it
    // is replaced, since a stale fault repeats it. With any of the three faults answerShortCommand
    // is not run, so a faulted status command counts down no busy poll.
    m_lastCommand = payload;
    m_previousReply = m_reply;
    if (takeFault(SimFault::Refuse, code, address, 1)) {
        m_reply = statusReply(false);
        // Byte 7 is the refusal flag of a status reply, set here whatever the last write came to.
        m_reply[7] = char(1);
    } else if (takeFault(SimFault::NoAnswer, code, address, 1)) {
        m_reply = emptyReply();
    } else if (takeFault(SimFault::Stale, code, address, 1)) {
        m_reply = m_previousReply;
    } else {
        m_reply = answerShortCommand(payload);
    }
    return HidError::None;
}

QByteArray SimKx810Mouse::answerShortCommand(const QByteArray& command)
{
    switch (simByteAt(command, 0)) {
    case 0x82:
        return statusReply(true);
    case 0x83:
        return dataReply(0x83, QByteArray(), m_image);
    case 0x84: {
        const int address = simByteAt(command, 1);
        // An address outside the macro range or off its step is answered with the empty reply, not
        // with an error of the transfer.
        if (!isMacroAddress(address) || simByteAt(command, 2) != 0)
            return emptyReply();
        // Two bytes, the address and a zero, which take the place of the filler in bytes 2 and 3
        // of the reply.
        QByteArray header(2, 0);
        header[0] = char(address);
        return dataReply(0x84, header, m_macros.value(address));
    }
    case 0x85:
        if (simByteAt(command, 1) != 0x80)
            return emptyReply();
        return dataReply(0x85, QByteArray(1, char(0x80)), m_picture);
    default:
        return emptyReply();
    }
}

// Stores first and reports afterwards: the new data is in memory at once, and the busy count only
// delays the status the host sees. A code that is no write leaves the status untouched.
void SimKx810Mouse::acceptWrite(const QByteArray& write, bool store)
{
    const int code = simByteAt(write, 0);
    const int kind = writeKindOf(code);
    if (kind < 0)
        return;
    SimFault busy(SimFault::Busy);
    // The order matters: a refuse fault ends the expression before storeWrite runs, so a write
    // refused that way changes nothing. With store false nothing is stored, yet the write is not
    // refused.
    const bool refused = takeFault(SimFault::Refuse, code, faultAddress(write), 1) ||
                         (store && !storeWrite(kind, write));
    m_lastWriteRefused = refused;
    m_status[kind] = refused ? StatusRefused : StatusDone;
    m_busyLeft[kind] = refused ? 0 : m_busyPollsPerWrite;
    // Replaces the usual count with the fault's own, for accepted writes only; a refused one shows
    // its result without a busy phase.
    if (!refused && takeFault(SimFault::Busy, code, faultAddress(write), 1, &busy))
        m_busyLeft[kind] = busy.busyPolls();
}

bool SimKx810Mouse::storeWrite(int kind, const QByteArray& write)
{
    // The payload has lost its report id, so its data at byte 7 was byte 8 of the report, the same
    // place as in a data reply.
    constexpr int kHeader = 7;
    const QByteArray body = write.mid(kHeader);
    switch (kind) {
    case ProfileWrite: {
        if (simByteAt(write, 1) != 0 || simByteAt(write, 2) != 0 || simByteAt(write, 3) != 0x02)
            return false;
        // Works on a copy: the write covers only the first kWrittenBytes, the rest of the image is
        // kept, and m_image changes only if the merged result is acceptable.
        QByteArray image = m_image;
        image.replace(0, kWrittenBytes, body.left(kWrittenBytes));
        if (!profileAcceptable(image))
            return false;
        m_image = image;
        return true;
    }
    case MacroWrite: {
        const int address = simByteAt(write, 1);
        if (!isMacroAddress(address) || simByteAt(write, 2) != 0 || simByteAt(write, 3) != 0x04)
            return false;
        m_macros[address] = body.left(kBlockSize);
        return true;
    }
    case PictureWrite:
        if (simByteAt(write, 1) != 0x80 || simByteAt(write, 2) != 0 || simByteAt(write, 3) != 0x04)
            return false;
        m_picture = body.left(kBlockSize);
        return true;
    default:
        return false;
    }
}

// Bytes 2 to 4 hold one status for each kind of write. With a count of 2, two polls show busy (2
// to 1, 1 to 0) and the third shows the stored status. One poll counts down every kind that is
// busy; callers that only need the bytes pass false.
QByteArray SimKx810Mouse::statusReply(bool countsAsPoll)
{
    QByteArray r(kLongLength, 0);
    r[0] = char(kLongReportId);
    r[1] = char(0x82);
    for (int kind = 0; kind < 3; ++kind) {
        if (m_busyLeft[kind] > 0) {
            if (countsAsPoll)
                --m_busyLeft[kind];
            r[2 + kind] = char(StatusBusy);
        } else {
            r[2 + kind] = char(m_status[kind]);
        }
    }
    // Tells of the latest write of any kind: a later accepted write clears it, while the refused
    // kind keeps its own status until it is written again.
    r[7] = char(m_lastWriteRefused ? 1 : 0);
    return r;
}

QByteArray SimKx810Mouse::dataReply(BYTE command, const QByteArray& header,
                                    const QByteArray& bytes) const
{
    constexpr int kDataStart = 8;
    QByteArray r(kLongLength, 0);
    r[0] = char(kLongReportId);
    r[1] = char(command);
    // Fills bytes 2 to 7 before the header goes over them: a macro reply's header covers 2 and 3,
    // leaving 0xA4 to 0xA7 in bytes 4 to 7.
    for (int i = 2; i < kDataStart; ++i)
        r[i] = char(fillerByte(i));
    r.replace(2, header.size(), header);
    // Replaces as many bytes as it inserts, so the report stays kLongLength long; data beyond the
    // room is cut, and shorter data leaves zeros after it.
    r.replace(kDataStart, qMin<int>(bytes.size(), kLongLength - kDataStart),
              bytes.left(kLongLength - kDataStart));
    return r;
}

// Only the report id is set; the zero in byte 1, where other replies repeat the command code,
// marks it as no answer to any command.
QByteArray SimKx810Mouse::emptyReply() const
{
    QByteArray r(kLongLength, 0);
    r[0] = char(kLongReportId);
    return r;
}
