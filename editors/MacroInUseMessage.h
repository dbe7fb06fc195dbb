#pragma once
// The messages about the buttons that play a macro.
// The message that tells why a macro is not deleted: its name and the
// buttons that play it, each with its configuration ("Left button
// (Config 1), Forward (Config 3)"), in the open row's language. The first
// three are named, the others counted ("and 2 more").
#include "MacroAssignments.h"

#include <QString>
#include <QVector>

QString macroInUseMessage(const QString& macroName, const QVector<MacroAssignments::Use>& uses,
                          int mouseType);

// The message that tells which buttons of the other configurations still
// play the former copy of a macro that changed, in the same form.
QString olderCopiesMessage(const QString& macroName, const QVector<MacroAssignments::Use>& uses,
                           int mouseType);
