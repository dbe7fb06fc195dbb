#pragma once
// The KX530 (type 13): the KX810-family protocol without the profile checks;
// its profile goes back to the mouse with bytes 476..480 as they were read.
#include "USBDriver_810.h"

class USBDriver_KX530 : public USBDriver_810
{
    Q_OBJECT
public:
    explicit USBDriver_KX530(QObject* parent = nullptr);

    [[nodiscard]] bool CheckProfileCrc(BYTE* profile) override;
};
