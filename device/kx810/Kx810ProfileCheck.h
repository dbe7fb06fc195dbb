#pragma once
// The two checks of a KX810-family profile image (1024 bytes; bytes 0..503
// travel between the mouse and the program):
//
//   model check  Every mouse of the family keeps a pair of check bytes at image
//                bytes 476 and 477, chosen at the factory so that the 16-bit
//                check value of its factory area (bytes 1..241) comes out as
//                the pair that belongs to its model. A profile whose value
//                does not give its model's pair belongs to another model (or
//                is no profile at all), and must not be written back.
//   trailer      A 16-bit sum over the settings record (bytes 242..475) kept
//                little-endian at bytes 479 and 480; the mouse refuses a
//                profile whose trailer does not match.
//
// The driver checks what it reads and stamps what it writes with these
// functions; the simulated mouse computes the firmware's checks with code of
// its own, so that a mistake in one of them fails a test.
#include "WinTypes.h"

#include <QtGlobal>

class Kx810ProfileCheck
{
public:
    static constexpr int kImageSize = 1024;
    static constexpr int kExchangedSize = 504;  // image bytes a profile write carries
    static constexpr int kFactoryAreaFirst = 1; // byte 0 is the active profile number
    static constexpr int kFactoryAreaEnd = 242;
    static constexpr int kRecordFirst = 242;
    static constexpr int kRecordEnd = 476;
    static constexpr int kCheckByteA = 476;
    static constexpr int kCheckByteB = 477;
    static constexpr int kTrailerGap = 478; // always 0
    static constexpr int kTrailerLow = 479;
    static constexpr int kTrailerHigh = 480;

    // The check value of the factory area with the given check bytes, as the
    // model of mouseType computes it.
    static quint16 modelCheckValue(const BYTE* image, BYTE checkA, BYTE checkB, int mouseType);
    // The pair the check value must give for a mouse of this type.
    static quint16 expectedModelPair(int mouseType);
    static bool modelMatches(const BYTE* image, BYTE checkA, BYTE checkB, int mouseType);
    // The check bytes a mouse of this type stores for its factory area.
    static void checkBytesFor(const BYTE* image, int mouseType, BYTE* checkA, BYTE* checkB);

    // Sum of the record's bytes at odd positions plus three times the sum
    // at even positions, in 16 bits.
    static quint16 trailer(const BYTE* image);
    static bool trailerMatches(const BYTE* image);
    // Writes the check bytes, the zero gap and the trailer into the image.
    static void stamp(BYTE* image, BYTE checkA, BYTE checkB);

private:
    // The model whose check also counts this factory byte a second time.
    static constexpr int kModelWithExtraByte = 3;
    static constexpr int kExtraByte = 1;
};
