/*
 * Gives each store file path one process-wide recursive mutex, which a StoreFileLock holds from
 * construction to destruction.
 */
#include "StoreFileLock.h"

#include <QDir>
#include <QHash>
#include <memory>
#include <mutex>

namespace {
std::recursive_mutex* mutexFor(const QString& path)
{
    static std::mutex registryMutex;
    static QHash<QString, std::shared_ptr<std::recursive_mutex>> registry;
    // Different spellings of a path must share one mutex: "a/../b.ini" and "b.ini" both become the
    // same absolute key.
    const QString key = QDir::cleanPath(QDir(path).absolutePath());
    std::lock_guard<std::mutex> lock(registryMutex);
    auto& slot = registry[key];
    if (!slot)
        slot = std::make_shared<std::recursive_mutex>();
    return slot.get(); // entries live for the process: the set of store files is small
}
} // namespace

StoreFileLock::StoreFileLock(const QString& path) : m_mutex(mutexFor(path))
{
    m_mutex->lock();
}

StoreFileLock::~StoreFileLock()
{
    m_mutex->unlock();
}
