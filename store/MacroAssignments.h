#pragma once
// Which macro files the buttons of each stored configuration play. The mouse
// and the configuration files hold a converted copy of a macro, not the file
// it came from; this record keeps that link, so that the button's assignment
// can name its macro and a macro that a button plays is not deleted unseen.
//
// One file per model, MacroAssignments.json beside the model's configuration
// files (it travels with them to the cloud and back):
//     {"1": {"4": ["PlayerCustom/Macro1.json"]}, "3": {"7": [...]}}
// configuration number -> button number -> macro files relative to the macro
// folder, in play order (a list for the left button). The file may come from
// the cloud: entries of the wrong type, numbers out of range and paths that
// leave the macro folder are ignored.
#include <QString>
#include <QStringList>
#include <QVector>

namespace MacroAssignments {

struct Use
{
    int configNumber;
    int button;
};

// The macro files (full paths) a button of a configuration plays; empty when
// none is recorded.
QStringList macrosOf(int mouseType, int configNumber, int button);

// Records the files a button plays; an empty list forgets the button. False
// when the record could not be written.
bool setMacros(int mouseType, int configNumber, int button, const QStringList& paths);

// Every button of every configuration of the model that plays the file, in
// configuration and button order.
QVector<Use> usesOf(int mouseType, const QString& path);

// Forgets every link of the model (its configurations went back to the
// factory's).
void forgetAll(int mouseType);

} // namespace MacroAssignments
