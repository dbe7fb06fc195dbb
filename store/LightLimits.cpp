/*
 * Derives the limits from the model tests alone; breathSpeedMaxFor goes through
 * lightSliderRangeKindFor, so the largest speed code and the range kind cannot disagree.
 */
#include "LightLimits.h"

#include "MouseModels.h"

bool isOfferedLightMode(int mouseType, int mode)
{
    if (mode == LightColorIntrigue)
        return isKX410Series(mouseType);
    return mode >= LightOff && mode < LightColorIntrigue;
}

int breathSpeedMaxFor(int mouseType)
{
    return lightSliderRangeKindFor(mouseType) == 1 ? 4 : 9;
}

int lightSliderRangeKindFor(int mouseType)
{
    return isTalvoMouse(mouseType) ? 1 : 0;
}
