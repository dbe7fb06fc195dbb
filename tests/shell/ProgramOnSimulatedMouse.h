#pragma once
// The environment that starts the program itself offscreen on one simulated
// QZR07 on its cable, in the test's application directory, saving its ready
// screenshot to the given file (after which it ends through its orderly exit).
#include "ReadyScreenshot.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment programOnSimulatedMouse(const QString& appDir, const QString& screenshot)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QZR07_APP_DIR", appDir);
    environment.insert("QZR07_HID", "sim");
    environment.insert("QZR07_SIM_DEVICES", "kx860");
    environment.insert(ReadyScreenshot::kEnvironmentName, screenshot);
    return environment;
}

// Everything the program wrote to its log files in that directory (with -d).
inline QString logFilesText(const QString& appDir)
{
    QString text;
    const QDir log(appDir + QStringLiteral("/Log"));
    for (const QString& name : log.entryList(QDir::Files)) {
        QFile file(log.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}
