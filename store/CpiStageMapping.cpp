/*
 * Translates between the stage numbers a mouse reports and the seven rows of the page.
 * mapDeviceStagesToRows decides the row of each stage from the gear rows; pageCpiList and
 * recordCpiStages then apply that mapping, one to build a list for display, the other to store the
 * stages through CurrentConfigObject. recordCpiRows needs no mapping, as its list is already
 * indexed by row.
 */
#include "CpiStageMapping.h"

#include "CurrentGearConfig.h"
#include "MouseModels.h"

#include <QJsonArray>

#include <algorithm>

namespace {
constexpr int kGearRowCount = 7;

// Number of stages a compacting device uses: up to its last non-empty one.
int usedStages(const QList<DWORD>& deviceList)
{
    const int n = std::min(int(deviceList.size()), kGearRowCount);
    // Zeros before the last used stage count: {800, 0, 1600, 0} gives 3, so the gap keeps its
    // place in the numbering.
    for (int i = n - 1; i >= 0; --i) {
        if (deviceList.at(i) != 0)
            return i + 1;
    }
    return 0;
}

// The k rows that hold the stages, ascending: the switched-on visible rows
// first, then further visible rows, then hidden ones, each lowest first.
QVector<int> rowsForStages(const GearRows& gear, int k, int visibleRows)
{
    QVector<int> rows;
    // With k = 3, five visible rows and rows 0 and 3 on, the first pass takes 0 and 3, the second
    // adds 1, and sorting gives 0, 1, 3. The contains test keeps a later pass from taking a row
    // twice.
    auto take = [&](auto accept) {
        for (int row = 0; row < kGearRowCount && rows.size() < k; ++row) {
            if (!rows.contains(row) && accept(row))
                rows.append(row);
        }
    };
    take([&](int row) { return row < visibleRows && gear.enabled[size_t(row)]; });
    take([&](int row) { return row < visibleRows; });
    take([&](int) { return true; });
    std::sort(rows.begin(), rows.end());
    return rows;
}
} // namespace

GearRows gearRowsOf(const QJsonObject& gearObject)
{
    GearRows rows;
    rows.gearVariable = gearObject.value(QStringLiteral("GearVariable")).toBool();
    const QJsonArray data = gearObject.value(QStringLiteral("GearData")).toArray();
    for (int i = 0; i < kGearRowCount && i < data.size(); ++i) {
        const QJsonObject row = data.at(i).toObject();
        rows.enabled[size_t(i)] = row.value(QStringLiteral("GearEnable")).toBool();
        rows.values[size_t(i)] = row.value(QStringLiteral("GearCurrentValue")).toInt();
    }
    return rows;
}

StageMapping mapDeviceStagesToRows(const GearRows& gear, const QList<DWORD>& deviceList,
                                   int visibleRows)
{
    StageMapping mapping;
    // Fixed slots: stage i stays at row i, and no row is reported for switching on.
    if (!gear.gearVariable) {
        const int n = std::min(int(deviceList.size()), kGearRowCount);
        for (int i = 0; i < n; ++i)
            mapping.rowOfStage[size_t(i)] = i;
        return mapping;
    }
    const int k = usedStages(deviceList);
    const QVector<int> rows = rowsForStages(gear, k, std::clamp(visibleRows, 0, kGearRowCount));
    for (int i = 0; i < rows.size(); ++i) {
        const int row = rows.at(i);
        mapping.rowOfStage[size_t(i)] = row;
        // An empty stage in a gap holds a row but does not ask for it to be switched on.
        if (!gear.enabled[size_t(row)] && deviceList.at(i) != 0)
            mapping.rowsToEnable.append(row);
    }
    return mapping;
}

int visibleRowsOf(int mouseType)
{
    const int shown = cpiRowsShown(mouseType);
    return shown ? shown : kGearRowCount;
}

QList<DWORD> pageCpiList(const StageMapping& mapping, const QList<DWORD>& deviceList)
{
    QList<DWORD> list;
    for (int i = 0; i < kGearRowCount; ++i)
        list.append(0);
    for (int stage = 0; stage < kGearRowCount && stage < deviceList.size(); ++stage) {
        const int row = mapping.rowOfStage[size_t(stage)];
        if (row >= 0 && deviceList.at(stage) != 0)
            list[row] = deviceList.at(stage);
    }
    return list;
}

void recordCpiStages(int mouseType, int configNumber, const QList<DWORD>& stages)
{
    const StageMapping mapping = mapDeviceStagesToRows(gearRowsOf(CurrentConfigObject.object()),
                                                       stages, visibleRowsOf(mouseType));
    // Empty stages are left out, so their rows keep the values stored earlier.
    QVector<QPair<int, int>> values;
    for (int stage = 0; stage < kGearRowCount && stage < stages.size(); ++stage) {
        const int row = mapping.rowOfStage[size_t(stage)];
        if (row >= 0 && stages.at(stage) != 0)
            values.append({row, int(stages.at(stage))});
    }
    // One write of the gear file for the whole list.
    CurrentConfigObject.setGearRows(mouseType, configNumber, values, mapping.rowsToEnable);
}

void recordCpiRows(int mouseType, int configNumber, const QList<DWORD>& rows)
{
    for (int row = 0; row < rows.size() && row < kGearRowCount; ++row) {
        // A row that is off only loses its enable flag; its stored value stays for when it is
        // switched on again.
        CurrentConfigObject.setGearEnable(mouseType, configNumber, row, rows.at(row) != 0);
        if (rows.at(row) != 0)
            CurrentConfigObject.setGearCurrentValue(mouseType, configNumber, row,
                                                    int(rows.at(row)));
    }
}
