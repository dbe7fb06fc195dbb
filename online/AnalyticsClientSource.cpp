#include "AnalyticsClientSource.h"

#include "ProgramLog.h"
#include "ServiceAddresses.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {
struct SourceState
{
    AnalyticsClientEntry linkedEntry = nullptr;
    bool tried = false;
    AnalyticsClient* client = nullptr;
    QString failure;
};

SourceState& state()
{
    static SourceState s;
    return s;
}

// The module's entry, or null with the reason. The file must be a regular
// file of the program folder itself, not a link to one elsewhere.
AnalyticsClientEntry loadModuleEntry(const QString& path, QString* why)
{
    struct stat info;
    const QByteArray file = QFile::encodeName(path);
    if (::lstat(file.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        *why = path + QStringLiteral(": no such regular file");
        return nullptr;
    }
    // Kept loaded for the life of the process, as its client is.
    void* module = ::dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        *why = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    void* entry = ::dlsym(module, AnalyticsClientSource::kEntryName);
    if (!entry) {
        *why = path + QStringLiteral(": no ") + QLatin1String(AnalyticsClientSource::kEntryName);
        return nullptr;
    }
    return reinterpret_cast<AnalyticsClientEntry>(entry);
}
} // namespace

AnalyticsClient* AnalyticsClientSource::client()
{
    SourceState& s = state();
    if (s.tried)
        return s.client;
    s.tried = true;
    AnalyticsClientEntry entry = s.linkedEntry;
    if (!entry) {
        // A client without an endpoint or a tracking id sends nothing and
        // keeps nothing: the module (and Qt Qml) is then not loaded at all.
        if (ServiceAddresses::analyticsEndpoint().isEmpty() ||
            ServiceAddresses::analyticsTrackingId().isEmpty()) {
            qCDebug(programLog) << "analytics not set up: no client";
            return nullptr;
        }
        entry = loadModuleEntry(modulePath(), &s.failure);
    }
    if (entry)
        s.client = entry();
    else
        qWarning().noquote() << "No usage reports: the analytics module cannot be loaded:"
                             << s.failure;
    if (s.client)
        qCDebug(programLog).noquote()
            << "analytics client" << (s.linkedEntry ? QStringLiteral("linked") : modulePath());
    return s.client;
}

void AnalyticsClientSource::setLinkedEntry(AnalyticsClientEntry entry)
{
    state().linkedEntry = entry;
}

QString AnalyticsClientSource::modulePath()
{
    // The executable's own folder, links resolved: the module is built and
    // installed beside it.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
           QLatin1String(kModuleFileName);
}
