#include "JsonFileCounters.h"

#include <atomic>

namespace {
std::atomic<int> g_reads{0};
std::atomic<int> g_writes{0};
} // namespace

void JsonFileCounters::countRead()
{
    ++g_reads;
}

void JsonFileCounters::countWrite()
{
    ++g_writes;
}

int JsonFileCounters::reads()
{
    return g_reads;
}

int JsonFileCounters::writes()
{
    return g_writes;
}

void JsonFileCounters::reset()
{
    g_reads = 0;
    g_writes = 0;
}
