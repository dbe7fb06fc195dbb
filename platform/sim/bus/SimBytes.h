#pragma once
// Reading the bytes of a command or report a simulated device was sent.

#include "WinTypes.h"

#include <QByteArray>

// The byte at a position, 0 past the end (a short command reads as zeros).
inline BYTE simByteAt(const QByteArray& bytes, int index)
{
    return index >= 0 && index < bytes.size() ? BYTE(bytes[index]) : BYTE(0);
}
