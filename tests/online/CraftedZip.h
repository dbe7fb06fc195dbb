#pragma once
// Zip archives laid out byte by byte, so that a test can give an entry any
// declared size (zip64 sizes beyond 4 GiB included) whatever it really holds.
#include <QByteArray>
#include <QList>
#include <zlib.h>

struct CraftedZipEntry
{
    QByteArray name;     // a folder's ends in "/"
    QByteArray bytes;    // what the entry really holds
    quint64 declaredSize = kRealSize;
    static constexpr quint64 kRealSize = ~quint64(0) - 1;
};

namespace CraftedZip {

inline void putLittleEndian(QByteArray* out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->append(char((value >> (8 * i)) & 0xff));
}

// The bytes as a raw deflate stream, as zip entries of method 8 hold them.
inline QByteArray rawDeflate(const QByteArray& bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A whole archive of the entries, deflated, in their order. A declared size
// from 4 GiB up goes into a zip64 extra field, as zip tools write it.
inline QByteArray archiveOf(const QList<CraftedZipEntry>& entries)
{
    constexpr quint64 kZip64Marker = 0xffffffffu;
    QByteArray archive;
    QByteArray central;
    for (const CraftedZipEntry& entry : entries) {
        const QByteArray data = rawDeflate(entry.bytes);
        const quint64 declared = entry.declaredSize == CraftedZipEntry::kRealSize
                                     ? quint64(entry.bytes.size())
                                     : entry.declaredSize;
        const bool zip64 = declared >= kZip64Marker;
        QByteArray extra;
        if (zip64) {
            putLittleEndian(&extra, 0x0001, 2);
            putLittleEndian(&extra, 16, 2);
            putLittleEndian(&extra, declared, 8);
            putLittleEndian(&extra, quint64(data.size()), 8);
        }
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.constData()), uInt(entry.bytes.size())));
        QByteArray common; // from "version needed" to the extra field's length
        putLittleEndian(&common, zip64 ? 45 : 20, 2);
        putLittleEndian(&common, 0, 2); // flags
        putLittleEndian(&common, 8, 2); // deflated
        putLittleEndian(&common, 0, 4); // time and date
        putLittleEndian(&common, crc, 4);
        putLittleEndian(&common, zip64 ? kZip64Marker : quint64(data.size()), 4);
        putLittleEndian(&common, zip64 ? kZip64Marker : declared, 4);
        putLittleEndian(&common, quint64(entry.name.size()), 2);
        putLittleEndian(&common, quint64(extra.size()), 2);

        const quint64 offset = quint64(archive.size());
        putLittleEndian(&archive, 0x04034b50, 4);
        archive += common + entry.name + extra + data;

        putLittleEndian(&central, 0x02014b50, 4);
        putLittleEndian(&central, 0x031e, 2); // made on unix
        central += common;
        putLittleEndian(&central, 0, 2); // comment
        putLittleEndian(&central, 0, 2); // disk
        putLittleEndian(&central, 0, 2); // internal attributes
        const quint64 mode = entry.name.endsWith('/') ? 040755 : 0100644;
        putLittleEndian(&central, mode << 16, 4);
        putLittleEndian(&central, offset, 4);
        central += entry.name + extra;
    }
    const quint64 centralOffset = quint64(archive.size());
    archive += central;
    putLittleEndian(&archive, 0x06054b50, 4);
    putLittleEndian(&archive, 0, 4); // disks
    putLittleEndian(&archive, quint64(entries.size()), 2);
    putLittleEndian(&archive, quint64(entries.size()), 2);
    putLittleEndian(&archive, quint64(central.size()), 4);
    putLittleEndian(&archive, centralOffset, 4);
    putLittleEndian(&archive, 0, 2);
    return archive;
}

} // namespace CraftedZip
