/*
 * Turns the service's answer into a warning and two flags. The cases are taken in order: a failed
 * request, a check the user started, then one started without the user; a decision left unchanged
 * shows nothing.
 */
#include "SoftwareVersionReply.h"

#include "WarningType.h"

SoftwareVersionDecision decideSoftwareVersionReply(int rCode, const QString& serverVersion,
                                                   const QString& applicationVersion,
                                                   bool userStarted, int notRemind)
{
    SoftwareVersionDecision decision;
    if (rCode != 0) {
        // A failed request is news only to the user who asked.
        if (userStarted) {
            decision.warning = Warning::SoftwareCheckFailed;
            decision.withServiceMessage = true;
        }
        return decision;
    }
    // Compared as plain text: with 1.2 running, 1.1 and 1.2.0 both count as new.
    const bool isNew = !serverVersion.isEmpty() && serverVersion != applicationVersion;
    if (userStarted) {
        decision.warning = isNew ? Warning::NewerSoftwareAsked : Warning::SoftwareIsLatest;
        decision.storesPath = isNew;
        return decision;
    }
    if (isNew && notRemind != 1) {
        decision.warning = Warning::NewerSoftware;
        decision.storesPath = true;
    }
    return decision;
}
