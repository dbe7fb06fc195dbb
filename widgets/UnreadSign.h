#pragma once
// What a control shows in place of a value not read from the mouse: a dash,
// the same on every page.
#include <QString>

inline const QString kUnreadSign = QStringLiteral("\u2013");
