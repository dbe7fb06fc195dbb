/*
 * Checks whether the HID collections a device shows cover what its protocol family needs, and
 * words what is lacking. Each family has a fixed list of needs, and one comparison of a collection
 * with a need yields either an empty string or the reason it falls short. The yes-or-no answer and
 * the list of missing collections both rest on that string.
 */
#include "FamilyCollections.h"

namespace {
using F = FamilyCollections;

const CollectionNeed kKx860Needs[] = {
    {"the vendor collection", F::kVendorUsagePage, F::kKx860Usage, F::kKx860ReportLength, 0, 2},
};
// The KX530 speaks the KX810's protocol.
const CollectionNeed kKx810Needs[] = {
    {"the command collection", F::kVendorUsagePage, F::kKx810Usage, 0, F::kKx810ShortLength, 0},
    {"the data collection", F::kVendorUsagePage, F::kKx810Usage, 0, F::kKx810LongLength, 0},
};

QString hex4(USHORT value)
{
    // Padded with zeros to four hex digits: 0x1a gives "001a".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}
} // namespace

QList<CollectionNeed> FamilyCollections::needs(DeviceFamily family)
{
    if (family == DeviceFamily::Kx860)
        return QList<CollectionNeed>(std::begin(kKx860Needs), std::end(kKx860Needs));
    // Any family other than Kx860 gets these needs, so a family with another protocol needs its
    // own branch above.
    return QList<CollectionNeed>(std::begin(kKx810Needs), std::end(kKx810Needs));
}

QString FamilyCollections::shortfall(const HidDeviceInfo& c, const CollectionNeed& need)
{
    if (c.usagePage != need.usagePage || c.usage != need.usage)
        return QStringLiteral("usage %1:%2").arg(hex4(c.usagePage), hex4(c.usage));
    // With lengths unknown, the matching usage alone is enough and the collection counts as
    // fitting.
    if (!c.reportLengthsKnown)
        return QString();
    const auto differs = [](const char* kind, int has, int wanted) {
        return has == 0 ? QStringLiteral("no %1 reports").arg(QLatin1String(kind))
                        : QStringLiteral("%1 reports of %2 bytes, not %3")
                              .arg(QLatin1String(kind))
                              .arg(has)
                              .arg(wanted);
    };
    // A wanted length of 0 demands nothing. Output and feature lengths must match exactly, while
    // input only has a minimum: with 2 wanted, 1 byte falls short and 64 pass.
    if (need.outputLength > 0 && c.outputReportLength != need.outputLength)
        return differs("output", c.outputReportLength, need.outputLength);
    if (need.featureLength > 0 && c.featureReportLength != need.featureLength)
        return differs("feature", c.featureReportLength, need.featureLength);
    if (need.leastInputLength > 0 && c.inputReportLength < need.leastInputLength)
        return c.inputReportLength == 0 ? QStringLiteral("no input reports")
                                        : QStringLiteral("input reports of %1 bytes, fewer than %2")
                                              .arg(c.inputReportLength)
                                              .arg(need.leastInputLength);
    return QString();
}

bool FamilyCollections::offers(const HidDeviceInfo& collection, const CollectionNeed& need)
{
    // Empty means a fit, so every failing path of shortfall() must return some text.
    return shortfall(collection, need).isEmpty();
}

QString FamilyCollections::describe(const CollectionNeed& need)
{
    QStringList reports;
    if (need.outputLength > 0)
        reports << QStringLiteral("%1-byte output reports").arg(need.outputLength);
    if (need.featureLength > 0)
        reports << QStringLiteral("%1-byte feature reports").arg(need.featureLength);
    if (need.leastInputLength > 0)
        reports << QStringLiteral("input reports");
    return QStringLiteral("%1 (usage %2:%3 with %4)")
        .arg(QLatin1String(need.name), hex4(need.usagePage), hex4(need.usage),
             reports.join(QStringLiteral(" and ")));
}

QStringList FamilyCollections::missing(DeviceFamily family, const QList<HidDeviceInfo>& collections)
{
    QStringList list;
    for (const CollectionNeed& need : needs(family)) {
        QStringList shortfalls;
        bool offered = false;
        for (const HidDeviceInfo& c : collections) {
            const QString why = shortfall(c, need);
            offered = offered || why.isEmpty();
            // Only collections of the wanted usage are quoted. The two KX810 needs share one
            // usage, so when just one of the pair is present, its length shows up as the reason
            // the other is missing.
            if (c.usagePage == need.usagePage && c.usage == need.usage && !why.isEmpty())
                shortfalls << why;
        }
        // One fitting collection settles the need, and the reasons gathered from the others are
        // dropped.
        if (offered)
            continue;
        list << describe(need) + (shortfalls.isEmpty() ? QString()
                                                       : QStringLiteral(": the device's has ") +
                                                             shortfalls.join(QStringLiteral("; ")));
    }
    return list;
}
