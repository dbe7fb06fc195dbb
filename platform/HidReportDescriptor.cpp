/*
 * Walks the items of a HID report descriptor once, from start to end, and sums the bits of every
 * report by kind and id for each outermost collection. Global items change a state that lasts
 * until it is changed again, local usages last until the next main item, and main items either
 * open or close a collection or add bits to the current one. When the outermost collection closes,
 * the sums are turned into byte lengths and id lists.
 */
#include "HidReportDescriptor.h"

#include <QVector>

namespace {
// Item tags of the HID specification (prefix byte >> 4), by item type.
enum MainTag
{
    TagInput = 0x8,
    TagOutput = 0x9,
    TagCollection = 0xA,
    TagFeature = 0xB,
    TagEndCollection = 0xC
};
enum GlobalTag
{
    TagUsagePage = 0x0,
    TagReportSize = 0x7,
    TagReportId = 0x8,
    TagReportCount = 0x9,
    TagPush = 0xA,
    TagPop = 0xB
};
enum LocalTag
{
    TagUsage = 0x0
};
enum ItemType
{
    TypeMain = 0,
    TypeGlobal = 1,
    TypeLocal = 2
};

// Push and Pop save and restore this state whole. It is not reset between collections, so a later
// collection inherits the page, size, count and id last set.
struct GlobalState
{
    quint32 usagePage = 0;
    quint32 reportSize = 0;
    quint32 reportCount = 0;
    // Stays 0 until a Report ID item comes, so 0 marks reports that carry no id.
    int reportId = 0;
};

// Item data is little-endian: the bytes 00 FF give 0x00 | 0xFF << 8 = 0xFF00. The caller has
// checked that size bytes are there; size 0 gives 0.
quint32 itemValue(const QByteArray& d, int at, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i)
        v |= quint32(quint8(d[at + i])) << (8 * i);
    return v;
}

// Rounds the longest report up to whole bytes and adds one for the id: 12 bits give 2 + 1 = 3. The
// extra byte is counted for reports without an id as well, since buffers start with it either way.
// No report of the kind gives 0.
USHORT lengthWithId(const QMap<int, quint32>& bitsById)
{
    quint32 longest = 0;
    for (quint32 bits : bitsById)
        longest = qMax(longest, (bits + 7) / 8);
    return bitsById.isEmpty() ? 0 : USHORT(longest + 1);
}

QList<BYTE> idsOf(const QMap<int, quint32>& bitsById)
{
    QList<BYTE> ids;
    // QMap iterates by key, so the ids come out ascending and without duplicates.
    for (auto it = bitsById.begin(); it != bitsById.end(); ++it)
        ids << BYTE(it.key());
    return ids;
}
} // namespace

void HidReportDescriptor::addMainItem(Accumulator& acc, ReportKind kind, int reportId, quint32 bits)
{
    // A report may be spread over several main items with the same id, hence the sum. operator[]
    // starts a new id at 0.
    acc.bits[kind][reportId] += bits;
}

HidTopLevelCollection HidReportDescriptor::finish(const Accumulator& acc)
{
    HidTopLevelCollection c = acc.collection;
    c.inputReportLength = lengthWithId(acc.bits[Input]);
    c.outputReportLength = lengthWithId(acc.bits[Output]);
    c.featureReportLength = lengthWithId(acc.bits[Feature]);
    c.inputReportIds = idsOf(acc.bits[Input]);
    c.outputReportIds = idsOf(acc.bits[Output]);
    c.featureReportIds = idsOf(acc.bits[Feature]);
    return c;
}

QList<HidTopLevelCollection> HidReportDescriptor::topLevelCollections(const QByteArray& d)
{
    QList<HidTopLevelCollection> result;
    GlobalState global;
    QVector<GlobalState> stack;
    QList<quint32> usages; // local usages since the last main item
    Accumulator current;
    int depth = 0;

    int at = 0;
    while (at < d.size()) {
        const quint8 prefix = quint8(d[at]);
        // A long item has a prefix, a size byte and a tag byte before its data: a size of 5 moves
        // on by 8 bytes.
        if (prefix == 0xFE) { // long item: skip it whole
            if (at + 1 >= d.size())
                break;
            at += 3 + quint8(d[at + 1]);
            continue;
        }
        // The two size bits count 0, 1 or 2 bytes, but 3 stands for 4 bytes.
        const int size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        // An item cut off by the end stops the walk; a collection still open at that point is not
        // returned.
        if (at + 1 + size > d.size())
            break;
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        const quint32 value = itemValue(d, at + 1, size);
        at += 1 + size;

        if (type == TypeGlobal) {
            switch (tag) {
            case TagUsagePage:
                global.usagePage = value;
                break;
            case TagReportSize:
                global.reportSize = value;
                break;
            case TagReportCount:
                global.reportCount = value;
                break;
            case TagReportId:
                global.reportId = int(value & 0xFF);
                break;
            case TagPush:
                stack.push_back(global);
                break;
            case TagPop:
                // A Pop without a matching Push leaves the state as it is.
                if (!stack.isEmpty())
                    global = stack.takeLast();
                break;
            default:
                break;
            }
        } else if (type == TypeLocal) {
            // A 4-byte usage brings its own page in the upper half; a shorter one takes the page
            // in force now: page 0xFF00 and usage 1 give 0xFF000001.
            if (tag == TagUsage)
                usages << (size == 4 ? value : (global.usagePage << 16) | value);
        } else if (type == TypeMain) {
            // Size is the bits per field and count the number of fields: 8 and 32 give 256 bits,
            // or 32 bytes.
            const quint32 bits = global.reportSize * global.reportCount;
            if (tag == TagCollection) {
                // Only the outermost collection starts a new entry; reports inside nested ones are
                // added to it. The first usage before it names it, or 0:0 when there is none.
                if (depth == 0) {
                    current = Accumulator();
                    const quint32 usage = usages.isEmpty() ? 0 : usages.first();
                    current.collection.usagePage = USHORT(usage >> 16);
                    current.collection.usage = USHORT(usage & 0xFFFF);
                }
                ++depth;
            } else if (tag == TagEndCollection) {
                // The depth test ignores an End Collection that closes nothing, which would
                // otherwise make depth negative.
                if (depth > 0 && --depth == 0)
                    result << finish(current);
            } else if (depth > 0 && tag == TagInput) {
                addMainItem(current, Input, global.reportId, bits);
            } else if (depth > 0 && tag == TagOutput) {
                addMainItem(current, Output, global.reportId, bits);
            } else if (depth > 0 && tag == TagFeature) {
                addMainItem(current, Feature, global.reportId, bits);
            }
            // Every main item uses up the local usages, so those of a field cannot name a later
            // collection.
            usages.clear();
        }
    }
    return result;
}
