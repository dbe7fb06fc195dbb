#include "BenchSupport.h"

#include "DCDataHandle.h"
#include "DeviceTable.h"
#include "HidSystem.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"

#include <QDir>
#include <QFile>

#include <memory>

extern char** environ;

namespace BenchSupport {

void storeMatchingConfiguration(const QString& appDir)
{
    const QByteArray before = qgetenv("QZR07_APP_DIR");
    qputenv("QZR07_APP_DIR", QFile::encodeName(appDir));
    HidSystem::setMode(HidBackendMode::Sim);
    SimHidBus::instance().clear();
    auto mouse = std::make_shared<SimKx860Mouse>(0x4130);
    mouse->setBusyPollsPerWrite(0);
    SimHidBus::instance().plug(mouse);
    {
        DCDataHandle controller;
        controller.slot_OpenDevice(0x4130, DeviceTable::kVendorId);
        controller.slot_SaveProfileToConfig1();
    }
    SimHidBus::instance().clear();
    qputenv("QZR07_APP_DIR", before);
}

QString prepareProgramAppDir(const QString& work, const QString& translations)
{
    const QString appDir = work + QStringLiteral("/app");
    QDir().mkpath(appDir + QStringLiteral("/Language"));
    QFile::copy(translations, appDir + QStringLiteral("/Language/translate.json"));
    storeMatchingConfiguration(appDir);
    return appDir;
}

QByteArrayList environmentWith(const QMap<QByteArray, QByteArray>& settings)
{
    QByteArrayList entries;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!settings.contains(entry.left(entry.indexOf('='))))
            entries << entry;
    }
    for (auto it = settings.begin(); it != settings.end(); ++it)
        entries << it.key() + '=' + it.value();
    return entries;
}

} // namespace BenchSupport
