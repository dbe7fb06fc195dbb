/*
 * Lets each profile through unchecked and unstamped, whatever its trailer holds.
 */
#include "USBDriver_KX530.h"

USBDriver_KX530::USBDriver_KX530(QObject* parent) : USBDriver_810(parent) {}

bool USBDriver_KX530::CheckProfileCrc(BYTE*)
{
    return true;
}
