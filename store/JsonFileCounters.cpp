/*
 * Keeps process-wide tallies of file reads and writes in two maps that one mutex guards: each call
 * locks it for its own work, so a total and a per-file map fetched in two calls may differ if
 * another thread counts in between.
 */
#include "JsonFileCounters.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace {
std::mutex g_lock;
QMap<QString, int> g_reads;
QMap<QString, int> g_writes;

int sum(const QMap<QString, int>& counts)
{
    int total = 0;
    for (int count : counts)
        total += count;
    return total;
}

// One key per file, however the caller spelled its path.
QString keyOf(const QString& path)
{
    // Needs no existing file: "a/../b.json" and "b.json" give the same key, while a symbolic link
    // keeps a key of its own.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
} // namespace

void JsonFileCounters::countRead(const QString& path)
{
    const QString key = keyOf(path);
    std::lock_guard<std::mutex> lock(g_lock);
    ++g_reads[key];
}

void JsonFileCounters::countWrite(const QString& path)
{
    const QString key = keyOf(path);
    std::lock_guard<std::mutex> lock(g_lock);
    ++g_writes[key];
}

int JsonFileCounters::reads()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return sum(g_reads);
}

int JsonFileCounters::writes()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return sum(g_writes);
}

QMap<QString, int> JsonFileCounters::readsByFile()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_reads;
}

QMap<QString, int> JsonFileCounters::writesByFile()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_writes;
}

void JsonFileCounters::reset()
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_reads.clear();
    g_writes.clear();
}
