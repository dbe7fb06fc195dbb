/*
 * Converts a configuration image to and from the byte form of the text configuration files. Both
 * directions walk the length table and the macro data in step: each non-zero length moves the read
 * or write position by exactly that many bytes, so a length and its data must agree or all later
 * blocks shift.
 */
#include "Kx860OldConfigFile.h"

#include "ProgramLog.h"

#include <QDebug>
#include <QtEndian>
#include <cstring>

namespace {
constexpr int kLengthsOffset = 128;
}

// With a 4-byte header and 3-byte events, 10 passes (two events) and 11 does not.
bool Kx860OldConfigFile::isWholeMacro(qint64 length)
{
    return length >= MacroData_Talvo::kHeaderSize && length <= MacroData_Talvo::kBlockSize &&
           (length - MacroData_Talvo::kHeaderSize) % MacroData_Talvo::kEventSize == 0;
}

QByteArray Kx860OldConfigFile::fromImage(const TalvoConfigImage& image)
{
    QByteArray head(kHeadSize, '\0');
    std::memcpy(head.data(), image.recordBytes(), kLengthsOffset);
    QByteArray blocks;
    for (int i = 0; i < TalvoConfigImage::kMacroBlocks; ++i) {
        const qint64 length = qint64(image.macroLengths[i]);
        const bool kept = isWholeMacro(length);
        qToLittleEndian<quint32>(kept ? quint32(length) : 0u, head.data() + kLengthsOffset + 4 * i);
        // Bytes are added only where a non-zero length was written above. If block 0 is 10 bytes
        // long, the next kept block starts at 184 + 10 = 194.
        if (kept)
            blocks.append(reinterpret_cast<const char*>(image.macroBlocks[i].bytes), int(length));
    }
    qCDebug(programLog) << "MOUSE DATA LEN:" << kHeadSize << 128;
    return head + blocks;
}

bool Kx860OldConfigFile::toImage(const QByteArray& bytes, TalvoConfigImage& image, QString* reason)
{
    image.clear();
    if (bytes.size() < kHeadSize) {
        *reason = QStringLiteral("shorter than its %1-byte head").arg(kHeadSize);
        return false;
    }
    // Only the record's 128 bytes are taken here; the length table that follows is decoded entry
    // by entry.
    std::memcpy(image.recordBytes(), bytes.constData(), kLengthsOffset);
    qint64 at = kHeadSize;
    for (int i = 0; i < TalvoConfigImage::kMacroBlocks; ++i) {
        const quint32 length =
            qFromLittleEndian<quint32>(bytes.constData() + kLengthsOffset + 4 * i);
        const qint64 left = bytes.size() - at;
        qCDebug(programLog) << "len macro:" << i << length << left;
        if (length == 0)
            continue;
        if (length > quint32(MacroData_Talvo::kBlockSize)) {
            *reason = QStringLiteral("macro %1 claims %2 bytes").arg(i).arg(length);
            return false;
        }
        // In a file of 190 bytes, 6 are left after the head, so a first length of 10 is refused
        // here, before any copy.
        if (qint64(length) > left) {
            *reason = QStringLiteral("macro %1 is cut short").arg(i);
            return false;
        }
        MacroData_Talvo& block = image.macroBlocks[i];
        // The header goes in first because macroSize() reads the block's own length from it; the
        // events follow only if that length and the table's are both whole macros. The minimum
        // covers table lengths of 1 to 3.
        const int header = int(qMin<quint32>(length, MacroData_Talvo::kHeaderSize));
        std::memcpy(block.bytes, bytes.constData() + at, size_t(header));
        if (isWholeMacro(block.macroSize()) && isWholeMacro(length))
            std::memcpy(block.bytes, bytes.constData() + at, length);
        image.macroLengths[i] = DWORD(block.macroSize());
        // The position moves by the table's length, not by the block's own, since the table says
        // where the next block starts.
        at += length;
    }
    qCDebug(programLog) << "end getLocalGunShootProfileByConfigureNumber";
    return true;
}
