#pragma once
// The firmware image file handed to the in-program update of the KX860
// family ("Nuc123.bin" in the model's update folder).
#include <QString>
#include <QtGlobal>

// The largest image the transfer takes: the mouse's application flash.
constexpr qint64 kFirmwareImageMaxBytes = 0x20000;

// A regular file of 1 .. kFirmwareImageMaxBytes bytes; anything else is not
// handed to the transfer.
bool isFlashableFirmwareFile(const QString& path);
