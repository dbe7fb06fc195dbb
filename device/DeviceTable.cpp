#include "DeviceTable.h"

namespace {
QString idString(USHORT productId)
{
    return QStringLiteral("VID_3F7C&PID_%1").arg(productId, 4, 16, QLatin1Char('0'));
}

// A KX860-family model: its mouse on the cable and its receiver, both rows.
void addKx860Model(QList<DeviceTableRow>& rows, USHORT receiver, USHORT mouse, int mouseType)
{
    rows << DeviceTableRow{receiver, mouseType,       DeviceFamily::Kx860,
                           true,     idString(mouse), idString(receiver)};
    rows << DeviceTableRow{mouse, mouseType,       DeviceFamily::Kx860,
                           false, idString(mouse), idString(receiver)};
}

void addWiredModel(QList<DeviceTableRow>& rows, USHORT mouse, int mouseType, DeviceFamily family)
{
    rows << DeviceTableRow{mouse, mouseType, family, false, QString(), QString()};
}

QList<DeviceTableRow> buildRows()
{
    QList<DeviceTableRow> rows;
    struct Kx860Model
    {
        USHORT receiver;
        USHORT mouse;
        int mouseType;
    };
    const Kx860Model kx860Models[] = {
        {0x1804, 0x4130, 11}, {0x180a, 0x4137, 9},  {0x180b, 0x4138, 10}, {0x180c, 0x4139, 7},
        {0x180d, 0x413a, 8},  {0x180f, 0x413b, 14}, {0x4133, 0x4132, 12}};
    for (const Kx860Model& model : kx860Models)
        addKx860Model(rows, model.receiver, model.mouse, model.mouseType);

    struct WiredModel
    {
        USHORT mouse;
        int mouseType;
        DeviceFamily family;
    };
    const WiredModel wiredModels[] = {
        {0x4123, 2, DeviceFamily::Kx810}, {0x4122, 3, DeviceFamily::Kx810},
        {0x4126, 4, DeviceFamily::Kx810}, {0x4124, 5, DeviceFamily::Kx810},
        {0x4118, 6, DeviceFamily::Kx810}, {0x4162, 18, DeviceFamily::Kx810},
        {0x4161, 13, DeviceFamily::Kx530}};
    for (const WiredModel& model : wiredModels)
        addWiredModel(rows, model.mouse, model.mouseType, model.family);
    return rows;
}
} // namespace

const QList<DeviceTableRow>& DeviceTable::rows()
{
    static const QList<DeviceTableRow> table = buildRows();
    return table;
}

const DeviceTableRow* DeviceTable::find(USHORT productId)
{
    for (const DeviceTableRow& row : rows()) {
        if (row.productId == productId)
            return &row;
    }
    return nullptr;
}

USHORT DeviceTable::receiverMouseProductId(USHORT receiverProductId)
{
    const DeviceTableRow* receiver = find(receiverProductId);
    if (!receiver || !receiver->wireless)
        return 0;
    for (const DeviceTableRow& row : rows()) {
        if (!row.wireless && row.family == receiver->family && row.mouseId == receiver->mouseId)
            return row.productId;
    }
    return 0;
}

bool DeviceTable::isReceiver(USHORT productId)
{
    const DeviceTableRow* row = find(productId);
    return row && row->wireless;
}
