#pragma once
#include "AnalyticsClient.h"

#include <QString>

// Where the program's analytics client comes from: a client linked into the
// program itself (the tests, which link the client's library), else the
// analytics module beside the program's executable (libqzr07-analytics.so,
// built and installed with it), loaded once by its full path and never
// through a link. The module is loaded only where the settings name an
// analytics endpoint and a tracking id (ServiceAddresses): without them the
// client would send nothing. Without a client the program sends no usage
// reports; a module that the settings ask for and that cannot be loaded is
// said once on the terminal.
class AnalyticsClientSource
{
public:
    static constexpr const char* kModuleFileName = "libqzr07-analytics.so";
    static constexpr const char* kEntryName = "qzr07AnalyticsClient";

    // The process's client; null when there is none (see above). Called on
    // the thread of the window.
    static AnalyticsClient* client();

    // A client linked into the program, used in place of the module; null
    // goes back to the module. Set before the first client().
    static void setLinkedEntry(AnalyticsClientEntry entry);

    // The module's full path, in the executable's folder.
    static QString modulePath();
};
