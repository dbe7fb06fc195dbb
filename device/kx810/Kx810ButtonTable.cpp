/*
 * Answers where a button's word sits in the record, what its factory code is and which macro
 * address belongs to it. find starts from the button's general row and then applies the
 * differences of type 18 and of the KX410 series. The address functions convert between buttons,
 * list slots, mirror indexes and device addresses. Everything comes from constant tables and
 * arithmetic, so calls may be made in any order.
 */
#include "Kx810ButtonTable.h"

#include "MouseModels.h"
#include "ProgramLog.h"

#include <QDebug>

namespace {
struct ButtonRow
{
    int button;
    int recordByte;
    DWORD ownCode;
    // Zero also makes find ignore type18OwnCode, so a type 18 code takes effect only together with
    // a moved position.
    int type18RecordByte; // 0: as on the other types
    DWORD type18OwnCode;
    bool type18Only;
};

constexpr DWORD c(BYTE b0, BYTE b1, BYTE b2, BYTE b3)
{
    return Kx810ButtonTable::code(b0, b1, b2, b3);
}

const ButtonRow kButtons[] = {
    {4, 90, c(0x01, 0x00, 0xF0, 0x00), 0, 0, false},
    {6, 94, c(0x01, 0x00, 0xF1, 0x00), 0, 0, false},
    {5, 98, c(0x01, 0x00, 0xF2, 0x00), 0, 0, false},
    {8, 102, c(0x01, 0x00, 0xF3, 0x00), 0, 0, false},
    {7, 106, c(0x01, 0x00, 0xF4, 0x00), 0, 0, false},
    {13, 110, c(0x07, 0x00, 0x01, 0x00), 0, 0, false},
    {14, 114, c(0x07, 0x00, 0x02, 0x00), 0, 0, false},
    {9, 114, c(0x11, 0x00, 0x00, 0x00), 0, 0, true},
    {15, 118, c(0x11, 0x00, 0x00, 0x00), 142, c(0x03, 0x00, 0xEA, 0x00), false},
    {10, 118, c(0x00, 0x00, 0x5C, 0x00), 0, 0, true},
    {16, 122, c(0x00, 0x00, 0x21, 0x00), 138, c(0x03, 0x00, 0xE9, 0x00), false},
    {17, 126, c(0x08, 0x00, 0x03, 0x00), 0, 0, false},
    {11, 146, c(0x04, 0x00, 0x01, 0x00), 0, 0, false},
    {12, 150, c(0x04, 0x00, 0x02, 0x00), 0, 0, false},
};
// The CPI-up button's own code on the KX410 series (types 4, 6 and 18).
constexpr DWORD kKx410CpiUpCode = c(0x07, 0x00, 0x03, 0x00);
constexpr int kCpiUpButton = 13;

// Each number needs a row in kButtons, because leftClickGuardWords uses the result of rowOf
// without a null check.
const int kGuardButtons[] = {4, 6, 5, 8, 7, 12, 11, 13, 14, 15, 16, 17};

struct MacroAddressRow
{
    int button;
    BYTE address;
};
// The first twelve rows run in mirror order, matching mirrorAddress(0) to mirrorAddress(11), 140
// to 184. Buttons 9 and 10 lie beyond that run and have no mirror index.
const MacroAddressRow kMacroAddresses[] = {{4, 140},  {6, 144},  {5, 148},  {8, 152},  {7, 156},
                                           {12, 160}, {11, 164}, {13, 168}, {14, 172}, {15, 176},
                                           {16, 180}, {17, 184}, {9, 188},  {10, 192}};

constexpr int kFirstButtonAddress = 140;
constexpr int kFirstListAddress = 208;
constexpr int kAddressStep = 4;

const ButtonRow* rowOf(int button)
{
    for (const ButtonRow& row : kButtons) {
        if (row.button == button)
            return &row;
    }
    return nullptr;
}
} // namespace

// A null slot turns this into a pure existence check; on false the slot is left untouched. Button
// 16 gives byte 122 in general, but byte 138 with the code 03 00 E9 00 on type 18.
bool Kx810ButtonTable::find(int button, int mouseType, Kx810ButtonSlot* slot)
{
    const ButtonRow* row = rowOf(button);
    if (!row || (row->type18Only && !isKW640(mouseType)))
        return false;
    Kx810ButtonSlot found{row->recordByte, row->ownCode};
    if (isKW640(mouseType) && row->type18RecordByte) {
        found.recordByte = row->type18RecordByte;
        found.ownCode = row->type18OwnCode;
    }
    if (button == kCpiUpButton && isKX410Series(mouseType))
        found.ownCode = kKx410CpiUpCode;
    if (slot)
        *slot = found;
    return true;
}

QList<int> Kx810ButtonTable::leftClickGuardWords()
{
    QList<int> words;
    for (int button : kGuardButtons)
        words << rowOf(button)->recordByte;
    return words;
}

BYTE Kx810ButtonTable::macroAddress(int button)
{
    for (const MacroAddressRow& row : kMacroAddresses) {
        if (row.button == button)
            return row.address;
    }
    qCDebug(programLog) << QStringLiteral("getButtonMacroAddress:%1").arg(button, 0, 16);
    return BYTE(button);
}

BYTE Kx810ButtonTable::listMacroAddress(int k)
{
    // Clamped at both ends: k = 5 becomes slot 3, address 208 + 4 * 3 = 220, and a negative k
    // gives 208.
    const int slot = qBound(0, k, kListMacroSlots - 1);
    return BYTE(kFirstListAddress + kAddressStep * slot);
}

BYTE Kx810ButtonTable::mirrorAddress(int index)
{
    // Index 11 gives 184, while index 12 jumps to 208, the first list macro.
    if (index < kFirstListMirrorIndex)
        return BYTE(kFirstButtonAddress + kAddressStep * index);
    return listMacroAddress(index - kFirstListMirrorIndex);
}

// Searches by calling mirrorAddress, so the two stay inverse if the layout changes. A result of 0
// is also the true index of address 140.
int Kx810ButtonTable::mirrorIndex(BYTE address)
{
    for (int i = 0; i < kMirrorMacros; ++i) {
        if (mirrorAddress(i) == address)
            return i;
    }
    return 0;
}
