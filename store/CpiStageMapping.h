#pragma once
// Which page row shows which CPI stage of the mouse.
//
// Some mice number only their enabled stages (the gear file then says
// "GearVariable" true): the n-th stage of the device belongs to the n-th row
// the gear file has switched on. Others keep a fixed slot per stage and the
// stage number is the row number.
//
// Every device stage gets a row of its own, in order. When the gear file has
// fewer rows switched on than the device has stages (a file from another
// configuration or restored from elsewhere, say), further rows are taken,
// visible rows first and the lowest first, and are reported so that they can
// be switched on; two stages never share a row.
#include "WinTypes.h"

#include <QJsonObject>
#include <QList>
#include <QVector>

#include <array>

struct GearRows
{
    bool gearVariable = false;
    // "GearEnable" of rows 0..6; a row missing from the file counts as off.
    std::array<bool, 7> enabled{};
    // "GearCurrentValue" of rows 0..6; 0 when missing.
    std::array<int, 7> values{};
};
// The rows of a gear object, whatever its shape (a short or missing
// "GearData" reads as rows switched off with no value).
GearRows gearRowsOf(const QJsonObject& gearObject);

struct StageMapping
{
    // The page row of each device stage 0..6; -1 for a stage that has none
    // (an empty stage past the device's last one).
    std::array<int, 7> rowOfStage{{-1, -1, -1, -1, -1, -1, -1}};
    // Rows that hold a stage while the gear file has them switched off.
    QVector<int> rowsToEnable;
};

// The rows of the stages of a device list. visibleRows is the number of rows
// the model's layout shows (5 or 7); rows past it are used only when the
// visible ones do not suffice. Entries past the seventh are ignored.
StageMapping mapDeviceStagesToRows(const GearRows& gear, const QList<DWORD>& deviceList,
                                   int visibleRows);

// The rows of a model's page as the mapping takes them: the model's own
// number (cpiRowsShown), all seven for a model that lays out none.
int visibleRowsOf(int mouseType);

// The gear file of a configuration keeps the rows of the page, through the
// current gear object (CurrentConfigObject), which takes an edit only while
// it belongs to that configuration. The device controller records so, on
// its thread, where the configuration changes:
//   - the stages the mouse reports, each at its row as the page shows it
//     (mapped against the current gear object, the rows it has off that now
//     hold a stage switched on);
//   - a list of rows the mouse took (index = row, 0 = off).
void recordCpiStages(int mouseType, int configNumber, const QList<DWORD>& stages);
void recordCpiRows(int mouseType, int configNumber, const QList<DWORD>& rows);

// The page's stage list (seven entries, index = row, 0 = off) that a device
// list gives under the mapping.
QList<DWORD> pageCpiList(const StageMapping& mapping, const QList<DWORD>& deviceList);
