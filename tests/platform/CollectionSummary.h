#pragma once
// One line per top-level collection, for comparing what a descriptor or a
// device lists: "usage page:usage in <length> [ids] out ... feature ...".
#include "HidReportDescriptor.h"

#include <QStringList>

namespace collectionsummary {
inline QString idsOf(const QList<BYTE>& ids)
{
    QStringList parts;
    for (BYTE id : ids)
        parts << QString::number(id, 16);
    return QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// One line per collection: "usage page:usage in <length> [ids] out ... feature ...".
inline QStringList summary(const QList<HidTopLevelCollection>& collections)
{
    QStringList lines;
    for (const HidTopLevelCollection& c : collections)
        lines << QStringLiteral("%1:%2 in %3 %4 out %5 %6 feature %7 %8")
                     .arg(c.usagePage, 4, 16, QLatin1Char('0'))
                     .arg(c.usage, 4, 16, QLatin1Char('0'))
                     .arg(c.inputReportLength)
                     .arg(idsOf(c.inputReportIds))
                     .arg(c.outputReportLength)
                     .arg(idsOf(c.outputReportIds))
                     .arg(c.featureReportLength)
                     .arg(idsOf(c.featureReportIds));
    return lines;
}

} // namespace collectionsummary
using collectionsummary::summary;
