#include "AnalyticsClient.h"

// The interface's one type record and table, in the program: the analytics
// module, which the program loads, uses the program's.
AnalyticsClient::~AnalyticsClient() = default;
