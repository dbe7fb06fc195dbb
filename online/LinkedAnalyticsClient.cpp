// Compiled into every program that links the analytics client as a library
// (the tests, the benchmarks' own window) instead of loading its module: the
// client there is the linked one (AnalyticsClientSource).
#include "AnalyticsClientSource.h"
#include "GAnalyticsClient.h"

namespace {
[[maybe_unused]] const bool kLinked =
    (AnalyticsClientSource::setLinkedEntry(&GAnalyticsClient::processClient), true);
} // namespace
