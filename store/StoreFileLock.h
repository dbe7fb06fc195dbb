#pragma once
#include <QString>

#include <mutex>

// Serialises everything done to one store file across threads. The GUI thread
// and the device thread both read, change and rewrite the same files; holding
// this lock around a read-modify-write keeps their edits from being lost or
// mixed. It is recursive, so the single reads and writes inside take it too.
class StoreFileLock
{
public:
    explicit StoreFileLock(const QString& path);
    ~StoreFileLock();
    StoreFileLock(const StoreFileLock&) = delete;
    StoreFileLock& operator=(const StoreFileLock&) = delete;

private:
    std::recursive_mutex* m_mutex;
};
