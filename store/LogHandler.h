#pragma once
// With "-d" every Qt message is appended to an hourly file under {app}/Log.
#include <QDateTime>
#include <QFont>
#include <QString>
#include <functional>

void installLogMessageHandler();

// The line the handler writes for one message (without the line end); the
// message's control characters are escaped (OutsideText::escapedForLog).
QString logLine(QtMsgType type, const QString& text, const QDateTime& when);
// The file a message written at `when` goes to.
QString logFilePath(const QDateTime& when);

// Replaces the clock the handler reads (tests); an empty function restores
// the local time.
void setLogClock(std::function<QDateTime()> clock);

bool logInfo(const QString& text);

QFont defaultTextFont();
