#pragma once
// The main settings page serves every model with one form. When a device
// opens, the page arranges itself for the model's family: which key buttons
// exist and where they stand, where the numbered markers sit on the mouse
// picture and which number each key gets, the CPI section's title and whether
// five or seven CPI rows are shown. These are those tables, as data.
//
// Coordinates are the top-left corner of the widget: key buttons and CPI rows
// in the page, markers in the mouse picture area (238 x 460).
#include "MouseButtonNumber.h"

#include <QPoint>
#include <QVector>

#include <optional>

// One key button and one marker per mouse button number.
constexpr int kKeyCount = LastMouseButton - FirstMouseButton + 1;

constexpr int kCpiRowCount = 7;

enum class PageLayoutFamily
{
    None,
    A,
    B,
    C,
    D,
    E,
    F
};

// The family whose layout a mouse type gets; None outside 2..18.
PageLayoutFamily pageLayoutFamily(int mouseType);

// Where a family's key button stands; none when the family hides it.
std::optional<QPoint> keyButtonPosition(PageLayoutFamily family, int key);
// Where a family puts the key's marker; none when the key keeps its former one.
std::optional<QPoint> markerPosition(PageLayoutFamily family, int key);
// The keys in marker numbering order: the n-th key gets marker n (from 1).
QVector<int> markerNumbering(PageLayoutFamily family);

// The marker picture of number n (1..12).
QString markerStyle(int number);

enum class CpiRowLayout
{
    None,
    FiveRows,
    SevenRows
};

struct CpiSection
{
    QVector<int> titleTexts; // text numbers, joined without a separator
    CpiRowLayout rows = CpiRowLayout::None;
};
CpiSection cpiSection(int mouseType);

// Rows the layout shows (and makes available); 7 for no layout.
int visibleCpiRows(CpiRowLayout layout);
QPoint cpiRowPosition(CpiRowLayout layout, int level);
// Where the pointer speed and report rate block goes.
QPoint leftWidgetPosition(CpiRowLayout layout);
