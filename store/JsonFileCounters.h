#pragma once
// How many JSON files the store has read and written since the last reset,
// from every thread, in all and file by file; the benchmarks print what an
// operation costs in files and hold each file to one read and one write.
#include <QMap>
#include <QString>

class JsonFileCounters
{
public:
    static void countRead(const QString& path);
    static void countWrite(const QString& path);
    static int reads();
    static int writes();
    // The reads and writes of each file, by its path.
    static QMap<QString, int> readsByFile();
    static QMap<QString, int> writesByFile();
    static void reset();
};
