#pragma once
// Reads a HID report descriptor far enough to describe its top-level
// collections: usage page, usage, the
// longest input, output and feature report (one byte of report id included)
// and the report ids of each kind. The hidraw backend needs it because the
// kernel hands out one node per interface, not per collection.
#include "WinTypes.h"

#include <QByteArray>
#include <QList>
#include <QMap>

struct HidTopLevelCollection
{
    USHORT usagePage = 0;
    USHORT usage = 0;
    USHORT inputReportLength = 0;
    USHORT outputReportLength = 0;
    USHORT featureReportLength = 0;
    QList<BYTE> inputReportIds;
    QList<BYTE> outputReportIds;
    QList<BYTE> featureReportIds;
};

class HidReportDescriptor
{
public:
    // Parses the descriptor; a malformed one yields the collections found
    // before the fault.
    static QList<HidTopLevelCollection> topLevelCollections(const QByteArray& descriptor);

private:
    enum ReportKind
    {
        Input,
        Output,
        Feature
    };
    struct Accumulator
    {
        HidTopLevelCollection collection;
        QMap<int, quint32> bits[3]; // per report kind: report id -> bits
    };
    static void addMainItem(Accumulator& acc, ReportKind kind, int reportId, quint32 bits);
    static HidTopLevelCollection finish(const Accumulator& acc);
};
