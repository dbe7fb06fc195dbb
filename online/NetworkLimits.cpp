/*
 * Holds the three process-wide time-outs, in milliseconds, as atomics, so one thread can change a
 * value while another reads it.
 */
#include "NetworkLimits.h"

#include <atomic>

namespace {
constexpr int kDefaultRequestTimeoutMs = 20000;
constexpr int kDefaultDownloadTimeoutMs = 30000;
constexpr int kDefaultAnalyticsTimeoutMs = 20000;

// Read by the request objects of several threads.
std::atomic<int> g_requestTimeoutMs{kDefaultRequestTimeoutMs};
std::atomic<int> g_downloadTimeoutMs{kDefaultDownloadTimeoutMs};
std::atomic<int> g_analyticsTimeoutMs{kDefaultAnalyticsTimeoutMs};
} // namespace

namespace NetworkLimits {

int requestTimeoutMs()
{
    return g_requestTimeoutMs;
}

void setRequestTimeoutMs(int ms)
{
    g_requestTimeoutMs = ms;
}

int downloadTimeoutMs()
{
    return g_downloadTimeoutMs;
}

void setDownloadTimeoutMs(int ms)
{
    g_downloadTimeoutMs = ms;
}

int analyticsTimeoutMs()
{
    return g_analyticsTimeoutMs;
}

void setAnalyticsTimeoutMs(int ms)
{
    g_analyticsTimeoutMs = ms;
}

void resetTimeouts()
{
    // Three separate stores, not one step: a thread reading meanwhile may see one time-out already
    // reset and another not yet.
    g_requestTimeoutMs = kDefaultRequestTimeoutMs;
    g_downloadTimeoutMs = kDefaultDownloadTimeoutMs;
    g_analyticsTimeoutMs = kDefaultAnalyticsTimeoutMs;
}

} // namespace NetworkLimits
