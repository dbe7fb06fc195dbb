#pragma once
// What the window does with the answer to its software version request: the
// decision alone, free of widgets and files, so that it can be checked as a
// table.
#include <QString>

// The program's key in the service's software version request.
inline const QString kSoftwareVersionType = QStringLiteral("ironmantisqzr7");

struct SoftwareVersionDecision
{
    static constexpr int kNoWarning = -1;

    // The warning to show (1, 52, 53 or 54), or kNoWarning.
    int warning = kNoWarning;
    // Warning 54 carries the service's message.
    bool withServiceMessage = false;
    // The reply's download address becomes the window's software path.
    bool storesPath = false;
};

// rCode and serverVersion as the service answered; userStarted when the user
// asked from the support page (not the check after a device opened);
// notRemind the stored "no longer remind" value, which only quiets the check
// the user did not ask for.
//
// Any server version other than the running one counts as new, an older one
// too (the service names the version to run); an empty one is not new.
SoftwareVersionDecision decideSoftwareVersionReply(int rCode, const QString& serverVersion,
                                                   const QString& applicationVersion,
                                                   bool userStarted, int notRemind);
