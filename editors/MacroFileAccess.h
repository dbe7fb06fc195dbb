#pragma once
// The macro page's access to the macro files (one macro per JSON file in the
// user's macro folder): the list of them, the name of a new one, and the
// rewrite of a file after an edit.
//
// Every change the page makes is one atomic rewrite of the whole file under
// the store's lock for it, so the device thread, which reads a macro file to
// send it to the mouse, sees the file either before or after the change,
// never a half of it, and no member of the file is lost on the way.
#include "JsonHandle.h"

#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QString>

class MacroFileAccess : public JsonHandle
{
public:
    // What the page shows of a macro.
    struct Content
    {
        QString name;
        QList<MacroNode> nodes;
        int macroType = 0;
        int repeatTimes = 1;
        int ignoreDelayTime = 0;
        int length = 0;
    };
    enum Member
    {
        Name = 0x01,
        Events = 0x02,
        MacroType = 0x04,
        RepeatTimes = 0x08,
        IgnoreDelayTime = 0x10,
        Length = 0x20,
        AllMembers = 0x3F
    };
    Q_DECLARE_FLAGS(Members, Member)

    struct Entry
    {
        QString path;
        QString name; // "ErrorName" for a file without a usable name
    };

    // Writes the members asked for into the file and keeps every other one.
    // A file that holds no JSON (empty, cut short, garbled) gets every member
    // of the content, so that what the page shows of it is what it then
    // holds; a JSON document that is no object is not a macro file of ours
    // and is left alone. False when nothing was written.
    bool update(const QString& path, const Content& content, Members members) const;

    // The macro files of the folder, ordered by file name without regard to
    // case (for the page's own files, by time of creation): regular files,
    // hidden ones too, no symbolic links, none of the store's unfinished
    // temporary files.
    QList<Entry> listMacros(const QString& folder) const;

    // The path of a new macro created at the given time: the folder and
    // "yyyyMMddhhmmsszzz.json". A name already taken moves on by a
    // millisecond, so two macros made within one never share a file.
    static QString newMacroFilePath(const QString& folder, QDateTime created);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MacroFileAccess::Members)
