#include "StoreFileLock.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QRecursiveMutex>
#include <memory>

namespace {
QRecursiveMutex* mutexFor(const QString& path)
{
    static QMutex registryMutex;
    static QHash<QString, std::shared_ptr<QRecursiveMutex>> registry;
    const QString key = QDir::cleanPath(QDir(path).absolutePath());
    QMutexLocker lock(&registryMutex);
    auto& slot = registry[key];
    if (!slot)
        slot = std::make_shared<QRecursiveMutex>();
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
