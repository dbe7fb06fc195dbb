/*
 * Computes and compares the sums that tie a profile image to a mouse model and to its settings
 * record. modelMatches and checkBytesFor rest on modelCheckValue, while stamp and trailerMatches
 * rest on trailer, so each sum has one formula here. Results wrap at 16 bits, and the caller
 * supplies an image that reaches at least byte 480 for the trailer functions.
 */
#include "Kx810ProfileCheck.h"

namespace {
struct ModelPair
{
    int mouseType;
    quint16 pair;
};

// One pair per model; types 4 and 18 share one, every type not listed has
// the last one.
const ModelPair kModelPairs[] = {
    {2, 0x5A21}, {3, 0x8103}, {5, 0x5A25}, {15, 0x8115}, {16, 0x5A26}, {4, 0x4104}, {18, 0x4104},
};
constexpr quint16 kOtherModelsPair = 0x5300;

quint16 factoryAreaSum(const BYTE* image)
{
    quint16 sum = 0;
    for (int i = Kx810ProfileCheck::kFactoryAreaFirst; i < Kx810ProfileCheck::kFactoryAreaEnd; ++i)
        sum = quint16(sum + image[i]);
    return sum;
}
} // namespace

quint16 Kx810ProfileCheck::modelCheckValue(const BYTE* image, BYTE checkA, BYTE checkB,
                                           int mouseType)
{
    quint16 value = quint16(factoryAreaSum(image) + (quint16(checkA) << 8 | checkB));
    if (mouseType == kModelWithExtraByte)
        value = quint16(value + image[kExtraByte]);
    return value;
}

quint16 Kx810ProfileCheck::expectedModelPair(int mouseType)
{
    for (const ModelPair& row : kModelPairs) {
        if (row.mouseType == mouseType)
            return row.pair;
    }
    return kOtherModelsPair;
}

bool Kx810ProfileCheck::modelMatches(const BYTE* image, BYTE checkA, BYTE checkB, int mouseType)
{
    return modelCheckValue(image, checkA, checkB, mouseType) == expectedModelPair(mouseType);
}

void Kx810ProfileCheck::checkBytesFor(const BYTE* image, int mouseType, BYTE* checkA, BYTE* checkB)
{
    // Solves the check for the two bytes: with both at 0, an expected pair of 0x5A21 and a sum of
    // 0x1234 leave 0x47ED, so checkA is 0x47 and checkB 0xED. A sum above the pair wraps round and
    // still works.
    const quint16 without = modelCheckValue(image, 0, 0, mouseType);
    const quint16 bytes = quint16(expectedModelPair(mouseType) - without);
    *checkA = BYTE(bytes >> 8);
    *checkB = BYTE(bytes & 0xFF);
}

quint16 Kx810ProfileCheck::trailer(const BYTE* image)
{
    quint16 odd = 0;
    quint16 even = 0;
    for (int i = kRecordFirst; i < kRecordEnd; ++i) {
        // Parity is that of the image index: the first record byte, 242, is even and so weighs
        // three times.
        if (i % 2)
            odd = quint16(odd + image[i]);
        else
            even = quint16(even + image[i]);
    }
    return quint16(odd + 3 * even);
}

bool Kx810ProfileCheck::trailerMatches(const BYTE* image)
{
    const quint16 stored = quint16(image[kTrailerLow] | image[kTrailerHigh] << 8);
    return image[kTrailerGap] == 0 && stored == trailer(image);
}

void Kx810ProfileCheck::stamp(BYTE* image, BYTE checkA, BYTE checkB)
{
    image[kCheckByteA] = checkA;
    image[kCheckByteB] = checkB;
    image[kTrailerGap] = 0;
    // Summed over the record as it stands, so a record byte changed after this makes the trailer
    // stale. The check bytes lie outside the summed range.
    const quint16 sum = trailer(image);
    image[kTrailerLow] = BYTE(sum & 0xFF);
    image[kTrailerHigh] = BYTE(sum >> 8);
}
