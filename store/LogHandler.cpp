#include "LogHandler.h"

#include "AppDir.h"
#include "OutsideText.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <mutex>

namespace {
std::mutex& logMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<QDateTime()>& logClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime logNow()
{
    const auto& clock = logClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

QString levelPrefix(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QString();
    case QtInfoMsg:
        return QStringLiteral("Info: ");
    case QtWarningMsg:
        return QStringLiteral("Warning: ");
    case QtCriticalMsg:
        return QStringLiteral("Critical: ");
    case QtFatalMsg:
        return QStringLiteral("Fatal: ");
    default:
        return QString();
    }
}

// Set while this thread is inside the handler: a Qt call made there that
// itself logs must not re-enter (and deadlock on the lock).
thread_local bool insideHandler = false;

void fileMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (insideHandler)
        return;
    insideHandler = true;
    {
        std::lock_guard<std::mutex> lock(logMutex()); // whole lines, one thread at a time
        const QDateTime now = logNow();
        const QString path = logFilePath(now);
        QFile file(path);
        if (!file.exists())
            QDir().mkpath(QFileInfo(path).absolutePath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QTextStream stream(&file);
            stream << logLine(type, message, now) << "\n";
        }
    }
    insideHandler = false;
}
} // namespace

QString logLine(QtMsgType type, const QString& text, const QDateTime& when)
{
    // Every level keeps its text: an information line (the HID collections of
    // an opened mouse among them) is what a user sends along with a trace.
    const bool knownLevel = type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg ||
                            type == QtCriticalMsg || type == QtFatalMsg;
    // Whatever a message quotes (a reply of the web service among them), its
    // control characters cannot end the line or forge another.
    const QString body =
        knownLevel ? levelPrefix(type) + OutsideText::escapedForLog(text) : QString();
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(": ") + body;
}

QString logFilePath(const QDateTime& when)
{
    return AppDirPath() + "/Log/" + when.toString(QStringLiteral("yyyy_MM_dd_hh")) + ".txt";
}

void setLogClock(std::function<QDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(logMutex());
    logClock() = std::move(clock);
}

void installLogMessageHandler()
{
    qInstallMessageHandler(fileMessageHandler);
}

bool logInfo(const QString& text)
{
    qCDebug(programLog) << "loginfo = " << text;
    return true;
}

QFont defaultTextFont()
{
    QFont font(QStringLiteral("Source Han Sans CN"));
    font.setWeight(75);
    return font;
}
