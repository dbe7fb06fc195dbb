/*
 * Tests a path by file kind and size, not content.
 */
#include "FirmwareFile.h"

#include <QFileInfo>

bool isFlashableFirmwareFile(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.size() > 0 && file.size() <= kFirmwareImageMaxBytes;
}
