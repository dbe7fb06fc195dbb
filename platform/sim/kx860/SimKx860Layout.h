#pragma once
// The two input-report layouts a simulated KX860-family mouse or receiver can
// present on its vendor collection (usage page 0xFF00, usage 0x0E):
//
//   numbered    (the default) every report of the device carries a report
//               id: 0xBA for the vendor collection's 32-byte input and output
//               reports, 1 for the pointer collection's. An input report is
//               [0xBA, status, reply...], as a real mouse that numbers its
//               output reports must send it.
//   unnumbered  no report ids: an input report is [status, reply...].
//
// Output reports are [0xBA, target, command...] in both. The layout of a
// device is chosen in QZR07_SIM_DEVICES ("kx860:unnumbered",
// "kx860-receiver:180f:numbered"); an entry that is only a layout word
// ("unnumbered") sets the layout of every device that names none, including
// those that tests create.
#include <QByteArray>
#include <QString>

enum class SimKx860InputLayout
{
    Numbered,
    Unnumbered
};

class SimKx860Layout
{
public:
    // The layout of devices that name none: the last layout word of
    // QZR07_SIM_DEVICES, else numbered.
    static SimKx860InputLayout defaultLayout();
    // "numbered" or "unnumbered" (case ignored).
    static bool fromWord(const QString& word, SimKx860InputLayout* layout);
    static QString word(SimKx860InputLayout layout);

    // The device's report descriptor: the pointer collection, then the
    // vendor collection (index 1).
    static QByteArray reportDescriptor(SimKx860InputLayout layout);
    // The input report that carries a 32-byte reply ([status, ...]).
    static QByteArray inputReport(SimKx860InputLayout layout, const QByteArray& reply);
};
