#pragma once
#include "FirmwareFile.h"

#include <QtGlobal>

// Time-outs and size limits of the online services. Every request carries a
// transfer time-out (no byte moving for that long ends it as a network
// failure) and, of the same length, an overall deadline from its start (a
// reply that trickles in a byte now and then ends there too), so nobody who
// waits for a reply waits for ever. The time-outs are process-wide settings
// that tests shorten; objects read them when they send.
namespace NetworkLimits {

// Requests to the account and driver web service (uploads included).
int requestTimeoutMs();
void setRequestTimeoutMs(int ms);

// Downloads of archives and firmware.
int downloadTimeoutMs();
void setDownloadTimeoutMs(int ms);

// Analytics hits.
int analyticsTimeoutMs();
void setAnalyticsTimeoutMs(int ms);

// Restores the three defaults.
void resetTimeouts();

// The largest reply of the web service that is read (its envelope is small).
constexpr qint64 kMaxServiceReplyBytes = 1024 * 1024;
// The largest stored configuration or macro archive that is downloaded.
constexpr qint64 kMaxArchiveBytes = 8 * 1024 * 1024;
// The largest answer to an analytics hit that is taken (and dropped).
constexpr qint64 kMaxAnalyticsReplyBytes = 64 * 1024;
// The largest firmware file that is downloaded (the mouse's flash).
constexpr qint64 kMaxFirmwareBytes = kFirmwareImageMaxBytes;

} // namespace NetworkLimits
