/*
 * Looks a mouse type up in a fixed table of resource paths, where several types share one picture,
 * and returns no value when the type has no row.
 */
#include "MacroMousePicture.h"

#include <array>

namespace {
const char kKx410[] = ":/picture/kx410/picture/KX410/bg_macro.png";
const char kKx410s[] = ":/picture/kx410s/picture/KX410S/bg_macro.png";
const char kKx560[] = ":/picture/kx560/picture/KX560/bg_macro.png";
const char kKx860[] = ":/picture/kx860/picture/KX860/bg_macro.png";
const char kCommon[] = ":/picture/picture/bg_macro.png";

struct PictureRow
{
    int type;
    const char* path;
};

// The row count is part of the type and must grow with the table. A count larger than the rows
// given would add entries of type 0 with a null path.
const std::array<PictureRow, 16> kPictures{{
    {2, kCommon},
    {3, kCommon},
    {4, kKx410},
    {5, kCommon},
    {6, kKx410s},
    {7, kKx560},
    {8, kKx560},
    {9, kKx860},
    {10, kKx860},
    {11, kKx860},
    {12, kKx560},
    {13, kCommon},
    {14, kKx860},
    {15, kCommon},
    {16, kCommon},
    {18, kKx410},
}};
} // namespace

std::optional<QString> macroMousePicture(int mouseType)
{
    for (const PictureRow& row : kPictures) {
        if (row.type == mouseType)
            return QString::fromLatin1(row.path);
    }
    return std::nullopt;
}
