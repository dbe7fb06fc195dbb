#pragma once
// What differs by mouse model and is not a protocol detail: family tests,
// screen, CPI ranges and default stages, default firmware number.
#include <QtGlobal>

bool isTalvoMouse(int mouseType);
bool isKX410Series(int mouseType);
bool isKX560Series(int mouseType);
bool isKX860Series(int mouseType);
bool isKX860WithScreen(int mouseType);
bool hasOledScreen(int mouseType);
bool hasOnlyLogoLight(int mouseType);
bool isOneKindStepCpiModel(int mouseType);
bool isKX810(int mouseType);
bool isKW640(int mouseType);

// How many CPI rows the model's main page shows: 5 or 7 (0: a model with
// no CPI rows). The page lays them out so; the device controller maps the
// mouse's stages onto them (CpiStageMapping).
int cpiRowsShown(int mouseType);
// Index (0..6) of the CPI stage a model starts on.
int defaultCpiGear(int mouseType);
// Battery values of these models are reported as read, without smoothing.
bool skipBatteryFilter(int mouseType, int firmwareVersion);
// Receiver product ids; only the low 16 bits of the argument count.
bool isWirelessPid(quint32 productId);
quint16 defaultGearCpi(int mouseType, int stage);
void getOneKindStepCpiLimits(int mouseType, int& minimum, int& middle, int& maximum, int& step);
void getTwoKindStepCpiLimits(int mouseType, int& minimum, int& middle, int& maximum, int& lowerStep,
                             int& upperStep, int& boundary);
int DefaultVersionNumber(int mouseType);

// Models whose firmware update first shows the notice of warning 41 before
// the update runs.
bool showsUpdateNotice(int mouseType);
