/*
 * Looks a widget's cut text up in a fixed table; the first matching entry accepts it.
 */
#include "AcceptedCuts.h"

#include <iterator>

namespace {

struct AcceptedCut
{
    int row;
    const char* screen; // nullptr: every screen that shows the widget
    const char* objectName;
    const char* reason;
};

// C++ allows no empty array; row -1 equals no row counted from 0.
constexpr AcceptedCut kAcceptedCuts[] = {
    {-1, nullptr, "", ""},
};

} // namespace

bool isAcceptedCut(int row, const QString& screen, const QString& objectName)
{
    for (const AcceptedCut& cut : kAcceptedCuts) {
        if (cut.row == row && (!cut.screen || screen == QLatin1String(cut.screen)) &&
            objectName == QLatin1String(cut.objectName))
            return true;
    }
    return false;
}
