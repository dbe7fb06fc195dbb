#pragma once
// The simulated bus (SimHidBus) as a HID backend: one entry per collection of
// every plugged-in simulated device, with paths "sim:<bus number>&VID_...".
#include "HidBackend.h"

class SimHidBackend : public HidBackend
{
public:
    QString name() const override { return QStringLiteral("sim"); }
    QList<HidDeviceInfo> enumerate() override;
    // The bus's generation, which every plugging in or out changes: a
    // device never changes what it reports.
    QByteArray fingerprint() override;
    std::unique_ptr<HidChangeSource> watchChanges() override;
    std::unique_ptr<HidConnection> connect(const HidDeviceInfo& info, HidAccess access,
                                           HidError* error) override;
};
