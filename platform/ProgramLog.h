#pragma once
// The program's debug and information messages: `qCDebug(programLog)` and
// `qCInfo(programLog)` in place of qDebug() and qInfo().
//
// They go to a category named "default", as qDebug()'s do, so the message
// rules (off without "-d", back on with QT_LOGGING_RULES) and the message
// pattern treat them alike. But qDebug() formats its whole text before Qt
// looks at the rules and drops it, which costs the device thread a share of
// every open (a line per byte of each record it converts), while qCDebug
// looks at the category first and formats nothing when it is off.
#include <QDebug>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(programLog)

// Which messages are written. With the log file every message goes there.
// Without it the terminal gets only warnings and errors: debug and info
// messages are switched off by a filter rule, which QT_LOGGING_RULES (and
// QT_LOGGING_CONF) can override, as Qt's convention has it.
void applyMessageRules(bool fileLog);
